// The synthetic test screen that replaces capture with -test-image, and the
// font faces that write its text.
//
// THREADING: a face keeps its current glyph, so one face is used by one task
// at a time; 시험이미지 is called by one task at a time (the frame source).
#pragma once

#include <chrono>
#include <cstdint>
#include <filesystem>
#include <memory>
#include <string_view>
#include <vector>

#include "capture/image.h"

namespace kelvra {

// A font face: a scalable TrueType/OpenType face or the built-in 7x13 bitmap font.
class 글꼴 {
 public:
  // One glyph's coverage (0..255 per pixel) placed relative to the pen: its
  // top-left pixel is 왼쪽 right of and 위 above the pen; 진행 is the advance.
  struct 글리프 {
    int 왼쪽 = 0, 위 = 0, 가로 = 0, 세로 = 0, 진행 = 0;
    const uint8_t* 덮개 = nullptr;  // valid until the next 글리프얻기
    int 덮개보폭 = 0;
  };

  virtual ~글꼴() = default;
  // Missing glyphs come out as the face's replacement glyph.
  virtual 글리프 글리프얻기(char32_t 코드) = 0;
  // True for the built-in bitmap font.
  virtual bool 내장인가() const = 0;
};

// Font files tried in order by 글꼴얻기(크기).
const std::vector<std::filesystem::path>& 기본글꼴후보();

// A face of 크기 points at 72 dpi (one point is one pixel) with full hinting,
// from the first of 후보 that reads and parses as a font (of a collection,
// its first font); the built-in bitmap font when none does. Never fails.
std::unique_ptr<글꼴> 글꼴얻기(double 크기, const std::vector<std::filesystem::path>& 후보);
std::unique_ptr<글꼴> 글꼴얻기(double 크기);

// Draws the UTF-8 line 글 in a solid colour with its baseline origin at (x, y)
// (image coordinates); each glyph advances the pen by its advance. Pixels
// outside the image are skipped.
void 글쓰기(RGBA그림& 그림, 글꼴& 면, int x, int y, RGB색 색, std::string_view 글);

struct 시험글꼴 {
  std::unique_ptr<글꼴> 제목;  // 56 points
  std::unique_ptr<글꼴> 본문;  // 34 points
};

// Test frame n (the first frame is 1), 1280 x 800, stamped with local time 시각.
RGBA그림 시험이미지(int n, 시험글꼴& 글꼴들, std::chrono::system_clock::time_point 시각);
// The same with the faces of 기본글꼴후보, loaded on the first call and kept
// for the life of the process, at the current time.
RGBA그림 시험이미지(int n);

}  // namespace kelvra

// The RGBA image record of the capture and frame paths: a rectangle, a stride
// in bytes, and 4 bytes per pixel in the order red, green, blue, alpha.
// Also the image services between capture and the frame encoders: box-filter
// downscaling and JPEG encoding. None of them keeps state between calls.
#pragma once

#include <cstdint>
#include <functional>
#include <utility>
#include <vector>

#include "common/bytes.h"
#include "common/error.h"

namespace kelvra {

struct 사각형 {
  int x0 = 0, y0 = 0, x1 = 0, y1 = 0;  // x1, y1 exclusive
  int 가로() const { return x1 - x0; }
  int 세로() const { return y1 - y0; }
  friend bool operator==(const 사각형&, const 사각형&) = default;
};

struct RGBA그림 {
  사각형 영역;
  int 보폭 = 0;  // bytes from one row to the next
  바이트열 화소;

  // A new image of 가로 x 세로 at origin (0, 0), stride 가로 x 4, all bytes 0.
  static RGBA그림 새그림(int 가로, int 세로);

  int 가로() const { return 영역.가로(); }
  int 세로() const { return 영역.세로(); }
  // Offset of pixel (x, y) in 화소; x and y are in the rectangle's coordinates.
  size_t 위치(int x, int y) const {
    return static_cast<size_t>(y - 영역.y0) * static_cast<size_t>(보폭) +
           static_cast<size_t>(x - 영역.x0) * 4;
  }
  // True when 화소 holds every row the rectangle and stride promise.
  bool 온전한가() const;
};

struct RGB색 {
  uint8_t 빨강 = 0, 초록 = 0, 파랑 = 0;
};

// Paints the part of 칸 (in the image's coordinates) that lies inside the
// image with 색, alpha 255.
void 채우기(RGBA그림& 그림, const 사각형& 칸, RGB색 색);

// Downscale by a factor: returns 원본 itself when the factor is 0.999 or more
// or a side is below 2; otherwise fills 보관 with 축소크기 of the rounded size
// (each side at least 2) and returns it. The result lives as long as the
// argument it refers to.
const RGBA그림& 축소(const RGBA그림& 원본, double 배율, RGBA그림& 보관);

// Box filter to exactly 가로 x 세로 (a side below 1 counts as 1): every
// destination pixel is the truncated mean of red, green and blue over its
// source rectangle (at least one pixel), alpha 255. The source alpha is never
// read. An empty or inconsistent source (see 온전한가) gives opaque black.
RGBA그림 축소크기(const RGBA그림& 원본, int 가로, int 세로);
// The same into 결과, reusing its buffer (no allocation when the size repeats,
// as in a frame loop).
void 축소크기(const RGBA그림& 원본, int 가로, int 세로, RGBA그림& 결과);

// The same rows without an image: 행마다(y, 행) gets each destination row
// (가로 RGBA pixels) in order, top first; the bytes are valid during that
// call only. Saves writing the whole result out and reading it back.
void 행별축소(const RGBA그림& 원본, int 가로, int 세로,
              const std::function<void(int, const uint8_t*)>& 행마다);

// The code paths of 축소크기, for tests and benchmarks that hold them against
// each other; 축소크기 itself takes the fastest one this processor runs.
// 일반 is plain C++; the vector paths fall back to it for boxes wider than 4
// columns or larger than 16 pixels.
enum class 축소경로 { 일반, SSE2, AVX2 };
// The paths this build and processor can run, 일반 first, fastest last.
std::vector<축소경로> 축소경로들();
// 축소크기 on one path; a path missing from 축소경로들() runs as 일반.
void 축소크기(const RGBA그림& 원본, int 가로, int 세로, RGBA그림& 결과, 축소경로 경로);

// Baseline JPEG (4:2:0, accurate integer DCT) at 품질, clamped to 1..100.
// The error is the encoder's own message.
std::pair<바이트열, 오류> JPEG인코딩(const RGBA그림& 그림, int 품질);

}  // namespace kelvra

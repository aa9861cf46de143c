// The screen message (kind 7): key frames and tile deltas.
//
//   0x33, 7
//   TV  키프레임 (1 or 0), 기준Δ, 시각Δ, 반영Δ, 커서Δx, 커서Δy, 모양Δ
//   TV  key frame: 폭Δ, 높이Δ, 타일크기, 팔레트형
//       delta:     n, then a column of the n 타일Δ entries
//   TV  화소방식, length of 화소
//   U
//   8 bytes 반영머리, only when 반영Δ != 0
//   화소, exactly the length given; nothing after it
//
// The pixel stream (화소 after inflation): a key frame is every tile in tile
// order (width x height bytes); a delta is, per 타일Δ entry, the tile's new
// indices (positive entry) or per-pixel (new - base) mod palette size
// (negative entry).
#pragma once

#include <cstdint>
#include <vector>

#include "capture/image.h"
#include "common/bytes.h"
#include "common/error.h"
#include "v3/screen.h"

namespace kelvra {

// Parser limits.
inline constexpr int64_t 타일Δ최대 = 1'048'576;
inline constexpr int64_t 화소길이최대 = 8'388'608;

enum class 타일방식 { 같음, 원본, 차분 };
// How a tile travels in a delta: 같음 when its bytes equal the base's, 원본
// (raw indices) when more than a quarter of its pixels differ, else 차분.
// 기준 and 새 are 폭-wide images in image order; 영역 is the tile.
타일방식 차분선택(바이트뷰 기준, 바이트뷰 새, int 폭, const 사각형& 영역);

struct 키프레임결과 {
  바이트열 메시지;
  화면머리 머리;  // completed; 머리.화소 views 메시지 (keep them together, moves are fine)
};
// A key frame of 색 (폭 x 높이 indices). 머리 comes with 시각Δ, 반영Δ,
// 반영머리, the cursor fields, 타일크기 (0 means 기본타일) and 팔레트형.
키프레임결과 키프레임인코드(바이트뷰 색, int 폭, int 높이, bool 압축허용, 화면머리 머리);

struct 델타결과 {
  바이트열 메시지;
  int 바뀐타일 = 0;
};
// A delta from 기준 to 새 (same size and palette). 머리 comes with 기준Δ,
// 시각Δ, 반영Δ, 반영머리 and the cursor fields. A delta with no changed tile
// is a valid message (n = 0); sending it is the caller's decision.
델타결과 델타인코드(바이트뷰 기준, 바이트뷰 새, int 폭, int 높이, int 타일, 화면머리 머리,
                    int 팔크기, bool 압축허용);

// The message bytes of a complete header.
바이트열 화면평문(const 화면머리& 머리);
// The same into 메시지 (its old bytes are dropped, its capacity is kept);
// 머리.화소 must not view 메시지.
void 화면평문(const 화면머리& 머리, 바이트열& 메시지);

// The encoders with the work buffers of one frame loop: the pixel stream, the
// compressed bytes and the delta entries are kept from frame to frame, and the
// message goes into the caller's buffer, so a steady loop allocates nothing.
// Output is byte for byte that of 키프레임인코드 and 델타인코드. Not shared
// between threads.
class 화면부호기 {
 public:
  // 키프레임인코드 into 메시지; the completed header is returned, its 화소
  // viewing 메시지 until 메시지 changes.
  화면머리 키프레임(바이트뷰 색, int 폭, int 높이, bool 압축허용, 화면머리 머리, 바이트열& 메시지);
  // 델타인코드 into 메시지; the number of changed tiles.
  int 델타(바이트뷰 기준, 바이트뷰 새, int 폭, int 높이, int 타일, 화면머리 머리, int 팔크기,
           bool 압축허용, 바이트열& 메시지);

 private:
  // Compresses 흐름 when allowed and smaller, and writes the message of 머리 with it.
  void 마무리(화면머리& 머리, 바이트뷰 흐름, bool 압축허용, 바이트열& 메시지);

  바이트열 흐름_;              // at least 폭 x 높이 bytes once used; only a prefix is the stream
  바이트열 압축_;              // see 화소압축
  std::vector<int64_t> 항목_;  // 타일Δ of the delta being built
};

struct 화면해석결과 {
  화면머리 머리;  // 머리.화소 views 메시지
  오류 오;
};
// Parses a screen message. Size, tile size and palette of key frames are
// left to the receiver to check.
화면해석결과 화면해석(바이트뷰 메시지);
화면해석결과 화면해석(바이트열&&) = delete;  // 머리.화소 would dangle

struct 델타적용결과 {
  바이트열 색;
  오류 오;
};
// The new indices (image order) of a parsed message applied to 기준 (ignored
// for key frames). 폭, 높이, 타일 and 팔레트크기 are at least 1.
델타적용결과 델타적용(바이트뷰 기준, const 화면머리& 머리, int 폭, int 높이, int 타일, int 팔크기);

}  // namespace kelvra

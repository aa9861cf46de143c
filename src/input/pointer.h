// Conversion of v3 input events into injection events. v3 pointer input is
// relative: each event moves the peer's own pointer position on a grid of
// 0..6560 per axis (6560 = full width or height).
#pragma once

#include <cstdint>
#include <utility>

#include "input/keymap.h"

namespace kelvra {

inline constexpr int64_t 포인터격자 = 6560;

// A peer's pointer position in grid units, starting at the top-left corner.
// Touched only while that peer's commands are executed.
struct 포인터위치 {
  int64_t x = 0;
  int64_t y = 0;

  friend bool operator==(const 포인터위치&, const 포인터위치&) = default;
};

// The fields of a v3 event that the conversion reads (종류 1..9; DT unused).
struct v3입력 {
  int64_t 종류 = 0;
  int64_t DT = 0;
  int64_t A = 0;
  int64_t B = 0;
  int64_t C = 0;
  int64_t D = 0;
};

// Kinds 1..6 move 위치 by (A, B), clamped to the grid, and give a pointer
// event at the new position (6 also scrolls by C, D); 7 and 8 give "kdown" and
// "kup" of key A with the flags of modifier digits B. Any other kind gives
// false and leaves 위치 alone.
std::pair<이벤트, bool> 포인터이벤트변환(포인터위치& 위치, const v3입력& e);

// The same for the v3 wire record (이벤트v3) or any record with its fields.
template <class 사건>
requires requires(const 사건& e) { e.종류, e.DT, e.A, e.B, e.C, e.D; }
std::pair<이벤트, bool> 포인터이벤트변환(포인터위치& 위치, const 사건& e) {
  return 포인터이벤트변환(위치, v3입력{static_cast<int64_t>(e.종류), e.DT, e.A, e.B, e.C, e.D});
}

}  // namespace kelvra

/*
 * Turns v3 input records into injection events. A per-peer grid position is moved by every pointer
 * kind before the event's coordinates are read from it. The two key kinds leave the position alone
 * and carry only the key code and flags.
 */
#include "input/pointer.h"

#include <algorithm>
#include <array>

namespace kelvra {
namespace {

// Moves are untrusted 64-bit amounts: saturate instead of overflowing, then
// keep the position on the grid.
int64_t 격자안으로(int64_t 위치, int64_t 이동) {
  int64_t 합;
  // On overflow the sum saturates in the direction of the move. For example, 6560 plus INT64_MAX
  // becomes 6560, and the clamp keeps it there.
  if (__builtin_add_overflow(위치, 이동, &합)) 합 = 이동 < 0 ? 0 : 포인터격자;
  return std::clamp<int64_t>(합, 0, 포인터격자);
}

constexpr std::array<const char*, 6> 포인터종류{"move", "ldown", "lup", "rdown", "rup", "scroll"};

}  // namespace

std::pair<이벤트, bool> 포인터이벤트변환(포인터위치& 위치, const v3입력& e) {
  이벤트 결과;
  if (e.종류 >= 1 && e.종류 <= 6) {
    위치.x = 격자안으로(위치.x, e.A);
    위치.y = 격자안으로(위치.y, e.B);
    // Kinds 1..6 index the table from 0, so kind 1 is "move" and kind 6 is "scroll".
    결과.T = 포인터종류[e.종류 - 1];
    결과.X = static_cast<double>(위치.x) / 포인터격자;
    결과.Y = static_cast<double>(위치.y) / 포인터격자;
    if (e.종류 == 6) {
      결과.DX = static_cast<double>(e.C);
      결과.DY = static_cast<double>(e.D);
    }
    return {결과, true};
  }
  if (e.종류 == 7 || e.종류 == 8) {
    결과.T = e.종류 == 7 ? "kdown" : "kup";
    결과.K = e.A;
    결과.F = 수정키플래그(e.B);
    return {결과, true};
  }
  return {결과, false};
}

}  // namespace kelvra

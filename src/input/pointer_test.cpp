/*
 * Checks that one shared position is moved, clamped and read back in order across pointer kinds,
 * that key kinds carry code and flags, and that the wire record goes through the template
 * overload.
 */
#include "input/pointer.h"

#include <gtest/gtest.h>

#include <limits>

#include "v3/v3command.h"

namespace kelvra {
namespace {

이벤트 위치이벤트(const char* T, double X, double Y) {
  이벤트 e;
  e.T = T;
  e.X = X;
  e.Y = Y;
  return e;
}

// The steps share one position, so each expected position is the previous one plus the move,
// clamped. For example, (3280,3280) plus (5000,-5000) gives (8280,-1720), which ends as (6560,0).
// DT (99 in the first step) is ignored, as are C and D on key kinds.
TEST(PointerConversion, MovesClampAndConvertInOrder) {
  constexpr int64_t 최대 = std::numeric_limits<int64_t>::max();
  constexpr int64_t 최소 = std::numeric_limits<int64_t>::min();
  이벤트 휠 = 위치이벤트("scroll", 1, 0.25);
  휠.DX = -3;
  휠.DY = 7;
  // The B values 27, 2 and 40 go through 수정키플래그. The steps expect 0x100000, 0 and 0x1E0000
  // respectively, the last being all four flag bits used by the key-plan tests.
  이벤트 누름;
  누름.T = "kdown";
  누름.K = 8;
  누름.F = 0x100000;
  이벤트 뗌;
  뗌.T = "kup";
  뗌.K = 123;
  뗌.F = 0x1E0000;
  이벤트 모두아님 = 누름;
  모두아님.F = 0;

  const struct {
    v3입력 입력;
    bool 변환됨;
    이벤트 기대;
    포인터위치 뒤;
  } 단계들[] = {
      {{1, 99, 3280, 3280}, true, 위치이벤트("move", 0.5, 0.5), {3280, 3280}},
      {{1, 0, 5000, -5000}, true, 위치이벤트("move", 1, 0), {6560, 0}},
      {{2, 0, -1640, 1640}, true, 위치이벤트("ldown", 0.75, 0.25), {4920, 1640}},
      {{3, 0, 0, 0}, true, 위치이벤트("lup", 0.75, 0.25), {4920, 1640}},
      {{4, 0, 최대, 최소}, true, 위치이벤트("rdown", 1, 0), {6560, 0}},
      {{5, 0, 최소, 최대}, true, 위치이벤트("rup", 0, 1), {0, 6560}},
      {{6, 0, 6560, -4920, -3, 7}, true, 휠, {6560, 1640}},
      {{7, 0, 8, 27, 5, 5}, true, 누름, {6560, 1640}},
      {{7, 0, 8, 2}, true, 모두아님, {6560, 1640}},
      {{8, 0, 123, 40}, true, 뗌, {6560, 1640}},
      {{9, 0, 500, 500}, false, {}, {6560, 1640}},
      {{0, 0, 500, 500}, false, {}, {6560, 1640}},
      {{-1, 0, 500, 500}, false, {}, {6560, 1640}},
      {{10, 0, 500, 500}, false, {}, {6560, 1640}},
  };
  // Kinds 0, -1, 9 and 10 must return false and keep the position at (6560,1640).
  포인터위치 위치;
  for (size_t i = 0; i < std::size(단계들); ++i) {
    const auto& s = 단계들[i];
    const auto [e, 됨] = 포인터이벤트변환(위치, s.입력);
    EXPECT_EQ(됨, s.변환됨) << "step " << i;
    if (됨) {
      EXPECT_EQ(e, s.기대) << "step " << i;
    }
    EXPECT_EQ(위치, s.뒤) << "step " << i;
  }
}

TEST(PointerConversion, TakesTheV3EventRecord) {
  포인터위치 위치{100, 100};
  // Starting from (100,100), A of -100 reaches 0 and B of 3180 reaches 3280, which is half the
  // grid.
  const auto [e, 됨] = 포인터이벤트변환(위치, 이벤트v3{.종류 = 1, .A = -100, .B = 3180});
  EXPECT_TRUE(됨);
  EXPECT_EQ(e, 위치이벤트("move", 0, 0.5));
  EXPECT_FALSE(포인터이벤트변환(위치, 이벤트v3{.종류 = 9, .A = 5}).second);
}

}  // namespace
}  // namespace kelvra

/*
 * Checks that the capture build without a display fails each set-up with the no-screen error and
 * reports a hidden cursor.
 */
#include <gtest/gtest.h>

#include "capture/capture.h"

namespace kelvra {
namespace {

TEST(CaptureNone, EverySetUpFailsWithoutAScreen) {
  EXPECT_EQ(캡처초기화().문(), "화면 크기를 얻지 못했습니다");
  auto [그림, 오] = 캡처();
  EXPECT_EQ(오.문(), "화면 크기를 얻지 못했습니다");
  EXPECT_TRUE(그림.화소.empty());
  EXPECT_EQ(커서읽기(), (커서정보{0, 0, 5}));
  캡처종료();
}

}  // namespace
}  // namespace kelvra

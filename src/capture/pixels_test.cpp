/*
 * Checks the conversion on a 3 x 2 source with padded rows: channels swap, the fourth byte always
 * becomes 255, padding is skipped and the rows come out packed at 12 bytes. A 0 x 0 input with a
 * null source gives an empty image.
 */
#include "capture/pixels.h"

#include <gtest/gtest.h>

#include <vector>

namespace kelvra {
namespace {

TEST(BgraToRgba, SwapsChannelsIgnoresFourthByteAndSkipsRowPadding) {
  // 3 x 2 pixels, rows 16 bytes apart (4 bytes of padding filled with 0xEE).
  const std::vector<uint8_t> 원본 = {
      1,  2,  3,  0,    4,  5,  6,  0x7f, 7,  8,  9,  0xff, 0xee, 0xee, 0xee, 0xee,
      10, 11, 12, 0x80, 13, 14, 15, 0x01, 16, 17, 18, 0x00, 0xee, 0xee, 0xee, 0xee,
  };
  const RGBA그림 그림 = BGRA에서RGBA로(원본.data(), 3, 2, 16);
  EXPECT_EQ(그림.영역, (사각형{0, 0, 3, 2}));
  EXPECT_EQ(그림.보폭, 12);
  const std::vector<uint8_t> 기대 = {
      3, 2, 1, 255, 6, 5, 4, 255, 9, 8, 7, 255, 12, 11, 10, 255, 15, 14, 13, 255, 18, 17, 16, 255,
  };
  EXPECT_EQ(그림.화소, 기대);
}

TEST(BgraToRgba, EmptyScreenGivesEmptyImage) {
  // With zero rows the row loop never runs, so the null source is never read.
  const RGBA그림 그림 = BGRA에서RGBA로(nullptr, 0, 0, 0);
  EXPECT_EQ(그림.가로(), 0);
  EXPECT_TRUE(그림.화소.empty());
}

}  // namespace
}  // namespace kelvra

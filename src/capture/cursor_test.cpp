#include "capture/cursor.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace kelvra {
namespace {

TEST(CursorNames, MapToShapeCodes) {
  const struct {
    const char* 이름;
    커서모양 모양;
  } 경우[] = {
      {"left_ptr", 화살표모양},
      {"default", 화살표모양},
      {"xterm", 글자모양},
      {"text", 글자모양},
      {"hand2", 손모양},
      {"pointer", 손모양},
      {"watch", 바쁨모양},
      {"progress", 바쁨모양},
      {"fleur", 크기모양},
      {"nwse-resize", 크기모양},
      {"sb_v_double_arrow", 크기모양},
      {"crosshair", 기타모양},
      {"", 기타모양},
      {"Left_Ptr", 기타모양},
      {"xterm ", 기타모양},
  };
  for (const auto& c : 경우) EXPECT_EQ(커서이름모양(c.이름), c.모양) << '"' << c.이름 << '"';
}

TEST(SystemCursorTable, ArrowFirstAndEveryCodeAShape) {
  EXPECT_EQ(시스템커서표.front().식별자, 32512);
  for (const auto& 줄 : 시스템커서표) EXPECT_LT(줄.모양, 기타모양) << 줄.식별자;
}

// A 3 x 2 cursor: opaque red, opaque green, transparent / half-alpha white
// (premultiplied 0x80808080), opaque blue, transparent; hot spot (1, 1).
커서그림 시험커서() {
  return {3, 2, 1, 1, {0xffff0000, 0xff00ff00, 0x00000000, 0x80808080, 0xff0000ff, 0x00123456}};
}

RGBA그림 회색그림(int 가로, int 세로) {
  RGBA그림 그림 = RGBA그림::새그림(가로, 세로);
  for (size_t i = 0; i < 그림.화소.size(); i += 4) {
    그림.화소[i] = 그림.화소[i + 1] = 그림.화소[i + 2] = 100;
    그림.화소[i + 3] = 255;
  }
  return 그림;
}

std::vector<uint8_t> 점(const RGBA그림& 그림, int x, int y) {
  const size_t p = 그림.위치(x, y);
  return {그림.화소.begin() + p, 그림.화소.begin() + p + 4};
}

TEST(CursorCompose, HotSpotLandsOnPointerAndBlendsPremultiplied) {
  RGBA그림 그림 = 회색그림(5, 4);
  커서합성(그림, 시험커서(), 2, 2);  // cursor's top-left at (1, 1)
  const std::vector<uint8_t> 회색 = {100, 100, 100, 255};
  EXPECT_EQ(점(그림, 1, 1), (std::vector<uint8_t>{255, 0, 0, 255}));
  EXPECT_EQ(점(그림, 2, 1), (std::vector<uint8_t>{0, 255, 0, 255}));
  EXPECT_EQ(점(그림, 3, 1), 회색);
  // 0x80 + 100 * (255 - 0x80) / 255, rounded: 128 + 50 = 178.
  EXPECT_EQ(점(그림, 1, 2), (std::vector<uint8_t>{178, 178, 178, 255}));
  EXPECT_EQ(점(그림, 2, 2), (std::vector<uint8_t>{0, 0, 255, 255}));
  EXPECT_EQ(점(그림, 3, 2), 회색);
  int 바뀐수 = 0;
  for (int y = 0; y < 4; ++y)
    for (int x = 0; x < 5; ++x) 바뀐수 += 점(그림, x, y) != 회색;
  EXPECT_EQ(바뀐수, 4);
}

TEST(CursorCompose, ClipsAtEveryEdge) {
  const struct {
    int64_t x, y;
    int 바뀐수;  // pixels the cursor may cover inside a 5 x 4 image
  } 경우[] = {
      {0, 0, 1},                     // top-left corner: only the blue pixel
      {5, 3, 2},                     // past the bottom-right: red and half-white
      {-1, 2, 0},                    // left of the image: the covered column is transparent
      {2, 5, 0},                     // below
      {1LL << 40, -(1LL << 40), 0},  // far away, no overflow
  };
  for (const auto& c : 경우) {
    RGBA그림 그림 = 회색그림(5, 4);
    const RGBA그림 원래 = 그림;
    커서합성(그림, 시험커서(), c.x, c.y);
    int 바뀐수 = 0;
    for (size_t i = 0; i < 그림.화소.size(); i += 4)
      바뀐수 += 그림.화소[i] != 원래.화소[i] || 그림.화소[i + 1] != 원래.화소[i + 1] ||
                그림.화소[i + 2] != 원래.화소[i + 2];
    EXPECT_EQ(바뀐수, c.바뀐수) << c.x << "," << c.y;
  }
}

TEST(CursorCompose, ShortPixelListDrawsNothing) {
  RGBA그림 그림 = 회색그림(4, 4);
  const RGBA그림 원래 = 그림;
  커서합성(그림, {4, 4, 0, 0, {0xffff0000}}, 1, 1);
  EXPECT_EQ(그림.화소, 원래.화소);
}

TEST(CursorVisible, FalseOnlyWhenEveryAlphaIsZero) {
  EXPECT_TRUE(커서보임(시험커서()));
  EXPECT_FALSE(커서보임({2, 1, 0, 0, {0x00ffffff, 0x00000000}}));
  EXPECT_FALSE(커서보임({}));
}

}  // namespace
}  // namespace kelvra

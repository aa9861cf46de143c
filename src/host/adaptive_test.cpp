/*
 * Checks the rounding helper, a table of 조정 cases that each start from 새적응 with the base values
 * and then override the current ones, and the sequence 크기초과 walks through until it gives up.
 */
#include "host/adaptive.h"

#include <gtest/gtest.h>

namespace kelvra {
namespace {

TEST(Adaptive, RoundToOneDecimal) {
  EXPECT_DOUBLE_EQ(반올림1(0.45), 0.5);
  EXPECT_DOUBLE_EQ(반올림1(0.34), 0.3);
  // 0.6 - 0.1 is slightly off 0.5 in binary, and rounding brings it back to 0.5.
  EXPECT_DOUBLE_EQ(반올림1(0.6 - 0.1), 0.5);
  EXPECT_DOUBLE_EQ(반올림1(1.0), 1.0);
}

struct 값 {
  int64_t fps, quality;
  double scale;
};

TEST(Adaptive, AdjustTable) {
  struct 경우 {
    const char* 이름;
    값 시작;
    값 기준;
    int64_t ms, 바이트;
    bool 바뀜;
    값 기대;
  };
  const 경우 경우들[] = {
      {"slow lowers quality", {6, 50, 0.6}, {6, 50, 0.6}, 251, 1000, true, {6, 45, 0.6}},
      {"slow at quality 30 lowers fps", {6, 30, 0.6}, {6, 50, 0.6}, 251, 1000, true, {5, 30, 0.6}},
      {"slow at fps 2 lowers scale", {2, 30, 0.6}, {6, 50, 0.6}, 751, 1000, true, {2, 30, 0.5}},
      {"slow at the floor changes nothing",
       {2, 30, 0.3},
       {6, 50, 0.6},
       751,
       1000,
       false,
       {2, 30, 0.3}},
      {"not slow enough", {6, 50, 0.6}, {6, 50, 0.6}, 250, 1000, false, {6, 50, 0.6}},
      {"fast raises scale first", {2, 30, 0.4}, {6, 50, 0.6}, 80, 1000, true, {2, 30, 0.5}},
      {"scale never above its base", {6, 50, 0.55}, {6, 50, 0.6}, 80, 1000, true, {6, 50, 0.6}},
      {"fast then fps", {5, 30, 0.6}, {6, 50, 0.6}, 80, 1000, true, {6, 30, 0.6}},
      {"fast then quality", {6, 30, 0.6}, {6, 50, 0.6}, 80, 1000, true, {6, 35, 0.6}},
      {"quality never above its base", {6, 48, 0.6}, {6, 50, 0.6}, 80, 1000, true, {6, 50, 0.6}},
      {"fast but big frames", {2, 30, 0.4}, {6, 50, 0.6}, 80, 204800, false, {2, 30, 0.4}},
      {"fast and just small", {2, 30, 0.4}, {6, 50, 0.6}, 80, 204799, true, {2, 30, 0.5}},
      {"at the base nothing to restore", {6, 50, 0.6}, {6, 50, 0.6}, 10, 10, false, {6, 50, 0.6}},
  };
  for (const auto& c : 경우들) {
    적응품질 a = 새적응(c.기준.fps, c.기준.quality, c.기준.scale);
    a.FPS = c.시작.fps, a.Quality = c.시작.quality, a.Scale = c.시작.scale;
    EXPECT_EQ(a.조정(c.ms, c.바이트), c.바뀜) << c.이름;
    EXPECT_EQ(a.FPS, c.기대.fps) << c.이름;
    EXPECT_EQ(a.Quality, c.기대.quality) << c.이름;
    EXPECT_DOUBLE_EQ(a.Scale, c.기대.scale) << c.이름;
  }
}

TEST(Adaptive, SizeExceededLowersQualityThenScale) {
  적응품질 a = 새적응(6, 50, 0.6);
  std::vector<std::pair<int64_t, double>> 단계;
  while (a.크기초과(500000)) 단계.emplace_back(a.Quality, a.Scale);
  // Quality falls from 50 to 30 in four steps first, then scale from 0.6 to 0.3 in three.
  const std::vector<std::pair<int64_t, double>> 기대 = {{45, 0.6}, {40, 0.6}, {35, 0.6}, {30, 0.6},
                                                        {30, 0.5}, {30, 0.4}, {30, 0.3}};
  ASSERT_EQ(단계.size(), 기대.size());
  for (size_t i = 0; i < 기대.size(); ++i) {
    EXPECT_EQ(단계[i].first, 기대[i].first);
    EXPECT_DOUBLE_EQ(단계[i].second, 기대[i].second);
  }
  // From 0.35, a step would give 0.25, which is below the 0.299 floor, so nothing changes and 0.35
  // is never rounded down to 0.3.
  for (const double s : {0.35, 0.3}) {
    적응품질 b = 새적응(6, 30, s);
    EXPECT_FALSE(b.크기초과(500000)) << s;
    EXPECT_DOUBLE_EQ(b.Scale, s);
  }
}

}  // namespace
}  // namespace kelvra

#include "capture/testimage.h"

#include <gtest/gtest.h>

#include <cstring>
#include <fstream>

#include "support/testsupport.h"

namespace kelvra {
namespace {

namespace fs = std::filesystem;
using std::chrono::system_clock;

const fs::path 나눔고딕 = "/usr/share/fonts/truetype/nanum/NanumGothic.ttf";

bool 색인가(const RGBA그림& 그림, int x, int y, RGB색 색) {
  const uint8_t* p = 그림.화소.data() + 그림.위치(x, y);
  return p[0] == 색.빨강 && p[1] == 색.초록 && p[2] == 색.파랑 && p[3] == 255;
}

constexpr RGB색 배경{26, 41, 77}, 막대{77, 179, 230}, 상자{230, 180, 60};

// Pixels of 칸 that are not the background, and those that are exactly 색.
std::pair<int, int> 글자화소(const RGBA그림& 그림, 사각형 칸, RGB색 색) {
  int 다른 = 0, 같은 = 0;
  for (int y = 칸.y0; y < 칸.y1; ++y) {
    for (int x = 칸.x0; x < 칸.x1; ++x) {
      다른 += !색인가(그림, x, y, 배경);
      같은 += 색인가(그림, x, y, 색);
    }
  }
  return {다른, 같은};
}

시험글꼴 글꼴들(const std::vector<fs::path>& 후보) {
  return {글꼴얻기(56, 후보), 글꼴얻기(34, 후보)};
}

TEST(TestImage, BackgroundBarAndMovingBlock) {
  시험글꼴 없음;
  struct 경우 {
    int n, x0;
  };
  for (const auto& c : {경우{1, 77}, 경우{29, 1113}, 경우{30, 50}, 경우{1100, 40}}) {
    SCOPED_TRACE(testing::Message() << "frame " << c.n);
    const RGBA그림 그림 = 시험이미지(c.n, 없음, system_clock::now());
    ASSERT_EQ(그림.영역, (사각형{0, 0, 1280, 800}));
    EXPECT_TRUE(색인가(그림, c.x0, 700, 상자));
    EXPECT_TRUE(색인가(그림, c.x0 + 99, 739, 상자));
    EXPECT_TRUE(색인가(그림, c.x0 - 1, 720, 배경));
    EXPECT_TRUE(색인가(그림, c.x0 + 100, 720, 배경));
    EXPECT_TRUE(색인가(그림, c.x0 + 50, 699, 배경));
    EXPECT_TRUE(색인가(그림, c.x0 + 50, 740, 배경));
    for (auto [x, y] : {std::pair{0, 0}, {1279, 799}, {39, 44}, {1240, 44}, {640, 39}, {640, 48}}) {
      EXPECT_TRUE(색인가(그림, x, y, 배경)) << x << "," << y;
    }
    for (auto [x, y] : {std::pair{40, 40}, {1239, 47}, {640, 44}}) {
      EXPECT_TRUE(색인가(그림, x, y, 막대)) << x << "," << y;
    }
  }
}

TEST(TestImage, TextRendersWithTrueTypeAndBitmapFaces) {
  시험::임시폴더 폴더;
  const fs::path 가짜 = 폴더.경로() / "not-a-font.ttf";
  std::ofstream(가짜) << "this is no font";
  struct 경우 {
    const char* 이름;
    std::vector<fs::path> 후보;
    bool 내장;
  };
  const 경우 경우들[] = {
      {"nanum after missing and broken files",
       {폴더.경로() / "missing.ttf", 가짜, 나눔고딕},
       false},
      {"no candidates", {}, true},
      {"only missing and broken files", {폴더.경로() / "missing.ttc", 가짜}, true},
  };
  const auto 시각 = system_clock::now();
  for (const auto& c : 경우들) {
    SCOPED_TRACE(c.이름);
    시험글꼴 면 = 글꼴들(c.후보);
    ASSERT_EQ(면.제목->내장인가(), c.내장);
    ASSERT_EQ(면.본문->내장인가(), c.내장);
    const RGBA그림 그림 = 시험이미지(1, 면, 시각);
    // Title above its baseline at y 200, body lines above 320 and 400; a
    // solid colour shows in full-coverage pixels with either face.
    const auto [제목다른, 제목흰] = 글자화소(그림, {60, 130, 1240, 215}, {255, 255, 255});
    const auto [본문다른, 본문노랑] = 글자화소(그림, {60, 280, 700, 330}, {255, 235, 59});
    const auto [시각다른, 시각노랑] = 글자화소(그림, {60, 360, 700, 410}, {255, 235, 59});
    EXPECT_GT(제목흰, 100);
    EXPECT_GT(본문노랑, 100);
    EXPECT_GT(시각노랑, 100);
    // Nothing is drawn outside the text areas, the bar and the block.
    EXPECT_EQ(글자화소(그림, {0, 50, 1280, 130}, 배경).first, 0);
    EXPECT_EQ(글자화소(그림, {0, 410, 1280, 690}, 배경).first, 0);
    if (c.내장) {
      // 7x13 cells: the title's 21 glyphs (Korean ones as the replacement
      // glyph) span 147 pixels from x 60, rows 189 to 201.
      EXPECT_EQ(글자화소(그림, {60, 189, 207, 202}, 배경).first, 제목다른);
      EXPECT_EQ(글자화소(그림, {60, 309, 60 + 19 * 7, 322}, 배경).first, 본문다른);
    } else {
      EXPECT_GT(제목다른, 3000);  // a 56-pixel face covers far more than 7x13 cells
    }
  }
}

TEST(TestImage, FramesDifferByCounterBlockAndTime) {
  시험글꼴 면 = 글꼴들({});
  const auto 시각 = system_clock::now();
  const RGBA그림 첫 = 시험이미지(1, 면, 시각);
  EXPECT_NE(첫.화소, 시험이미지(2, 면, 시각).화소);
  const RGBA그림 나중 = 시험이미지(1, 면, 시각 + std::chrono::milliseconds(1));
  EXPECT_NE(첫.화소, 나중.화소);
  // Only the time line changed.
  for (int y = 0; y < 800; ++y) {
    if (y >= 360 && y < 410) continue;
    ASSERT_EQ(0, std::memcmp(첫.화소.data() + 첫.위치(0, y), 나중.화소.data() + 나중.위치(0, y),
                             1280 * 4))
        << "row " << y;
  }
  // The process-wide faces serve every call.
  const RGBA그림 기본1 = 시험이미지(1), 기본2 = 시험이미지(2);
  EXPECT_EQ(기본1.가로(), 1280);
  EXPECT_NE(기본1.화소, 기본2.화소);
}

TEST(TestImage, TextIsClippedAtTheImageEdges) {
  for (bool 내장 : {true, false}) {
    std::unique_ptr<글꼴> 면 = 글꼴얻기(40, 내장 ? std::vector<fs::path>{} : std::vector{나눔고딕});
    ASSERT_EQ(면->내장인가(), 내장);
    RGBA그림 그림 = RGBA그림::새그림(30, 20);
    그림.영역 = {100, 200, 130, 220};
    // Malformed UTF-8 bytes too: each becomes one replacement glyph.
    for (auto [x, y] : {std::pair{90, 205}, {125, 230}, {110, 200}, {-5000, 210}}) {
      글쓰기(그림, *면, x, y, {255, 255, 255}, "Wg한\xff\xc3(\xe2\x82");
    }
    int 칠한 = 0;
    for (size_t i = 0; i < 그림.화소.size(); i += 4) 칠한 += 그림.화소[i] != 0;
    EXPECT_GT(칠한, 0);
  }
}

}  // namespace
}  // namespace kelvra

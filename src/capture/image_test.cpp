#include "capture/image.h"

#include <gtest/gtest.h>
#include <turbojpeg.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <random>

#include "capture/image_reference.h"
#include "support/corpus.h"

namespace kelvra {
namespace {

// Random pixels (alpha too, which the scaler must ignore) in an image whose
// rows carry 가외 bytes of padding and whose rectangle does not start at 0.
RGBA그림 무작위그림(int 가로, int 세로, uint32_t 씨앗, int 가외 = 0) {
  RGBA그림 그림;
  그림.영역 = {5, 7, 5 + 가로, 7 + 세로};
  그림.보폭 = 가로 * 4 + 가외;
  그림.화소.resize(static_cast<size_t>(그림.보폭) * 세로);
  std::mt19937 난수(씨앗);
  for (size_t i = 0; i < 그림.화소.size(); i += 4) {
    const uint32_t 값 = 난수();
    std::memcpy(&그림.화소[i], &값, std::min<size_t>(4, 그림.화소.size() - i));
  }
  return 그림;
}

RGBA그림 한색그림(int 가로, int 세로, uint8_t 값) {
  RGBA그림 그림 = RGBA그림::새그림(가로, 세로);
  std::fill(그림.화소.begin(), 그림.화소.end(), 값);
  return 그림;
}

void 같은그림(const RGBA그림& 가, const RGBA그림& 나) {
  ASSERT_EQ(가.영역, 나.영역);
  ASSERT_EQ(가.보폭, 나.보폭);
  ASSERT_EQ(가.화소.size(), 나.화소.size());
  for (size_t i = 0; i < 가.화소.size(); ++i) {
    ASSERT_EQ(가.화소[i], 나.화소[i])
        << "byte " << i << " (pixel " << i / 4 % 가.가로() << "," << i / 4 / 가.가로() << ")";
  }
}

TEST(Downscale, FactorRule) {
  struct 경우 {
    int W, H;
    double 배율;
    bool 그대로;
    int w, h;
  };
  const 경우 경우들[] = {
      {100, 80, 0.999, true, 100, 80},
      {100, 80, 1.5, true, 100, 80},
      {100, 80, 0.998, false, 100, 80},
      {1, 50, 0.5, true, 1, 50},
      {50, 1, 0.5, true, 50, 1},
      {1920, 1080, 0.5, false, 960, 540},
      {1920, 1080, 0.6, false, 1152, 648},
      {1000, 700, 0.0001, false, 2, 2},
      {3, 3, 0.3, false, 2, 2},
      {101, 51, 0.25, false, 25, 13},
      {100, 80, std::nan(""), true, 100, 80},
      {100, 80, -3.0, false, 2, 2},
  };
  for (const auto& c : 경우들) {
    SCOPED_TRACE(testing::Message() << c.W << "x" << c.H << " by " << c.배율);
    const RGBA그림 원본 = RGBA그림::새그림(c.W, c.H);
    RGBA그림 보관;
    const RGBA그림& 결과 = 축소(원본, c.배율, 보관);
    EXPECT_EQ(&결과 == &원본, c.그대로);
    if (!c.그대로) {
      EXPECT_EQ(&결과, &보관);
    }
    EXPECT_EQ(결과.가로(), c.w);
    EXPECT_EQ(결과.세로(), c.h);
  }
}

TEST(Downscale, HalfSizeAveragesTwoByTwoBlocks) {
  const RGBA그림 원본 = 무작위그림(1920, 1080, 2, 12);
  RGBA그림 보관;
  const RGBA그림& 결과 = 축소(원본, 0.5, 보관);
  ASSERT_EQ(결과.가로(), 960);
  ASSERT_EQ(결과.세로(), 540);
  for (int y = 0; y < 540; y += 7) {
    for (int x = 0; x < 960; x += 5) {
      const uint8_t* q = 결과.화소.data() + 결과.위치(x, y);
      for (int k = 0; k < 3; ++k) {
        int 합 = 0;
        for (int dy = 0; dy < 2; ++dy) {
          for (int dx = 0; dx < 2; ++dx) {
            합 += 원본.화소[원본.위치(원본.영역.x0 + 2 * x + dx, 원본.영역.y0 + 2 * y + dy) + k];
          }
        }
        ASSERT_EQ(q[k], 합 / 4) << x << "," << y;
      }
      ASSERT_EQ(q[3], 255);
    }
  }
}

TEST(Downscale, UpscalingRepeatsSourcePixels) {
  const RGBA그림 원본 = 무작위그림(3, 2, 3, 4);
  const RGBA그림 결과 = 축소크기(원본, 7, 5);
  for (int y = 0; y < 5; ++y) {
    for (int x = 0; x < 7; ++x) {
      const uint8_t* q = 결과.화소.data() + 결과.위치(x, y);
      const uint8_t* p =
          원본.화소.data() + 원본.위치(원본.영역.x0 + 3 * x / 7, 원본.영역.y0 + 2 * y / 5);
      EXPECT_EQ(q[0], p[0]);
      EXPECT_EQ(q[1], p[1]);
      EXPECT_EQ(q[2], p[2]);
      EXPECT_EQ(q[3], 255);
    }
  }
}

// The rows 행별축소 hands out, put together, checking that each comes once
// and in order.
RGBA그림 행별로모음(const RGBA그림& 원본, int w, int h) {
  RGBA그림 모음 = RGBA그림::새그림(std::max(w, 1), std::max(h, 1));
  int 다음 = 0;
  행별축소(원본, w, h, [&](int y, const uint8_t* 행) {
    EXPECT_EQ(y, 다음++);
    std::memcpy(모음.화소.data() + 모음.위치(0, y), 행, static_cast<size_t>(모음.보폭));
  });
  EXPECT_EQ(다음, 모음.세로());
  return 모음;
}

// Every code path of 축소크기 against the definition, into a new image, a
// reused image of another size, and the source itself; and the rows of
// 행별축소.
void 모든경로가정의대로(const RGBA그림& 원본, int w, int h) {
  const RGBA그림 참조 = 참조축소(원본, w, h);
  for (축소경로 경로 : 축소경로들()) {
    SCOPED_TRACE(testing::Message() << "path " << static_cast<int>(경로));
    RGBA그림 재사용 = RGBA그림::새그림(w + 3, 1);
    축소크기(원본, w, h, 재사용, 경로);
    같은그림(재사용, 참조);
    RGBA그림 제자리 = 원본;
    축소크기(제자리, w, h, 제자리, 경로);
    같은그림(제자리, 참조);
  }
  같은그림(축소크기(원본, w, h), 참조);
  같은그림(행별로모음(원본, w, h), 참조);
}

TEST(Downscale, MatchesDefinitionOnAwkwardSizes) {
  struct 경우 {
    int W, H, w, h;
    int 채움;  // -1: random pixels; otherwise every byte has this value
  };
  const 경우 경우들[] = {
      {1279, 719, 767, 431, -1},  // odd sizes, non-integer ratio
      {640, 400, 500, 312, -1},
      {97, 61, 13, 59, -1},
      {10, 300, 17, 7, -1},
      {333, 217, 332, 216, -1},
      {64, 64, 64, 64, -1},
      {5, 5, 1, 1, -1},
      {500, 500, 3, 3, 255},  // saturated sums over big boxes: exact division
      {600, 450, 1, 1, 255},
      {600, 450, 7, 3, 254},
      {601, 449, 2, 3, -1},
      // Exact halves and quarters; destination widths that end in every
      // position of a vector step, sources that end in every position of a
      // four-column load, sources narrower than one load.
      {64, 64, 32, 32, -1},
      {1922, 1082, 961, 541, -1},
      {130, 20, 65, 10, -1},
      {259, 41, 87, 19, -1},
      {21, 9, 11, 5, -1},
      {23, 9, 15, 4, -1},
      {3, 40, 2, 11, -1},
      {2, 3, 1, 2, -1},
      {1, 7, 1, 3, -1},
      {3, 2, 7, 5, -1},  // upscaling
      {15, 33, 47, 33, -1},
      // The limits of the vector paths: boxes of 4 x 4, 2 x 8, 1 x 16 and
      // 3 x 5 pixels; then boxes of 5 columns or of more than 16 pixels,
      // which take the plain path.
      {640, 320, 160, 80, 255},
      {640, 320, 160, 80, -1},
      {322, 320, 161, 40, 255},
      {30, 320, 30, 20, 255},
      {303, 90, 101, 18, 255},
      {645, 320, 160, 80, -1},
      {500, 64, 100, 32, 255},
      {640, 80, 160, 16, -1},
      {30, 340, 30, 20, 255},
  };
  uint32_t 씨앗 = 10;
  for (const auto& c : 경우들) {
    SCOPED_TRACE(testing::Message()
                 << c.W << "x" << c.H << " -> " << c.w << "x" << c.h << " seed " << 씨앗);
    const RGBA그림 원본 = c.채움 < 0 ? 무작위그림(c.W, c.H, 씨앗, 8)
                                     : 한색그림(c.W, c.H, static_cast<uint8_t>(c.채움));
    모든경로가정의대로(원본, c.w, c.h);
    ++씨앗;
  }
}

// The pixel buffer ends with the last pixel of the last row, with no spare
// capacity, so that a read past it is a fault the sanitizers report.
TEST(Downscale, ReadsNothingPastTheLastPixel) {
  for (auto [W, H] : {std::pair{37, 9}, {38, 9}, {39, 9}, {40, 9}}) {
    SCOPED_TRACE(testing::Message() << W << "x" << H);
    RGBA그림 원본 = 무작위그림(W, H, 99, 12);
    원본.화소.resize(static_cast<size_t>(H - 1) * 원본.보폭 + static_cast<size_t>(W) * 4);
    원본.화소.shrink_to_fit();
    ASSERT_TRUE(원본.온전한가());
    모든경로가정의대로(원본, W * 2 / 3, H / 2);
  }
}

TEST(Downscale, MatchesDefinitionOnCorpusFrames) {
  for (const char* 장면 : {"typing", "s1280"}) {
    const RGBA그림 원본 = 시험::PNG읽기(시험::말뭉치장면(장면).at(0));
    RGBA그림 보관;
    const RGBA그림& 결과 = 축소(원본, 0.6, 보관);
    같은그림(결과, 참조축소(원본, 결과.가로(), 결과.세로()));
    모든경로가정의대로(원본, 1280 * 원본.가로() / 1920, 720 * 원본.세로() / 1080);
  }
}

TEST(Downscale, OffersEveryPathThisProcessorRuns) {
  const auto 경로들 = 축소경로들();
  ASSERT_FALSE(경로들.empty());
  EXPECT_EQ(경로들.front(), 축소경로::일반);
#if defined(__SSE2__)
  EXPECT_NE(std::find(경로들.begin(), 경로들.end(), 축소경로::SSE2), 경로들.end());
#endif
#if defined(__GNUC__) && defined(__SSE2__)
  EXPECT_EQ(std::find(경로들.begin(), 경로들.end(), 축소경로::AVX2) != 경로들.end(),
            __builtin_cpu_supports("avx2") != 0);
#endif
}

TEST(Downscale, DegenerateInputsGiveOpaqueBlackOrOnePixel) {
  RGBA그림 짧은 = 무작위그림(40, 30, 5);
  짧은.화소.resize(짧은.화소.size() / 2);
  struct 경우 {
    const char* 이름;
    RGBA그림 원본;
    int w, h, 기대w, 기대h;
    uint8_t 기대값;
  };
  const 경우 경우들[] = {
      {"empty source", RGBA그림::새그림(0, 0), 3, 2, 3, 2, 0},
      {"truncated pixels", 짧은, 4, 4, 4, 4, 0},
      {"zero target", 한색그림(9, 9, 200), 0, -4, 1, 1, 200},
  };
  for (const auto& c : 경우들) {
    SCOPED_TRACE(c.이름);
    for (const RGBA그림& 결과 : {축소크기(c.원본, c.w, c.h), 행별로모음(c.원본, c.w, c.h)}) {
      ASSERT_EQ(결과.영역, (사각형{0, 0, c.기대w, c.기대h}));
      for (size_t i = 0; i < 결과.화소.size(); ++i) {
        EXPECT_EQ(결과.화소[i], i % 4 == 3 ? 255 : c.기대값) << i;
      }
    }
  }
}

// A smooth picture with some texture, so that JPEG sizes depend on quality.
RGBA그림 무늬그림(int 가로, int 세로, int 가외 = 0) {
  RGBA그림 그림 = 무작위그림(가로, 세로, 7, 가외);
  for (int y = 0; y < 세로; ++y) {
    for (int x = 0; x < 가로; ++x) {
      uint8_t* p = 그림.화소.data() + static_cast<size_t>(y) * 그림.보폭 + x * 4;
      p[0] = static_cast<uint8_t>(x * 255 / 가로);
      p[1] = static_cast<uint8_t>(y * 255 / 세로);
      p[2] = static_cast<uint8_t>(((x / 16 + y / 16) % 2) * 200 + (p[2] & 15));
    }
  }
  return 그림;
}

struct 풀린JPEG {
  int 가로 = 0, 세로 = 0, 부표본 = -1;
  바이트열 화소;  // RGBA, rows packed
};

풀린JPEG JPEG풀기(const 바이트열& 자료) {
  풀린JPEG 결과;
  tjhandle 풀개 = tjInitDecompress();
  int 색공간 = 0;
  if (tjDecompressHeader3(풀개, 자료.data(), 자료.size(), &결과.가로, &결과.세로, &결과.부표본,
                          &색공간) == 0) {
    결과.화소.resize(static_cast<size_t>(결과.가로) * 결과.세로 * 4);
    EXPECT_EQ(tjDecompress2(풀개, 자료.data(), 자료.size(), 결과.화소.data(), 결과.가로, 0,
                            결과.세로, TJPF_RGBA, TJFLAG_ACCURATEDCT),
              0)
        << tjGetErrorStr2(풀개);
  } else {
    ADD_FAILURE() << tjGetErrorStr2(풀개);
  }
  tjDestroy(풀개);
  return 결과;
}

TEST(Jpeg, DecodesToTheSourceSizeAndPixels) {
  for (auto [가로, 세로] : {std::pair{1280, 800}, {333, 217}, {1, 1}}) {
    SCOPED_TRACE(testing::Message() << 가로 << "x" << 세로);
    const RGBA그림 그림 = 무늬그림(가로, 세로, 20);
    auto [자료, 오] = JPEG인코딩(그림, 90);
    ASSERT_FALSE(오) << 오.문();
    const 풀린JPEG 풀림 = JPEG풀기(자료);
    ASSERT_EQ(풀림.가로, 가로);
    ASSERT_EQ(풀림.세로, 세로);
    EXPECT_EQ(풀림.부표본, TJSAMP_420);
    // The red and green ramps survive within a few levels on average.
    int64_t 차이 = 0;
    for (int y = 0; y < 세로; ++y) {
      for (int x = 0; x < 가로; ++x) {
        const uint8_t* p = 그림.화소.data() + static_cast<size_t>(y) * 그림.보폭 + x * 4;
        const uint8_t* q = 풀림.화소.data() + (static_cast<size_t>(y) * 가로 + x) * 4;
        차이 += std::abs(p[0] - q[0]) + std::abs(p[1] - q[1]);
      }
    }
    EXPECT_LT(차이 / (2 * 가로 * 세로), 6);
  }
}

TEST(Jpeg, HigherQualityGivesLargerOutputAndOutOfRangeClamps) {
  const RGBA그림 그림 = 시험::PNG읽기(시험::말뭉치장면("s1280").at(0));
  auto 인코딩 = [&](int 품질) {
    auto [자료, 오] = JPEG인코딩(그림, 품질);
    EXPECT_FALSE(오) << 오.문();
    return 자료;
  };
  const 바이트열 q1 = 인코딩(1), q20 = 인코딩(20), q50 = 인코딩(50), q90 = 인코딩(90),
                 q100 = 인코딩(100);
  EXPECT_LT(q1.size(), q20.size());
  EXPECT_LT(q20.size(), q50.size());
  EXPECT_LT(q50.size(), q90.size());
  EXPECT_LT(q90.size(), q100.size());
  EXPECT_EQ(인코딩(0), q1);
  EXPECT_EQ(인코딩(-5), q1);
  EXPECT_EQ(인코딩(150), q100);
  // Encoding again after other images gives the same bytes: nothing carries over.
  EXPECT_EQ(인코딩(50), q50);
}

TEST(Jpeg, PaddedRowsEncodeLikePackedRows) {
  const RGBA그림 덧댄 = 무늬그림(101, 37, 36);
  RGBA그림 빽빽한 = RGBA그림::새그림(101, 37);
  for (int y = 0; y < 37; ++y) {
    std::copy_n(덧댄.화소.begin() + y * 덧댄.보폭, 101 * 4, 빽빽한.화소.begin() + y * 빽빽한.보폭);
  }
  EXPECT_EQ(JPEG인코딩(덧댄, 75).first, JPEG인코딩(빽빽한, 75).first);
}

TEST(Jpeg, ReportsEncoderAndRecordErrors) {
  RGBA그림 짧은 = RGBA그림::새그림(64, 64);
  짧은.화소.resize(100);
  for (const RGBA그림& 그림 : {RGBA그림::새그림(0, 0), 짧은}) {
    auto [자료, 오] = JPEG인코딩(그림, 50);
    EXPECT_TRUE(오);
    EXPECT_FALSE(오.문().empty());
    EXPECT_TRUE(자료.empty());
  }
}

}  // namespace
}  // namespace kelvra

#include "capture/image.h"

#include <gtest/gtest.h>
#include <turbojpeg.h>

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
      // Boxes of 16 pixels (the largest on the SIMD path) and of 20.
      {640, 320, 160, 80, 255},
      {640, 320, 160, 80, -1},
      {645, 320, 160, 80, -1},
  };
  uint32_t 씨앗 = 10;
  for (const auto& c : 경우들) {
    SCOPED_TRACE(testing::Message()
                 << c.W << "x" << c.H << " -> " << c.w << "x" << c.h << " seed " << 씨앗);
    const RGBA그림 원본 = c.채움 < 0 ? 무작위그림(c.W, c.H, 씨앗, 8)
                                     : 한색그림(c.W, c.H, static_cast<uint8_t>(c.채움));
    const RGBA그림 참조 = 참조축소(원본, c.w, c.h);
    같은그림(축소크기(원본, c.w, c.h), 참조);
    // Into a reused image of another size, and into the source itself.
    RGBA그림 재사용 = RGBA그림::새그림(c.w + 3, 1);
    축소크기(원본, c.w, c.h, 재사용);
    같은그림(재사용, 참조);
    RGBA그림 제자리 = 원본;
    축소크기(제자리, c.w, c.h, 제자리);
    같은그림(제자리, 참조);
    ++씨앗;
  }
}

TEST(Downscale, MatchesDefinitionOnCorpusFrames) {
  for (const char* 장면 : {"typing", "s1280"}) {
    const RGBA그림 원본 = 시험::PNG읽기(시험::말뭉치장면(장면).at(0));
    RGBA그림 보관;
    const RGBA그림& 결과 = 축소(원본, 0.6, 보관);
    같은그림(결과, 참조축소(원본, 결과.가로(), 결과.세로()));
  }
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
    const RGBA그림 결과 = 축소크기(c.원본, c.w, c.h);
    ASSERT_EQ(결과.영역, (사각형{0, 0, c.기대w, c.기대h}));
    for (size_t i = 0; i < 결과.화소.size(); ++i) {
      EXPECT_EQ(결과.화소[i], i % 4 == 3 ? 255 : c.기대값) << i;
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

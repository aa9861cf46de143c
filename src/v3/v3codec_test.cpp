#include "v3/v3codec.h"

#include <gtest/gtest.h>

#include <random>
#include <string>
#include <vector>

namespace kelvra {
namespace {

바이트열 바이트(std::initializer_list<int> 값들) {
  바이트열 b;
  for (int v : 값들) b.push_back(static_cast<uint8_t>(v));
  return b;
}

바이트열 필드(int64_t v, int 표지 = 0) {
  바이트열 b;
  tv추가(b, v, 표지);
  return b;
}

TEST(TvField, EncodesKnownValuesByteExact) {
  struct 사례 {
    int64_t 값;
    바이트열 기대;
  };
  const std::vector<사례> 사례들 = {
      {0, 바이트({0x79})},
      {1, 바이트({0x7A})},
      {-1, 바이트({0x78})},
      {2, 바이트({0x7B})},
      {40, 바이트({0xA1})},
      {41, 바이트({0xA2, 0x7A})},
      {-41, 바이트({0xF2, 0x78})},
      {100, 바이트({0xDD, 0x7A})},
      {6560, 바이트({0xC9, 0xCA, 0x7A})},
      {TV최대, 바이트({0xF2, 0xF2, 0xF2, 0xF2, 0xA1})},
      {-TV최대, 바이트({0xA2, 0xA2, 0xA2, 0xA2, 0x51})},
  };
  for (const auto& c : 사례들) {
    SCOPED_TRACE(c.값);
    EXPECT_EQ(십육진(필드(c.값)), 십육진(c.기대));
    auto [값, 위치, 표지, 오] = TV디코드(c.기대, 0);
    EXPECT_FALSE(오) << 오.문();
    EXPECT_EQ(값, c.값);
    EXPECT_EQ(위치, c.기대.size());
    EXPECT_EQ(표지, 0);
  }
}

TEST(TvField, RoundTripsRandomValuesAndMarkers) {
  std::mt19937_64 난수(20261216);
  std::uniform_int_distribution<int64_t> 전역(-TV최대, TV최대);
  std::uniform_int_distribution<int64_t> 작은(-200, 200);
  바이트열 열;
  std::vector<std::pair<int64_t, int>> 기대;
  for (int i = 0; i < 5000; ++i) {
    const int64_t v = i % 2 ? 전역(난수) : 작은(난수);
    const int 표지 = i % 7 == 0 ? -1 : 0;
    tv추가(열, v, 표지);
    기대.emplace_back(v, 표지);
  }
  size_t 위치 = 0;
  for (const auto& [v, 표지] : 기대) {
    auto 결과 = TV디코드(열, 위치);
    ASSERT_FALSE(결과.오) << 결과.오.문();
    ASSERT_EQ(결과.값, v);
    ASSERT_EQ(결과.표지, 표지);
    ASSERT_GT(결과.위치 - 위치, 0u);
    ASSERT_LE(결과.위치 - 위치, 5u);
    위치 = 결과.위치;
  }
  EXPECT_EQ(위치, 열.size());
}

TEST(TvField, DecoderAcceptsLongerThanShortestForm) {
  // 1 with a trailing group of zero digits: CB (1, flag +1) then 79 (0, flag 0).
  auto [값, 위치, 표지, 오] = TV디코드(바이트({0xCB, 0x79}), 0);
  EXPECT_FALSE(오);
  EXPECT_EQ(값, 1);
  EXPECT_EQ(위치, 2u);
}

TEST(TvField, DecodeErrorsKeepStartPosition) {
  struct 사례 {
    바이트열 바이트;
    size_t 시작;
    std::string 문;
  };
  const std::vector<사례> 사례들 = {
      {바이트({0xF2, 0xF2, 0xF2, 0xF2, 0xF2}), 0, "트릿 필드 넘침"},
      {바이트({0xF2}), 0, "바이트가 모자랍니다"},
      {바이트({0x79}), 1, "바이트가 모자랍니다"},
      {바이트({0xF3}), 0, "구분자 U"},
      {바이트({0xF2, 0xF3}), 0, "구분자 U"},
      {바이트({0xF4}), 0, "예약 바이트 244~255"},
      {바이트({0x79, 0xF2, 0xFF}), 1, "예약 바이트 244~255"},
  };
  for (const auto& c : 사례들) {
    SCOPED_TRACE(십육진(c.바이트));
    auto [값, 위치, 표지, 오] = TV디코드(c.바이트, c.시작);
    EXPECT_EQ(오.문(), c.문);
    EXPECT_EQ(값, 0);
    EXPECT_EQ(위치, c.시작);
  }
}

TEST(TvFieldDeathTest, EncoderRefusesValuesOutsideRange) {
  GTEST_FLAG_SET(death_test_style, "threadsafe");
  EXPECT_DEATH(필드(TV최대 + 1), "v3 값 범위 초과");
  EXPECT_DEATH(필드(-TV최대 - 1), "v3 값 범위 초과");
}

TEST(TritDigits, HelpersAgreeWithTheByteFormula) {
  EXPECT_EQ(양나머지(-1), 2);
  EXPECT_EQ(양나머지(-3), 0);
  EXPECT_EQ(양나머지(7), 1);
  EXPECT_EQ(균형자리(2), -1);
  EXPECT_EQ(균형자리(-2), 1);
  EXPECT_EQ(균형자리(3), 0);
  for (int x = 0; x < 243; ++x) {
    const auto t = 바이트트릿(static_cast<uint8_t>(x));
    for (int d : t) ASSERT_TRUE(d >= -1 && d <= 1);
    ASSERT_EQ(트릿바이트(t), x);
  }
  EXPECT_EQ(트릿바이트({0, 0, 0, 0, 0}), 121);
}

TEST(TvColumn, EncodesRunsByteExact) {
  struct 사례 {
    std::vector<int64_t> 값들;
    바이트열 기대;
  };
  const std::vector<사례> 사례들 = {
      {{5, 5, 5, 5}, 바이트({0x7E, 0x2B})},
      {{7, 7, 1, 2, 2, 2}, 바이트({0x80, 0x80, 0x7A, 0x7B, 0x2A})},
      {{}, {}},
      {{-1, -1, -1}, 바이트({0x78, 0x2A})},
  };
  for (const auto& c : 사례들) {
    SCOPED_TRACE(십육진(c.기대));
    EXPECT_EQ(십육진(TV열인코드(c.값들)), 십육진(c.기대));
    auto [값들, 위치, 오] = TV열디코드(c.기대, 0, c.값들.size());
    EXPECT_FALSE(오) << 오.문();
    EXPECT_EQ(값들, c.값들);
    EXPECT_EQ(위치, c.기대.size());
  }
}

TEST(TvColumn, RoundTripsRandomRuns) {
  std::mt19937 난수(7);
  for (int 회 = 0; 회 < 200; ++회) {
    std::vector<int64_t> 값들;
    const int 길이 = static_cast<int>(난수() % 60);
    while (static_cast<int>(값들.size()) < 길이) {
      const int64_t v = static_cast<int64_t>(난수() % 5) - 2;
      값들.insert(값들.end(), 1 + 난수() % 6, v);
    }
    값들.resize(길이);
    const 바이트열 열 = TV열인코드(값들);
    auto [풀린, 위치, 오] = TV열디코드(열, 0, 값들.size());
    ASSERT_FALSE(오) << 오.문();
    ASSERT_EQ(풀린, 값들);
    ASSERT_EQ(위치, 열.size());
  }
}

TEST(TvColumn, RefusesMisplacedRunMarkers) {
  struct 사례 {
    바이트열 바이트;
    size_t n;
    std::string 문;
  };
  const std::vector<사례> 사례들 = {
      {바이트({0x2B, 0x79, 0x79, 0x79}), 4, "체이닝 표지 위치 오류"},  // marker first
      {바이트({0x7E, 0x29, 0x7E, 0x7E}), 4, "체이닝 표지 위치 오류"},  // marker 1
      {바이트({0x7E, 0x28, 0x7E, 0x7E}), 4, "체이닝 표지 위치 오류"},  // marker 0
      {바이트({0x7E, 0x2B}), 3, "체이닝 표지 위치 오류"},              // overruns the count
      {바이트({0x7E, 0x7E}), 3, "바이트가 모자랍니다"},
      {바이트({0x7E, 0xF3}), 2, "구분자 U"},
  };
  for (const auto& c : 사례들) {
    SCOPED_TRACE(십육진(c.바이트));
    auto [값들, 위치, 오] = TV열디코드(c.바이트, 0, c.n);
    EXPECT_EQ(오.문(), c.문);
    EXPECT_TRUE(값들.empty());
  }
  // A marker that fills the count exactly is fine.
  auto [값들, 위치, 오] = TV열디코드(바이트({0x7E, 0x2A}), 0, 3);
  EXPECT_FALSE(오);
  EXPECT_EQ(값들, (std::vector<int64_t>{5, 5, 5}));
}

TEST(TvColumn, CountZeroReadsNothing) {
  auto [값들, 위치, 오] = TV열디코드(바이트({0xF3}), 0, 0);
  EXPECT_FALSE(오);
  EXPECT_TRUE(값들.empty());
  EXPECT_EQ(위치, 0u);
}

TEST(TritWriter, BuildsFramedMessage) {
  트릿쓰기 쓰기(v3동기종류);
  쓰기.정수(41);
  const std::vector<int64_t> 열{5, 5, 5, 5};
  쓰기.열(열);
  쓰기.구분();
  쓰기.원시(바이트로("ab"));
  EXPECT_EQ(십육진(쓰기.바이트), "3309a27a7e2bf36162");

  auto [읽기, 오] = 평문읽기(쓰기.바이트, v3동기종류);
  ASSERT_FALSE(오);
  EXPECT_EQ(읽기.정수(), 41);
  EXPECT_EQ(읽기.열(4), 열);
  읽기.구분();
  EXPECT_EQ(문자열로(읽기.원시(2)), "ab");
  EXPECT_EQ(읽기.남은(), 0u);
  EXPECT_FALSE(읽기.끝검사());
}

TEST(TritReader, RefusesBadFrames) {
  struct 사례 {
    바이트열 바이트;
    const char* 이유;
  };
  const std::vector<사례> 사례들 = {
      {바이트({0x33, 0x09}), "prefix only"},
      {바이트({0x33}), "one byte"},
      {{}, "empty"},
      {바이트({0x34, 0x09, 0xF3}), "wrong generation"},
      {바이트({0x33, 0x08, 0xF3}), "wrong kind"},
  };
  for (const auto& c : 사례들) {
    SCOPED_TRACE(c.이유);
    auto [읽기, 오] = 평문읽기(c.바이트, v3동기종류);
    EXPECT_EQ(오.문(), "v3 형식 오류");
    EXPECT_EQ(읽기.정수(), 0);
    EXPECT_EQ(읽기.끝검사().문(), "v3 형식 오류");
  }
}

TEST(TritReader, EndCheckRefusesLeftoverBytes) {
  const 바이트열 메시지 = 바이트({0x33, 0x09, 0x7A, 0xF3, 0x00});
  auto [읽기, 오] = 평문읽기(메시지, v3동기종류);
  ASSERT_FALSE(오);
  EXPECT_EQ(읽기.정수(), 1);
  읽기.구분();
  EXPECT_FALSE(읽기.오());
  EXPECT_EQ(읽기.남은(), 1u);
  EXPECT_EQ(읽기.끝검사().문(), "v3 형식 오류");
}

TEST(TritReader, FirstErrorSticks) {
  // 0x28 is zero written as a run marker: not a plain integer.
  const 바이트열 메시지 = 바이트({0x28, 0x7A, 0x7E, 0x2B, 0xF3});
  트릿읽기 읽기(메시지);
  EXPECT_EQ(읽기.정수(), 0);
  EXPECT_EQ(읽기.오().문(), "체이닝 표지 위치 오류");
  EXPECT_EQ(읽기.위치(), 0u);
  EXPECT_EQ(읽기.정수(), 0);
  EXPECT_TRUE(읽기.열(4).empty());
  읽기.구분();
  EXPECT_TRUE(읽기.원시(1).empty());
  EXPECT_EQ(읽기.위치(), 0u);
  EXPECT_EQ(읽기.끝검사().문(), "체이닝 표지 위치 오류");
}

TEST(TritReader, SeparatorAndRawFieldErrors) {
  const 바이트열 영 = 바이트({0x79}), 셋 = 바이트({1, 2, 3});
  {
    트릿읽기 읽기(영);
    읽기.구분();
    EXPECT_EQ(읽기.오().문(), "v3 형식 오류");
  }
  {
    트릿읽기 읽기(바이트뷰{});
    읽기.구분();
    EXPECT_EQ(읽기.오().문(), "v3 형식 오류");
  }
  {
    트릿읽기 읽기(셋);
    const auto 칸 = 읽기.고정원시<4>();
    EXPECT_EQ(칸, (std::array<uint8_t, 4>{}));
    EXPECT_EQ(읽기.오().문(), "바이트가 모자랍니다");
  }
  {
    트릿읽기 읽기(셋);
    EXPECT_TRUE(읽기.원시(-1).empty());
    EXPECT_EQ(읽기.오().문(), "바이트가 모자랍니다");
  }
  {
    트릿읽기 읽기(셋);
    EXPECT_TRUE(읽기.열(-1).empty());
    EXPECT_EQ(읽기.오().문(), "v3 형식 오류");
  }
  {
    트릿읽기 읽기(셋);
    const auto 칸 = 읽기.고정원시<3>();
    EXPECT_EQ(칸, (std::array<uint8_t, 3>{1, 2, 3}));
    EXPECT_FALSE(읽기.끝검사());
  }
}

}  // namespace
}  // namespace kelvra

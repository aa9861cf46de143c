// The fault table on its own: which rules a request meets, how bodies change,
// and the bounds in count and time (an injected clock, no waiting).
#include "relayd/faults.h"

#include <gtest/gtest.h>

#include <string>

namespace kelvra {
namespace {

using std::chrono::milliseconds;

// The test moves this clock by hand. The returned function captures this, so the 시험시계 must outlive
// the table that uses it.
struct 시험시계 {
  고장표::시각 지금{};
  고장표::시계함수 함수() {
    return [this] { return 지금; };
  }
};

// 방법 and 경로 stay empty, so the rule matches any request of its stage.
고장규칙 본문규칙(고장단계 단계, 본문변경 변경, size_t 위치, int 횟수 = 1) {
  고장규칙 규칙;
  규칙.단계 = 단계;
  규칙.변경 = 변경;
  규칙.위치 = 위치;
  규칙.횟수 = 횟수;
  return 규칙;
}

TEST(FaultTable, RulesExpireAfterTheirTimeUsedUpOrNot) {
  시험시계 시계;
  고장표 표(시계.함수());
  표.추가({"GET", "/status", 503, milliseconds(0), 5, 고장단계::받기전, 본문변경::없음, 0,
           milliseconds(1000)});
  표.추가({"GET", "/frame", 502, milliseconds(0), 5});  // the default time
  EXPECT_EQ(표.맞추기("GET", "/api/room/x/status").상태, 503);
  // A rule expires once 만료 <= 지금, so exactly 1000 ms later it is gone.
  시계.지금 += milliseconds(1000);
  EXPECT_EQ(표.맞추기("GET", "/api/room/x/status").상태, 0) << "expired with 4 uses left";
  EXPECT_EQ(표.맞추기("GET", "/api/room/x/frame").상태, 502);
  // The /frame rule expires at 0 + 기본기간, and the clock is now past that.
  시계.지금 += 고장표::기본기간;
  EXPECT_EQ(표.맞추기("GET", "/api/room/x/frame").상태, 0);
  EXPECT_EQ(표.적용수(), 2) << "requests that met no live rule are not counted";

  // Times and delays beyond the bounds are clamped, not refused.
  고장규칙 긴 = {"", "", 504, milliseconds(99999999), 1};
  긴.기간 = milliseconds(99999999);
  표.추가(긴);
  EXPECT_EQ(표.맞추기("POST", "/x").지연, 고장표::최대지연);
  // The previous call used up the first copy. This copy, added at 61 s, lives for 최대기간 from then,
  // which the next step reaches exactly.
  표.추가(긴);
  시계.지금 += 고장표::최대기간;
  EXPECT_EQ(표.맞추기("POST", "/x").상태, 0);
}

TEST(FaultTable, BodyRulesChangeOnlyTheirStage) {
  struct 경우 {
    본문변경 변경;
    size_t 위치;
    std::string 결과;
    std::optional<size_t> 끊을곳;
  };
  // 뒤집기 at 1 complements 'b' (0x62) into 0x9d. At 3 it is past the end and changes nothing. 자르기 at
  // 9 keeps every byte, and 끊기 at 9 is clamped to the length 3.
  for (const 경우& c : {경우{본문변경::뒤집기, 1,
                             std::string("a\x9d"
                                         "c",
                                         3),
                             std::nullopt},
                        경우{본문변경::뒤집기, 3, "abc", std::nullopt},
                        경우{본문변경::자르기, 1, "a", std::nullopt},
                        경우{본문변경::자르기, 9, "abc", std::nullopt},
                        경우{본문변경::끊기, 2, "abc", 2}, 경우{본문변경::끊기, 9, "abc", 3}}) {
    SCOPED_TRACE(testing::Message() << static_cast<int>(c.변경) << " at " << c.위치);
    고장표 표;
    표.추가(본문규칙(고장단계::답본문, c.변경, c.위치));
    std::string 올림 = "abc";
    // Calls for another stage, including 맞추기, must leave the 답본문 rule unspent.
    EXPECT_FALSE(표.본문바꾸기(고장단계::올림본문, "GET", "/frame", 올림).걸림);
    EXPECT_EQ(표.맞추기("GET", "/frame").상태, 0);
    std::string 빈것;
    EXPECT_FALSE(표.본문바꾸기(고장단계::답본문, "GET", "/frame", 빈것).걸림)
        << "an empty body uses no rule";
    std::string 본문 = "abc";
    const 본문고장결과 결과 = 표.본문바꾸기(고장단계::답본문, "GET", "/frame", 본문);
    EXPECT_TRUE(결과.걸림);
    EXPECT_EQ(본문, c.결과);
    EXPECT_EQ(결과.끊을곳, c.끊을곳);
    std::string 다음 = "abc";
    EXPECT_FALSE(표.본문바꾸기(고장단계::답본문, "GET", "/frame", 다음).걸림) << "used once";
  }
}

}  // namespace
}  // namespace kelvra

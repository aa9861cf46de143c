#include "host/status.h"

#include <gtest/gtest.h>

namespace kelvra {
namespace {

TEST(HostState, NextStateTable) {
  struct 경우 {
    const char *현재, *사건, *기대;
  };
  const 경우 경우들[] = {
      {"대기", "열었다", "열림"},       {"열림", "열었다", "열림"},
      {"열림", "뷰어왔다", "뷰어접속"}, {"전송중", "뷰어왔다", "뷰어접속"},
      {"대기", "뷰어왔다", "대기"},     {"뷰어접속", "프레임갔다", "전송중"},
      {"열림", "프레임갔다", "열림"},   {"뷰어접속", "뷰어갔다", "열림"},
      {"전송중", "뷰어갔다", "열림"},   {"열림", "뷰어갔다", "열림"},
      {"대기", "닫힘", "종료"},         {"전송중", "닫힘", "종료"},
      {"종료", "열었다", "종료"},       {"열림", "모르는사건", "열림"},
  };
  for (const auto& c : 경우들) EXPECT_EQ(다음상태(c.현재, c.사건), c.기대) << c.현재 << c.사건;
}

TEST(HostState, StatusLineText) {
  EXPECT_EQ(상태줄문({"열림", "", 0, 6, 0, "", ""}),
            "[열림] 뷰어 대기 중 · 프레임 0 · 6fps · 0KB/s · 마지막 입력 -");
  EXPECT_EQ(상태줄문({"전송중", "철수", 12, 5, 120, "클릭 ×2", ""}),
            "[전송중] 뷰어 철수 · 프레임 12 · 5fps · 120KB/s · 마지막 입력 클릭 ×2");
  EXPECT_EQ(상태줄문({"전송중", "철수", 3, 6, 1, "", "직결 맥북"}),
            "[전송중] 뷰어 철수 · 프레임 3 · 6fps · 1KB/s · 마지막 입력 - · v3 직결 맥북");
}

TEST(HostState, InPlaceLineCutsAndPadsByCodePoints) {
  EXPECT_EQ(제자리줄("abc"), "\rabc" + std::string(97, ' '));
  std::string 가들;
  for (int i = 0; i < 120; ++i) 가들 += "가";
  std::string 기대 = "\r";
  for (int i = 0; i < 98; ++i) 기대 += "가";
  EXPECT_EQ(제자리줄(가들), 기대 + "  ");
  EXPECT_EQ(제자리줄(std::string(98, 'x')), "\r" + std::string(98, 'x') + "  ");
}

}  // namespace
}  // namespace kelvra

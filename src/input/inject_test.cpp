#include "input/inject.h"

#include <gtest/gtest.h>

#include <limits>

#include "input/ctrlc.h"
#include "input/test_events.h"

namespace kelvra {

void PrintTo(const 입력기록& r, std::ostream* os) {
  *os << "{type " << r.종류 << " dx " << r.DX << " dy " << r.DY << " data "
      << static_cast<int32_t>(r.MouseData) << " flags 0x" << std::hex << r.Flags << " vk 0x" << r.VK
      << " scan 0x" << r.Scan << "}";
}

namespace {

// Keeps every record; scan codes are the virtual key plus 0x100, so tests can
// see that wScan came from the sender's lookup.
class 기록보내개 : public 입력보내개 {
 public:
  explicit 기록보내개(std::vector<입력기록>& 기록들) : 기록들_(기록들) {}
  uint16_t 스캔코드(uint16_t 가상키) override { return 가상키 + 0x100; }
  void 보내기(const 입력기록& 기록) override { 기록들_.push_back(기록); }

 private:
  std::vector<입력기록>& 기록들_;
};

using 기록목록 = std::vector<입력기록>;

입력기록 이동(int32_t x, int32_t y) { return {0, x, y, 0, 0x8001, 0, 0}; }
입력기록 버튼(uint32_t 플래그) { return {0, 0, 0, 0, 플래그, 0, 0}; }
입력기록 휠(int32_t 양, uint32_t 플래그 = 0x0800) {
  return {0, 0, 0, static_cast<uint32_t>(양), 플래그, 0, 0};
}
입력기록 키(uint16_t vk, uint32_t 플래그) {
  return {1, 0, 0, 0, 플래그, vk, static_cast<uint16_t>(vk + 0x100)};
}

using 시험::사건;
using 시험::키사건;
using 시험::휠사건;

class Injection : public ::testing::Test {
 protected:
  // Plays one event on the fixture's injector and returns what it sent.
  기록목록 보내기(const 이벤트& e, std::string* 글 = nullptr) {
    기록들_.clear();
    std::string 설명 = 주입기_.주입(e);
    if (글) *글 = std::move(설명);
    return 기록들_;
  }

  기록목록 기록들_;
  기록보내개 보내개_{기록들_};
  주입기 주입기_{보내개_};
};

TEST(Absolute, FractionsBecomeScreenCoordinates) {
  const std::pair<double, int32_t> 경우들[] = {
      {0.5, 32768},     {0.25, 16384},
      {0.75, 49151},    {0, 0},
      {1, 65535},       {-0.2, 0},
      {1.7, 65535},     {1e300, 65535},
      {-1e300, 0},      {std::numeric_limits<double>::quiet_NaN(), 0},
      {1.0 / 65535, 1}, {0.4999 / 65535, 0},
  };
  for (const auto& [비율, 값] : 경우들) EXPECT_EQ(절대(비율), 값) << 비율;
}

TEST_F(Injection, PointerEventsMoveThenPressWithoutCoordinates) {
  std::string 글;
  EXPECT_EQ(보내기(사건("move", 0.5, 0.5), &글), 기록목록{이동(32768, 32768)});
  EXPECT_EQ(글, "move 0.50,0.50");
  EXPECT_EQ(보내기(사건("move", -0.2, 1.7), &글), 기록목록{이동(0, 65535)});
  EXPECT_EQ(글, "move -0.20,1.70");  // shown as received

  const std::pair<const char*, uint32_t> 버튼들[] = {
      {"ldown", 0x0002}, {"lup", 0x0004}, {"rdown", 0x0008}, {"rup", 0x0010}};
  for (const auto& [T, 플래그] : 버튼들) {
    EXPECT_EQ(보내기(사건(T, 0.25, 0.75), &글), (기록목록{이동(16384, 49151), 버튼(플래그)})) << T;
    EXPECT_EQ(글, std::string(T) + " 0.25,0.75");
  }
}

TEST_F(Injection, WheelKeepsFractionsForTheNextScroll) {
  std::string 글;
  EXPECT_EQ(보내기(휠사건(0, -40), &글), 기록목록{휠(-120)});  // one notch toward the user
  EXPECT_EQ(글, "scroll 0,-40");
  EXPECT_EQ(보내기(휠사건(0, 0.2), &글), 기록목록{});
  EXPECT_EQ(글, "scroll 0,0");
  EXPECT_EQ(보내기(휠사건(0, 0.2)), 기록목록{휠(1)});  // 1.2: one unit, about 0.2 kept
  EXPECT_EQ(보내기(휠사건(0, 0.2)), 기록목록{});       // 0.8
  EXPECT_EQ(보내기(휠사건(0, 0.1)), 기록목록{휠(1)});  // 1.1
  EXPECT_EQ(보내기(휠사건(-0.5, 2.5)), (기록목록{휠(7), 휠(-1, 0x1000)}));  // vertical first
  EXPECT_EQ(보내기(휠사건(0.5, 0)), (기록목록{휠(1, 0x1000)}));             // -0.5 kept + 1.5
}

TEST_F(Injection, WheelAmountBeyondOneInputIsNotCarriedOver) {
  EXPECT_EQ(보내기(휠사건(0, 1e12)), 기록목록{휠(std::numeric_limits<int32_t>::max())});
  EXPECT_EQ(보내기(휠사건(0, 0.2)), 기록목록{});
  EXPECT_EQ(보내기(휠사건(-1e300, 0)), 기록목록{휠(-std::numeric_limits<int32_t>::max(), 0x1000)});
  EXPECT_EQ(보내기(휠사건(0.1, 0)), 기록목록{});
}

TEST_F(Injection, KeysFollowThePlan) {
  std::string 글;
  EXPECT_EQ(보내기(키사건("kdown", 8, 0x100000), &글), (기록목록{키(0x11, 0), 키('C', 0)}));
  EXPECT_EQ(글, "kdown k=8");
  EXPECT_EQ(보내기(키사건("kup", 8), &글), (기록목록{키('C', 2), 키(0x11, 2)}));
  EXPECT_EQ(글, "kup k=8");
  EXPECT_EQ(보내기(키사건("kdown", 123)), 기록목록{키(0x25, 1)});
  EXPECT_EQ(보내기(키사건("kup", 123)), 기록목록{키(0x25, 3)});

  EXPECT_EQ(보내기(키사건("kdown", 54, 0x100000), &글), 기록목록{});
  EXPECT_EQ(글, "kdown k=54");
  EXPECT_EQ(보내기(키사건("kup", -5), &글), 기록목록{});
  EXPECT_EQ(글, "kup k=-5");
}

TEST_F(Injection, OtherWordsSendNothingAndEchoThemselves) {
  for (const char* T : {"display", "", "jump", "Move"}) {
    std::string 글;
    EXPECT_EQ(보내기(키사건(T, 8, 0x100000), &글), 기록목록{}) << T;
    EXPECT_EQ(글, T);
  }
}

TEST_F(Injection, CleanUpReleasesHeldModifiersAndKeysOnce) {
  보내기(키사건("kdown", 0, 0x20000 | 0x80000));
  기록들_.clear();
  주입기_.정리();
  EXPECT_EQ(기록들_, (기록목록{키(0x10, 2), 키(0x12, 2), 키('A', 2)}));
  기록들_.clear();
  주입기_.정리();
  EXPECT_EQ(기록들_, 기록목록{});
}

TEST_F(Injection, CleanUpAlsoReleasesKeysLeftDown) {
  보내기(키사건("kdown", 55));  // Command on its own: Ctrl
  보내기(키사건("kdown", 61));  // right Option: right Alt, extended
  보내기(키사건("kdown", 56));
  보내기(키사건("kup", 56));
  보내기(키사건("kdown", 0, 0x20000));
  기록들_.clear();
  주입기_.정리();
  EXPECT_EQ(기록들_, (기록목록{키(0x10, 2), 키('A', 2), 키(0xA5, 3), 키(0x11, 2)}));
  기록들_.clear();
  주입기_.정리();
  EXPECT_EQ(기록들_, 기록목록{});

  // Keys the plan released already are not released again.
  보내기(키사건("kdown", 59));
  보내기(키사건("kdown", 0, 0x40000));  // the flag list takes Ctrl over
  보내기(키사건("kup", 0));
  기록들_.clear();
  주입기_.정리();
  EXPECT_EQ(기록들_, 기록목록{});
}

TEST(ProcessInjector, UsesTheInstalledSender) {
  기록목록 기록들;
  auto 이전 = 입력보내개바꾸기(std::make_unique<기록보내개>(기록들));
  EXPECT_EQ(입력주입(키사건("kdown", 0, 0x20000)), "kdown k=0");
  입력정리();
  입력보내개바꾸기(std::move(이전));
  EXPECT_EQ(기록들, (기록목록{키(0x10, 0), 키('A', 0), 키(0x10, 2), 키('A', 2)}));
}

TEST(RemoteCtrlC, ControlCStampsForTwoSeconds) {
  using namespace std::chrono_literals;
  const auto t0 = std::chrono::steady_clock::time_point(1000s);
  const struct {
    이벤트 e;
    bool 찍음;
  } 경우들[] = {
      {키사건("kdown", 8, 0x100000), true},           {키사건("kup", 8, 0x40000), true},
      {키사건("kdown", 8, 0x140000 | 0x20000), true}, {키사건("kdown", 8, 0x20000), false},
      {키사건("kdown", 8, 0x80000), false},           {키사건("kdown", 8), false},
      {키사건("kdown", 9, 0x100000), false},          {키사건("move", 8, 0x100000), false},
      {키사건("display", 8, 0x100000), false},
  };
  for (const auto& c : 경우들) {
    원격CtrlC시각 = 0;
    원격CtrlC기록(c.e, t0);
    EXPECT_EQ(원격CtrlC직후(t0), c.찍음) << c.e.T << " " << c.e.K << " " << c.e.F;
  }

  원격CtrlC시각 = 0;
  EXPECT_FALSE(원격CtrlC직후(t0));
  원격CtrlC기록(키사건("kdown", 8, 0x100000), t0);
  EXPECT_TRUE(원격CtrlC직후(t0 + 1999ms));
  EXPECT_FALSE(원격CtrlC직후(t0 + 2s));
  원격CtrlC기록(키사건("kup", 8, 0x100000), t0 + 1500ms);  // the release refreshes it
  EXPECT_TRUE(원격CtrlC직후(t0 + 3s));
  EXPECT_FALSE(원격CtrlC직후(t0 + 3500ms));
  원격CtrlC시각 = 0;
}

}  // namespace
}  // namespace kelvra

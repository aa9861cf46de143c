// The v3 path end to end: our relay service on loopback, the host and the
// scripted viewer as processes (or the viewer in this process where the test
// must reach into its run), on the relay, on a forward and on a reverse direct
// connection.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <thread>

#include "common/config.h"
#include "relayd/server.h"
#include "support/v3run.h"
#include "testtools/runners.h"
#include "testtools/v3view.h"

// Last: Xlib's macros (None, Bool, Status) break the headers above.
#include <X11/Xlib.h>

namespace kelvra {
namespace {

namespace fs = std::filesystem;
using namespace std::chrono_literals;

using 시험::V3Run;
using 시험::줄들;

struct 경로경우 {
  std::string 경로;  // the -path option
  std::string 표지;  // the path label of the result
  std::string 전환;  // the host's line for the direct switch, empty on the relay
};
// Test logs name the case by its path, not by the bytes of the record.
void PrintTo(const 경로경우& c, std::ostream* os) { *os << c.경로; }

class V3Paths : public V3Run, public ::testing::WithParamInterface<경로경우> {};

// Screens arrive as key frames and deltas, fingerprints and chain heads match,
// every command is confirmed, and both ledgers hold the same rows.
TEST_P(V3Paths, RunEndsInSuccessWithMatchingLedgers) {
  const 경로경우& c = GetParam();
  auto 호스트 = 호스트시작({});
  const auto r = 뷰어(c.경로, 1, {"-cmds", "6", "-keyreq", "2", "-frames", "8"});
  ASSERT_EQ(r.상태, 0) << r.표준출력 << r.표준오류 << 호스트->표준출력();

  const size_t 시작 = r.표준출력.find("v3 결과 · 경로 ");
  ASSERT_NE(시작, std::string::npos) << r.표준출력;
  const std::string 결과 = r.표준출력.substr(시작, r.표준출력.find('\n', 시작) - 시작);
  // The number right after the first 앞 in the result line, -1 without one.
  const auto 수 = [&](const std::string& 앞) {
    const size_t i = 결과.find(앞);
    return i == std::string::npos ? -1 : std::atoi(결과.c_str() + i + 앞.size());
  };
  EXPECT_EQ(결과.find("v3 결과 · 경로 " + c.표지 + " · "), 0u) << 결과;
  EXPECT_GT(수(" · 프레임 "), 수("(키 ")) << "deltas besides key frames: " << 결과;
  EXPECT_GE(수("(키 "), 1) << 결과;
  EXPECT_NE(결과.find(" · 명령 6/6 확인 · "), std::string::npos) << 결과;
  EXPECT_NE(결과.find(" · 개봉실패 0 · "), std::string::npos) << 결과;
  EXPECT_GE(수(" · 지문 "), 1) << 결과;
  EXPECT_NE(결과.find("검사 0불일치(건너뜀"), std::string::npos) << 결과;
  EXPECT_GE(수(" · 사슬 "), 1) << 결과;
  EXPECT_NE(결과.find("검사 0불일치 · 키프레임"), std::string::npos) << 결과;
  EXPECT_TRUE(fs::exists(폴더.경로() / "out" / "v3-최종.png"));

  const auto 보고 = 줄들(시험::파일내용(보고경로()));
  ASSERT_EQ(보고.size(), 2u);
  EXPECT_EQ(보고[0],
            "시각|경로|장면|프레임|보낸B|받은B|B/s|지시확인p50ms|지시확인p95ms|개봉실패|"
            "지문불일치|사슬불일치|층위");
  EXPECT_NE(보고[1].find("|" + c.표지 + "|qa-view-" + c.경로 + "|"), std::string::npos) << 보고[1];

  if (!c.전환.empty()) {
    EXPECT_FALSE(호스트->줄기다리기(c.전환, 5).empty());
  }
  호스트->신호보내기(SIGINT);
  EXPECT_EQ(호스트->끝기다리기(20), 0) << 호스트->표준오류();

  const auto 비교 = 장부비교(1);
  EXPECT_EQ(비교.상태, 0) << 비교.표준출력 << 비교.표준오류;
}

INSTANTIATE_TEST_SUITE_P(EveryPath, V3Paths,
                         ::testing::Values(경로경우{"relay", "릴레이", ""},
                                           경로경우{"direct", "직결", "[v3] 직결 전환 (정방향)"},
                                           경로경우{"reverse", "역방향",
                                                    "[v3] 직결 전환 (역방향)"}),
                         [](const auto& info) { return info.param.경로; });

// One host process, captured from a real X display: two viewers one after the
// other both succeed, and each one's pointer commands reach the X server.
TEST_F(V3Run, TwoViewersInTurnMoveThePointerOnTheXServer) {
  시험::가상화면 화면(640, 480);
  if (!화면.시작됨()) GTEST_SKIP() << "Xvfb is not available";
  auto 호스트 = 호스트시작({}, true);
  Display* 연결 = XOpenDisplay(화면.표시().c_str());
  ASSERT_NE(연결, nullptr);
  const auto 포인터 = [&] {
    Window 뿌리, 자식;
    int x = -1, y = -1, wx, wy;
    unsigned 단추;
    XQueryPointer(연결, DefaultRootWindow(연결), &뿌리, &자식, &x, &y, &wx, &wy, &단추);
    return std::pair{x, y};
  };

  for (const auto& [회차, 경로] : {std::pair{1, "relay"}, std::pair{2, "direct"}}) {
    XWarpPointer(연결, 0, DefaultRootWindow(연결), 0, 0, 0, 0, 5, 5);
    XSync(연결, False);
    // The first test command moves the viewer's pointer from the top-left
    // corner by half the screen each way.
    const auto r = 뷰어(경로, 회차, {"-cmds", "1", "-keyreq", "0", "-frames", "1"});
    ASSERT_EQ(r.상태, 0) << 경로 << "\n" << r.표준출력 << r.표준오류 << 호스트->표준출력();
    EXPECT_NE(r.표준출력.find("명령 1/1 확인"), std::string::npos) << r.표준출력;
    const auto [x, y] = 포인터();
    EXPECT_NEAR(x, 320, 2) << 경로;
    EXPECT_NEAR(y, 240, 2) << 경로;
  }
  XCloseDisplay(연결);
  EXPECT_EQ(줄들(시험::파일내용(보고경로())).size(), 3u);
  호스트->신호보내기(SIGINT);
  EXPECT_EQ(호스트->끝기다리기(20), 0) << 호스트->표준오류();
}

// The viewer in this process, so that its test hook can cut the direct
// connection once every command is confirmed: the key-frame requests and
// screens after it still arrive, and the run succeeds.
TEST_F(V3Run, RunCarriesOnOverTheRelayWhenTheDirectConnectionDies) {
  auto 호스트 = 호스트시작({});
  설정 cfg = 뷰어설정("direct", 1);
  cfg.Cmds = 3;
  cfg.KeyReq = 2;
  cfg.Frames = 6;
  bool 끊음 = false;
  cfg.Hook = [&](v3뷰어& v) {
    직결포인터 연결;
    {
      std::lock_guard 잠금(v.mu);
      연결 = v.직결;
    }
    if (연결) {
      v.직결끊김(연결, "시험");
      끊음 = true;
    }
  };
  const 오류 오 = 뷰어실행(cfg);
  EXPECT_FALSE(오) << 오.문();
  EXPECT_TRUE(끊음) << "the direct connection was up when the hook ran";
  EXPECT_FALSE(호스트->줄기다리기("[v3] 직결 끊김", 10).empty()) << 호스트->표준출력();
  const auto 보고 = 줄들(시험::파일내용(보고경로()));
  ASSERT_EQ(보고.size(), 2u);
  EXPECT_NE(보고[1].find("|0|0|0|옴"), std::string::npos) << 보고[1];
  호스트->신호보내기(SIGINT);
  EXPECT_EQ(호스트->끝기다리기(20), 0) << 호스트->표준오류();
}

// A host that speaks only the legacy protocol: the viewer gives up waiting
// for an advertisement after 3 s and runs the legacy viewer, which succeeds.
TEST_F(V3Run, LegacyHostMakesTheViewerFallBack) {
  auto 호스트 = 호스트시작({"-legacy"});
  const auto r = 뷰어("auto", 1, {"-frames", "2"});
  ASSERT_EQ(r.상태, 0) << r.표준출력 << r.표준오류;
  EXPECT_NE(r.표준출력.find("[v3] 3초 안에 광고 없음 — v1 레거시로 전환"), std::string::npos);
  EXPECT_NE(r.표준출력.find("v3 결과 · 경로 레거시 · "), std::string::npos);
  EXPECT_TRUE(fs::exists(폴더.경로() / "out" / "frame-1.jpg"));
  EXPECT_FALSE(fs::exists(보고경로())) << "the fall-back writes no report row";
}

// Screen bodies altered on the relay fail the run as damage. Every screen
// after the lock is altered: the relay keeps only the latest screen, so a
// single altered one may be replaced before the viewer fetches it.
TEST_F(V3Run, AlteredScreenOnTheRelayFailsTheRunAsDamage) {
  auto 호스트 = 호스트시작({});
  std::thread 고장([&] {
    // Once the viewer is locked the host sends v3 screens only.
    if (호스트->줄기다리기("[v3] 뷰어 에포크 잠금", 30).empty()) return;
    삽입고장 한바이트;
    한바이트.위치 = 20;
    한바이트.횟수 = 100000;
    relay->서버()->방들().삽입걸기(한바이트);
  });
  const auto r = 뷰어("relay", 1, {"-cmds", "0", "-frames", "1000", "-hold", "6"});
  고장.join();
  EXPECT_EQ(r.상태, 1) << r.표준출력;
  EXPECT_NE(r.표준오류.find("오류: 손상 감지: 개봉실패 "), std::string::npos) << r.표준오류;
  EXPECT_NE(r.표준오류.find(" 지문불일치 0 사슬불일치 0"), std::string::npos) << r.표준오류;
}

}  // namespace
}  // namespace kelvra

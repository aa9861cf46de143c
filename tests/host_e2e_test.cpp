// The host as a process against our relay service on loopback, with the test
// in the viewer's seat through the relay client.
#include <gtest/gtest.h>
#include <signal.h>
#include <turbojpeg.h>

#include <algorithm>
#include <fstream>
#include <iterator>
#include <sstream>

#include "relay/relay.h"
#include "relayd/server.h"
#include "support/reviewer.h"
#include "support/testsupport.h"

// Last: Xlib's macros (None, Bool, Status) break the headers above.
#include <X11/Xlib.h>
#include <X11/keysym.h>

namespace kelvra {
namespace {

namespace fs = std::filesystem;
using namespace std::chrono_literals;

// Written with a hyphen; both the host's -code and the viewer's room lookup use this form.
constexpr char 코드[] = "ABCDE-FGHIJ";

class HostProcess : public ::testing::Test {
 protected:
  // A relay on loopback holding the reviewer account from reviewer.h, so 뷰어() can log in.
  void SetUp() override {
    서버설정 s;
    s.방.심사자들 = {{시험::심사자아이디, 시험::심사자비밀번호}};
    s.시험고장 = true;
    relay_ = std::make_unique<실행중릴레이>(s);
    // An ASSERT in SetUp stops the test before its body, showing why the relay did not start.
    ASSERT_NE(relay_->서버(), nullptr) << relay_->시작오류().문();
  }

  // The host with the given options after -origin. Without 화면있음 it has no
  // display, so it runs on the test image and injected input goes nowhere.
  std::unique_ptr<시험::배경프로세스> 호스트시작(std::vector<std::string> 인자,
                                                 bool 화면있음 = false) {
    // -log points into this test's temporary folder, so 기록행들 reads this run's log and no other.
    인자.insert(인자.begin(), {시험::빌드경로("src/entry/kelvra-remote-host").string(), "-origin",
                               relay_->origin(), "-log", 기록경로().string()});
    std::vector<std::string> 환경;
    // An empty DISPLAY value leaves the host with no display to open.
    if (!화면있음) 환경.push_back("DISPLAY=");
    return std::make_unique<시험::배경프로세스>(인자, 환경);
  }

  std::shared_ptr<릴레이> 뷰어() { return 시험::입장한뷰어(relay_->origin(), 코드); }

  fs::path 기록경로() const { return 폴더_.경로() / "기록" / "접속기록.psv"; }

  // Each line of the '|'-separated log becomes a row of fields; a missing file gives no rows.
  std::vector<std::vector<std::string>> 기록행들() const {
    std::ifstream f(기록경로());
    std::vector<std::vector<std::string>> 행들;
    for (std::string 줄; std::getline(f, 줄);) {
      std::vector<std::string> 칸들;
      // The extra '|' keeps a trailing empty field. For example, "a|" becomes "a||", which splits
      // into "a" and "". Without the extra '|', getline stops after "a".
      std::stringstream s(줄 + "|");
      for (std::string 칸; std::getline(s, 칸, '|');) 칸들.push_back(칸);
      행들.push_back(칸들);
    }
    return 행들;
  }

  std::unique_ptr<실행중릴레이> relay_;
  시험::임시폴더 폴더_;
};

// The search resumes one character past each hit, so overlapping matches count: "aa" occurs 3
// times in "aaaa".
size_t 세기(const std::string& 글, const std::string& 조각) {
  size_t n = 0;
  for (size_t i = 글.find(조각); i != std::string::npos; i = 글.find(조각, i + 1)) ++n;
  return n;
}

TEST_F(HostProcess, ServesFramesTakesInputAndClosesTheRoom) {
  // The run ends by itself: later, 끝기다리기 expects exit 0 with no signal sent.
  auto 호스트 = 호스트시작(
      {"-test-image", "-legacy", "-code", 코드, "-hold", "8", "-fps", "12", "-scale", "0.5"});
  // The log-path line is printed before the code box, so the box is already in the output when the
  // lines below are checked.
  ASSERT_FALSE(호스트->줄기다리기("접속 기록: ").empty()) << 호스트->표준오류();
  for (const char* 줄 :
       {"  ┌───────────────────────────────┐\n  │          접 속  코 드          │\n"
        "  │                               │\n  │          ABCDE-FGHIJ          │\n",
        "  그만두려면 Ctrl+C (방이 바로 지워집니다)\n\n이 PC: "}) {
    EXPECT_NE(호스트->표준출력().find(줄), std::string::npos) << 줄;
  }

  auto v = 뷰어();
  받은몸 프레임;
  // Up to 100 tries 50 ms apart (about 5 s) until the relay holds a first frame.
  for (int i = 0; i < 100 && 프레임.몸.empty(); ++i) {
    프레임 = v->프레임원본받기(0);
    if (프레임.몸.empty()) std::this_thread::sleep_for(50ms);
  }
  ASSERT_FALSE(프레임.몸.empty());
  // The frame body is sealed with the room's key; opening it with the viewer's key must give a
  // JPEG.
  auto [jpeg, 개봉오] = 개봉(프레임.몸, v->암호키());
  ASSERT_FALSE(개봉오) << 개봉오.문();
  tjhandle tj = tjInitDecompress();
  int 가로 = 0, 세로 = 0, 표본 = 0, 색 = 0;
  ASSERT_EQ(tjDecompressHeader3(tj, jpeg.data(), jpeg.size(), &가로, &세로, &표본, &색), 0);
  tjDestroy(tj);
  // Only the JPEG header is decoded, which is enough to check the size produced under -scale 0.5.
  EXPECT_EQ(가로, 640);
  EXPECT_EQ(세로, 400);
  EXPECT_FALSE(호스트->줄기다리기("뷰어 접속: reviewer").empty());

  // Twenty batches under another room's key, then a good one: the bad ones
  // are reported on the 1st and the 20th failure and the cursor moves past them.
  const 방키 남의키 = 키("ZZZZZ-ZZZZZ");
  // The relay accepts these batches (200) even though the host cannot open them under its own key.
  for (int i = 0; i < 20; ++i) {
    auto [봉, 오] = 봉인(바이트로(R"([{"t":"move","x":0.1,"y":0.1}])"), 남의키);
    auto [답, 요청오] = v->요청("POST", "/api/room/" + v->방id() + "/input", 봉, false, true, true);
    ASSERT_EQ(답.상태, 200) << 요청오.문();
  }
  // Two events in one batch, which the host's last-input label must count as ×2.
  ASSERT_EQ(v->입력올리기(바이트로(R"([{"t":"move","x":0.5,"y":0.5},{"t":"display"}])")).first.상태,
            200);

  EXPECT_EQ(호스트->끝기다리기(20), 0) << 호스트->표준오류();
  const std::string& 출력 = 호스트->표준출력();
  EXPECT_EQ(세기(출력, "입력 개봉 실패 (건너뜀): "), 2u) << 출력;
  EXPECT_EQ(세기(출력, "\r"), 0u) << "no carriage returns when the output is not a terminal";
  EXPECT_NE(출력.find("[전송중] 뷰어 reviewer · 프레임 "), std::string::npos) << 출력;
  EXPECT_NE(출력.find(" ×2\n"), std::string::npos) << "the last input label counts every event";
  EXPECT_NE(출력.find("방을 닫았습니다 (200)\n끝 · 보낸 프레임 "), std::string::npos) << 출력;
  EXPECT_NE(출력.find(" · 티어 local\n"), std::string::npos);
  // Once the host has closed its room, the relay answers 404 for its status.
  EXPECT_EQ(v->상태().first.상태, 404) << "the room is closed";

  const auto 행들 = 기록행들();
  // A header row followed by the 시작, 입장 and 끝 events. Each event row has 14 fields, and field 4
  // holds the first 12 characters of the room id.
  ASSERT_EQ(행들.size(), 4u);
  EXPECT_EQ(행들[0][0], "시각");
  std::vector<std::string> 사건들;
  for (size_t i = 1; i < 행들.size(); ++i) {
    ASSERT_EQ(행들[i].size(), 14u);
    사건들.push_back(행들[i][1]);
    EXPECT_EQ(행들[i][3], "릴레이");
    EXPECT_EQ(행들[i][4], v->방id().substr(0, 12));
    EXPECT_EQ(행들[i][11], "0");
  }
  EXPECT_EQ(사건들, (std::vector<std::string>{"시작", "입장", "끝"}));
  EXPECT_EQ(행들[2][8], 시험::심사자아이디);
  EXPECT_EQ(행들[3][13], "티어 local");
}

// Keys the X server holds down right now, by keycode.
std::vector<int> 눌린키들(Display* 연결) {
  // XQueryKeymap fills 32 bytes, one bit per keycode for 256 keycodes.
  char 지도[32] = {};
  XQueryKeymap(연결, 지도);
  std::vector<int> 키들;
  for (int i = 0; i < 256; ++i) {
    // Keycode i is bit i%8 of byte i/8; for example, keycode 50 is bit 2 of byte 6.
    if (지도[i / 8] & (1 << (i % 8))) 키들.push_back(i);
  }
  return 키들;
}

TEST_F(HostProcess, CapturesTheDisplayAndReleasesKeysWhenTheViewerLeaves) {
  // Where Xvfb cannot start, the test is skipped rather than failed.
  시험::가상화면 화면(640, 480);
  if (!화면.시작됨()) GTEST_SKIP() << "Xvfb could not start";
  Display* 연결 = XOpenDisplay(화면.표시().c_str());
  ASSERT_NE(연결, nullptr);
  // With 화면있음, DISPLAY is left as 가상화면 set it, so the host captures the Xvfb screen.
  auto 호스트 = 호스트시작({"-legacy", "-code", 코드, "-hold", "30"}, true);
  EXPECT_EQ(호스트->줄기다리기("캡처 방식: "), "캡처 방식: XShm 640x480")
      << 호스트->표준출력() << 호스트->표준오류();
  auto v = 뷰어();
  ASSERT_FALSE(호스트->줄기다리기("뷰어 접속: reviewer").empty());

  // A pressed with Shift through its flags, and never released.
  ASSERT_EQ(v->입력올리기(바이트로(R"([{"t":"kdown","k":0,"f":131072}])")).first.상태, 200);
  const int Shift키 = XKeysymToKeycode(연결, XK_Shift_L);
  std::vector<int> 눌림;
  // Polls up to about 5 s until two keys are down: the injected key and Shift.
  for (int i = 0; i < 100 && 눌림.size() < 2; ++i) {
    std::this_thread::sleep_for(50ms);
    눌림 = 눌린키들(연결);
  }
  // Exactly two keys must be down; only Shift's keycode is looked up, since the other key's code
  // depends on the server's keymap.
  ASSERT_EQ(눌림.size(), 2u);
  EXPECT_NE(std::find(눌림.begin(), 눌림.end(), Shift키), 눌림.end());

  // Removing the viewer at the relay must make the host release every key still held down, with no
  // kdown ever matched by a key-up.
  ASSERT_TRUE(relay_->서버()->방들().뷰어내보내기(v->방id()));
  for (int i = 0; i < 100 && !눌림.empty(); ++i) {
    std::this_thread::sleep_for(50ms);
    눌림 = 눌린키들(연결);
  }
  EXPECT_TRUE(눌림.empty()) << "keys still down after the viewer left";
  // SIGINT ends a -hold 30 run early; it still exits 0 and closes the room.
  호스트->신호보내기(SIGINT);
  EXPECT_EQ(호스트->끝기다리기(20), 0);
  EXPECT_NE(호스트->표준출력().find("방을 닫았습니다 (200)"), std::string::npos);
  const auto 행들 = 기록행들();
  // The fourth row (index 3) comes after 시작 and 입장 and must be the viewer leaving.
  ASSERT_GE(행들.size(), 4u);
  EXPECT_EQ(행들[3][1], "퇴장");
  EXPECT_EQ(행들[3][8], 시험::심사자아이디);
  XCloseDisplay(연결);
}

TEST_F(HostProcess, LegacyViewerSavesItsFrames) {
  auto 호스트 = 호스트시작({"-test-image", "-legacy", "-code", 코드, "-hold", "30"});
  ASSERT_FALSE(호스트->줄기다리기("접속 기록: ").empty());
  const fs::path 저장 = 폴더_.경로() / "frames";
  // The same binary in view mode, with the reviewer's credentials taken from its environment. It
  // saves two frames in 저장 and exits.
  시험::배경프로세스 뷰어(
      {시험::빌드경로("src/entry/kelvra-remote-host").string(), "-mode", "view", "-legacy",
       "-origin", relay_->origin(), "-code", "abcde-fghij", "-out", 저장.string(), "-frames", "2"},
      {"KELVRA_REVIEW_ID=reviewer", "KELVRA_REVIEW_PW=secret"});
  ASSERT_EQ(뷰어.끝기다리기(60), 0) << 뷰어.표준출력() << 뷰어.표준오류();
  EXPECT_NE(뷰어.표준출력().find("프레임 수신 2 · 손상 0\n입력 올리기 200 "), std::string::npos)
      << 뷰어.표준출력();
  for (const char* 이름 : {"frame-1.jpg", "frame-2.jpg"}) {
    std::ifstream f(저장 / 이름, std::ios::binary);
    const 바이트열 jpeg((std::istreambuf_iterator<char>(f)), std::istreambuf_iterator<char>());
    tjhandle tj = tjInitDecompress();
    int 가로 = 0, 세로 = 0, 표본 = 0, 색 = 0;
    EXPECT_EQ(tjDecompressHeader3(tj, jpeg.data(), jpeg.size(), &가로, &세로, &표본, &색), 0);
    tjDestroy(tj);
    // Without -scale, the saved frames have this size.
    EXPECT_EQ(가로, 768) << 이름;
    EXPECT_EQ(세로, 480) << 이름;
  }
  // The viewer's pointer move reaches the host's input loop.
  EXPECT_FALSE(호스트->줄기다리기("마지막 입력 move 0.50,0.50 ×1").empty()) << 호스트->표준출력();
  호스트->신호보내기(SIGINT);
  EXPECT_EQ(호스트->끝기다리기(20), 0);
}

TEST_F(HostProcess, FrameLimitEndsTheRun) {
  // Without -code the host makes its own code, and -frames 3 ends the run after three frames, as
  // the closing summary shows.
  auto 호스트 = 호스트시작({"-test-image", "-legacy", "-frames", "3", "-fps", "12"});
  EXPECT_EQ(호스트->끝기다리기(20), 0) << 호스트->표준오류();
  EXPECT_NE(호스트->표준출력().find("방을 닫았습니다 (200)\n끝 · 보낸 프레임 3 · 티어 local\n"),
            std::string::npos)
      << 호스트->표준출력();
}

TEST_F(HostProcess, RoomDeletedAtTheRelayEndsTheRunWithoutClosing) {
  auto 호스트 = 호스트시작({"-test-image", "-legacy", "-code", 코드, "-hold", "30"});
  ASSERT_FALSE(호스트->줄기다리기("접속 기록: ").empty());
  // The room is deleted inside the relay itself, so the host learns of it from a 404 and never
  // sends its own close.
  ASSERT_TRUE(relay_->서버()->방들().방지우기(방(코드)));
  EXPECT_FALSE(호스트->줄기다리기("방이 닫혔습니다 (서버 404)").empty()) << 호스트->표준출력();
  EXPECT_EQ(호스트->끝기다리기(20), 0);
  EXPECT_EQ(호스트->표준출력().find("방을 닫았습니다"), std::string::npos);
  EXPECT_NE(호스트->표준출력().find("\n끝 · 보낸 프레임 "), std::string::npos);
}

TEST_F(HostProcess, RoomOpeningConflicts) {
  // A fixed code whose room is open already fails at once.
  auto 먼저 = 릴레이만들기(relay_->origin(), 코드);
  ASSERT_EQ(먼저->방열기("other").first.상태, 200);
  auto 고정 = 호스트시작({"-test-image", "-legacy", "-code", 코드, "-hold", "1"});
  // A fixed code that is already taken ends the run with status 1.
  EXPECT_EQ(고정->끝기다리기(20), 1);
  EXPECT_EQ(고정->표준오류(), "오류: 이 코드는 이미 다른 세션에서 쓰는 중입니다 (409)\n");

  // Generated codes: two conflicts, then the third code opens.
  relay_->서버()->고장들().추가({"POST", "/api/room/open", 409, {}, 2});
  auto 새코드 = 호스트시작({"-test-image", "-legacy", "-hold", "1"});
  EXPECT_EQ(새코드->끝기다리기(20), 0) << 새코드->표준오류();
  EXPECT_NE(새코드->표준출력().find("방을 닫았습니다 (200)"), std::string::npos);

  // Now all 3 tries get 409, and the host gives up with status 1, naming the 3 tries.
  relay_->서버()->고장들().추가({"POST", "/api/room/open", 409, {}, 3});
  auto 세번 = 호스트시작({"-test-image", "-legacy", "-hold", "1"});
  EXPECT_EQ(세번->끝기다리기(20), 1);
  EXPECT_EQ(세번->표준오류(), "오류: 새 코드로 3번 시도했지만 방을 열지 못했습니다 (409)\n");
}

TEST_F(HostProcess, StartFailures) {
  // Neither a display nor -test-image is given, so capture fails before the log line is printed.
  auto 캡처없음 = 호스트시작({"-legacy", "-hold", "1"});
  EXPECT_EQ(캡처없음->끝기다리기(20), 1);
  EXPECT_EQ(캡처없음->표준오류(),
            "오류: 화면 캡처를 시작하지 못했습니다: 화면 크기를 얻지 못했습니다\n");
  EXPECT_EQ(캡처없음->표준출력().find("접속 기록"), std::string::npos);

  // Nothing listens on port 1 of loopback, so the connection is refused.
  auto 릴레이없음 = std::make_unique<시험::배경프로세스>(
      std::vector<std::string>{시험::빌드경로("src/entry/kelvra-remote-host").string(), "-origin",
                               "http://127.0.0.1:1", "-test-image"});
  EXPECT_EQ(릴레이없음->끝기다리기(20), 1);
  // rfind(..., 0) == 0 checks only that standard error starts with this text; the system's error
  // text follows it.
  EXPECT_EQ(릴레이없음->표준오류().rfind("오류: 릴레이에 연결하지 못했습니다: ", 0), 0u)
      << 릴레이없음->표준오류();
}

}  // namespace
}  // namespace kelvra

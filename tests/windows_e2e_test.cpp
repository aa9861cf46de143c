// The Windows program under Wine, against our relay service on loopback, on a
// private X display that Wine draws to and injects into. KELVRA_WINDOWS_BUILD
// names the Windows build folder (scripts/windows.sh runs this test); without
// it every test is skipped.
//
// Wine delivers SendInput to the windows of its own programs and moves the X
// pointer; it makes no key or button events for other X clients. The key and
// the click are therefore watched by a Windows window of the test
// (kelvra-wintarget), the pointer on the X server. Wine cannot draw the cursor
// of another process either (GetIconInfo and DrawIconEx refuse its handle),
// so the cursor in the capture is checked by capture_windows_test, whose own
// window owns the cursor.
#include <gtest/gtest.h>
#include <pwd.h>
#include <signal.h>
#include <turbojpeg.h>
#include <unistd.h>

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
#include <X11/Xutil.h>

namespace kelvra {
namespace {

namespace fs = std::filesystem;
using namespace std::chrono_literals;

constexpr char 코드[] = "ABCDE-FGHIJ";
constexpr char 와인[] = "/usr/lib/wine/wine64";
constexpr int 화면가로 = 800, 화면세로 = 600;

struct RGB그림 {
  int 가로 = 0, 세로 = 0;
  바이트열 화소;
  std::array<int, 3> 점(int x, int y) const {
    const size_t i = (static_cast<size_t>(y) * 가로 + x) * 3;
    return {화소[i], 화소[i + 1], 화소[i + 2]};
  }
};

RGB그림 JPEG풀기(const 바이트열& jpeg) {
  RGB그림 그림;
  tjhandle tj = tjInitDecompress();
  int 표본 = 0, 색 = 0;
  if (tjDecompressHeader3(tj, jpeg.data(), jpeg.size(), &그림.가로, &그림.세로, &표본, &색) == 0) {
    그림.화소.resize(static_cast<size_t>(그림.가로) * 그림.세로 * 3);
    tjDecompress2(tj, jpeg.data(), jpeg.size(), 그림.화소.data(), 그림.가로, 0, 그림.세로, TJPF_RGB,
                  0);
  }
  tjDestroy(tj);
  return 그림;
}

// Near a colour, with room for JPEG's rounding.
bool 가까운색(std::array<int, 3> 가, std::array<int, 3> 나) {
  for (int i = 0; i < 3; ++i) {
    if (std::abs(가[i] - 나[i]) > 40) return false;
  }
  return true;
}

// An X window over the whole display, red on the left half and blue on the
// right.
class 무늬창 {
 public:
  explicit 무늬창(Display* 연결) : 연결_(연결) {
    XSetWindowAttributes 속성{};
    속성.override_redirect = True;
    속성.background_pixel = 0x0000FF;
    속성.event_mask = ExposureMask;
    창_ = XCreateWindow(연결_, DefaultRootWindow(연결_), 0, 0, 화면가로, 화면세로, 0,
                        CopyFromParent, InputOutput, CopyFromParent,
                        CWOverrideRedirect | CWBackPixel | CWEventMask, &속성);
    XMapRaised(연결_, 창_);
    그리기();
    XSync(연결_, False);
  }
  ~무늬창() { XDestroyWindow(연결_, 창_); }

  void 그리기() {
    GC gc = XCreateGC(연결_, 창_, 0, nullptr);
    XSetForeground(연결_, gc, 0x0000FF);
    XFillRectangle(연결_, 창_, gc, 화면가로 / 2, 0, 화면가로 / 2, 화면세로);
    XSetForeground(연결_, gc, 0xFF0000);
    XFillRectangle(연결_, 창_, gc, 0, 0, 화면가로 / 2, 화면세로);
    XFreeGC(연결_, gc);
    XFlush(연결_);
  }

  // Redraws after exposures.
  void 사건읽기() {
    while (XPending(연결_)) {
      XEvent e;
      XNextEvent(연결_, &e);
      if (e.type == Expose) 그리기();
    }
  }

 private:
  Display* 연결_;
  Window 창_;
};

// The connection log under the LOCALAPPDATA of the Wine prefix's user.
fs::path 와인접속기록() {
  const char* 접두 = std::getenv("WINEPREFIX");
  const fs::path 집 = 접두 ? fs::path(접두) : fs::path(std::getenv("HOME")) / ".wine";
  const passwd* 사용자 = getpwuid(getuid());
  return 집 / "drive_c" / "users" / (사용자 ? 사용자->pw_name : "") / "AppData" / "Local" /
         fs::path(u8"켈브라원격지원") / fs::path(u8"접속기록.psv");
}

std::vector<std::string> 기록사건들(const fs::path& 경로) {
  std::ifstream f(경로);
  std::vector<std::string> 사건들;
  for (std::string 줄; std::getline(f, 줄);) {
    std::vector<std::string> 칸들;
    std::stringstream s(줄 + "|");
    for (std::string 칸; std::getline(s, 칸, '|');) 칸들.push_back(칸);
    if (칸들.size() > 1) 사건들.push_back(칸들[1]);
  }
  return 사건들;
}

class WindowsHost : public ::testing::Test {
 protected:
  // One display for the suite: a Wine session stays on the display it started
  // on while its wineserver lives.
  static void SetUpTestSuite() { 화면_ = new 시험::가상화면(화면가로, 화면세로); }
  static void TearDownTestSuite() {
    delete 화면_;
    화면_ = nullptr;
  }

  void SetUp() override {
    const char* 경로 = std::getenv("KELVRA_WINDOWS_BUILD");
    if (!경로 || !*경로) GTEST_SKIP() << "KELVRA_WINDOWS_BUILD names no Windows build";
    윈도우빌드_ = 경로;
    if (!화면_->시작됨()) GTEST_SKIP() << "Xvfb could not start";
    서버설정 s;
    s.방.심사자들 = {{시험::심사자아이디, 시험::심사자비밀번호}};
    relay_ = std::make_unique<실행중릴레이>(s);
    ASSERT_NE(relay_->서버(), nullptr) << relay_->시작오류().문();
    std::error_code 무시;
    fs::remove(와인접속기록(), 무시);
  }

  // The Windows program under Wine with the given options after -origin.
  std::unique_ptr<시험::배경프로세스> 호스트시작(std::vector<std::string> 인자,
                                                 const std::vector<std::string>& 환경 = {}) {
    인자.insert(인자.begin(), {와인, (윈도우빌드_ / "src/entry/kelvra-remote-host.exe").string(),
                               "-origin", relay_->origin()});
    return std::make_unique<시험::배경프로세스>(인자, 환경);
  }

  std::shared_ptr<릴레이> 뷰어() { return 시험::입장한뷰어(relay_->origin(), 코드); }

  // The next frame that arrives after 이후, opened and decoded.
  RGB그림 프레임받기(릴레이& v, int64_t& 이후) {
    for (int i = 0; i < 200; ++i) {
      받은몸 프레임 = v.프레임원본받기(이후);
      if (!프레임.몸.empty()) {
        이후 = 프레임.순번;
        auto [jpeg, 오] = 개봉(프레임.몸, v.암호키());
        EXPECT_FALSE(오) << 오.문();
        return JPEG풀기(jpeg);
      }
      std::this_thread::sleep_for(50ms);
    }
    ADD_FAILURE() << "no frame";
    return {};
  }

  fs::path 윈도우빌드_;
  static 시험::가상화면* 화면_;
  std::unique_ptr<실행중릴레이> relay_;
  시험::임시폴더 폴더_;
};

시험::가상화면* WindowsHost::화면_ = nullptr;

TEST_F(WindowsHost, TestImageToTheLegacyViewerAndCtrlCClosesTheRoom) {
  auto 호스트 = 호스트시작({"-test-image", "-legacy", "-code", 코드, "-hold", "120"});
  const std::string 기록줄 = 호스트->줄기다리기("접속 기록: ", 60);
  ASSERT_FALSE(기록줄.empty()) << 호스트->표준출력() << 호스트->표준오류();
  EXPECT_NE(기록줄.find("\\AppData\\Local\\켈브라원격지원\\접속기록.psv"), std::string::npos)
      << 기록줄;
  EXPECT_NE(호스트->표준출력().find("켈브라원격지원 윈도우 호스트 1.1.1 (windows/amd64)"),
            std::string::npos);
  EXPECT_NE(호스트->표준출력().find(" · windows/amd64 · "), std::string::npos);

  const fs::path 저장 = 폴더_.경로() / "frames";
  시험::배경프로세스 뷰어(
      {시험::빌드경로("src/entry/kelvra-remote-host").string(), "-mode", "view", "-legacy",
       "-origin", relay_->origin(), "-code", 코드, "-out", 저장.string(), "-frames", "2"},
      {"KELVRA_REVIEW_ID=reviewer", "KELVRA_REVIEW_PW=secret"});
  ASSERT_EQ(뷰어.끝기다리기(60), 0) << 뷰어.표준출력() << 뷰어.표준오류();
  for (const char* 이름 : {"frame-1.jpg", "frame-2.jpg"}) {
    std::ifstream f(저장 / 이름, std::ios::binary);
    const RGB그림 그림 = JPEG풀기(바이트열(std::istreambuf_iterator<char>(f), {}));
    EXPECT_EQ(그림.가로, 768) << 이름;
    EXPECT_EQ(그림.세로, 480) << 이름;
  }
  EXPECT_FALSE(호스트->줄기다리기("뷰어 접속: reviewer", 30).empty()) << 호스트->표준출력();

  // Wine turns SIGINT into the console's Ctrl+C event.
  호스트->신호보내기(SIGINT);
  EXPECT_EQ(호스트->끝기다리기(30), 0) << 호스트->표준오류();
  EXPECT_NE(호스트->표준출력().find("방을 닫았습니다 (200)"), std::string::npos)
      << 호스트->표준출력();
  EXPECT_FALSE(relay_->서버()->방들().방지우기(방(코드))) << "the room is gone already";
  EXPECT_EQ(기록사건들(와인접속기록()), (std::vector<std::string>{"사건", "시작", "입장", "끝"}));
}

// The line of a viewer's output that starts with 앞, "" without one.
std::string 줄찾기(const std::string& 출력, const std::string& 앞) {
  const size_t 시작 = 출력.find(앞);
  if (시작 == std::string::npos) return "";
  return 출력.substr(시작, 출력.find('\n', 시작) - 시작);
}

// One host on the test image serves the v3 test viewer twice, over the relay
// and then over a direct loopback connection to its Winsock listener: both
// runs succeed with every command confirmed and every check clean. The
// connection log goes to a folder with a Korean name given on the command
// line (Wine's Z: drive is the Linux root).
TEST_F(WindowsHost, TestImageToTheV3ViewerOverTheRelayAndDirect) {
  const fs::path 기록 = 폴더_.경로() / fs::path(u8"기록") / fs::path(u8"접속기록.psv");
  const std::string 윈도우기록 = "Z:" + 기록.string();
  auto 호스트 = 호스트시작(
      {"-test-image", "-code", 코드, "-lan-loopback", "-hold", "180", "-log", 윈도우기록});
  EXPECT_NE(호스트->줄기다리기("접속 기록: ", 60).find("접속 기록: " + 윈도우기록),
            std::string::npos)
      << 호스트->표준출력() << 호스트->표준오류();
  // Four commands (the last one is Ctrl+C), one key-frame request, six screens.
  const std::vector<std::string> 뷰어설정 = {"-mode",
                                             "view",
                                             "-origin",
                                             relay_->origin(),
                                             "-code",
                                             코드,
                                             "-lan-loopback",
                                             "-hold",
                                             "60",
                                             "-cmds",
                                             "4",
                                             "-keyreq",
                                             "1",
                                             "-frames",
                                             "6"};
  for (const auto& [경로, 표지] : {std::pair{"relay", "릴레이"}, std::pair{"direct", "직결"}}) {
    std::vector<std::string> 인자 = {시험::빌드경로("src/entry/kelvra-remote-host").string(),
                                     "-path",
                                     경로,
                                     "-out",
                                     (폴더_.경로() / 경로).string(),
                                     "-ledger-dir",
                                     (폴더_.경로() / "ledger").string()};
    인자.insert(인자.end(), 뷰어설정.begin(), 뷰어설정.end());
    시험::배경프로세스 뷰어(인자, {"KELVRA_REVIEW_ID=reviewer", "KELVRA_REVIEW_PW=secret"});
    ASSERT_EQ(뷰어.끝기다리기(90), 0) << 뷰어.표준출력() << 뷰어.표준오류() << 호스트->표준출력();
    const std::string 결과 = 줄찾기(뷰어.표준출력(), "v3 결과 · 경로 ");
    EXPECT_EQ(결과.find(std::string("v3 결과 · 경로 ") + 표지 + " · "), 0u) << 뷰어.표준출력();
    for (const char* 조각 :
         {" · 명령 4/4 확인 · ", " · 개봉실패 0 · ", "검사 0불일치 · 키프레임"}) {
      EXPECT_NE(결과.find(조각), std::string::npos) << 조각 << "\n" << 결과;
    }
    EXPECT_TRUE(fs::exists(폴더_.경로() / 경로 / "v3-최종.png")) << 경로;
  }
  EXPECT_FALSE(호스트->줄기다리기("[v3] 직결 전환 (정방향) 127.0.0.1:", 10).empty())
      << 호스트->표준출력();

  // The host takes a Ctrl+C within 2 s of an injected one for the injected
  // key, not for its user.
  std::this_thread::sleep_for(2500ms);
  호스트->신호보내기(SIGINT);
  EXPECT_EQ(호스트->끝기다리기(30), 0) << 호스트->표준오류();
  EXPECT_NE(호스트->표준출력().find("방을 닫았습니다 (200)"), std::string::npos)
      << 호스트->표준출력();
  const auto 사건들 = 기록사건들(기록);
  EXPECT_NE(std::find(사건들.begin(), 사건들.end(), "직결전환"), 사건들.end());
}

TEST_F(WindowsHost, ProbeModeSendsBodiesThroughWinHttpUnchanged) {
  auto 탐침 =
      호스트시작({"-mode", "probe"}, {"KELVRA_REVIEW_ID=reviewer", "KELVRA_REVIEW_PW=secret"});
  EXPECT_EQ(탐침->끝기다리기(120), 0) << 탐침->표준출력() << 탐침->표준오류();
  EXPECT_NE(탐침->표준출력().find("탐침 끝 · 손상 0/8"), std::string::npos) << 탐침->표준출력();
  EXPECT_EQ(relay_->서버()->방들().방수(), 0u) << "the probe closes its room";
}

TEST_F(WindowsHost, CapturesTheDisplayThroughGdiAndInjectsWithSendInput) {
  const std::unique_ptr<Display, decltype(&XCloseDisplay)> 표시(XOpenDisplay(화면_->표시().c_str()),
                                                                &XCloseDisplay);
  ASSERT_NE(표시, nullptr);
  Display* 연결 = 표시.get();
  무늬창 창(연결);
  auto 호스트 = 호스트시작({"-legacy", "-code", 코드, "-hold", "120", "-scale", "1"});
  const std::string 방식 = 호스트->줄기다리기("캡처 방식: ", 60);
  EXPECT_NE(방식.find(" 800x600"), std::string::npos) << 방식 << 호스트->표준오류();

  auto v = 뷰어();
  ASSERT_FALSE(호스트->줄기다리기("뷰어 접속: reviewer", 30).empty()) << 호스트->표준출력();
  int64_t 이후 = 0;
  const RGB그림 처음 = 프레임받기(*v, 이후);
  ASSERT_EQ(처음.가로, 화면가로);
  ASSERT_EQ(처음.세로, 화면세로);
  EXPECT_TRUE(가까운색(처음.점(100, 500), {255, 0, 0}));
  EXPECT_TRUE(가까운색(처음.점(700, 500), {0, 0, 255}));

  // A Windows window over the left half, in green: Wine draws it on the same
  // display, and the next frames show it beside the X window's blue.
  시험::배경프로세스 표적({와인, (윈도우빌드_ / "tests/kelvra-wintarget.exe").string()});
  ASSERT_FALSE(표적.줄기다리기("ready", 60).empty()) << 표적.표준오류();
  bool 초록 = false;
  for (int i = 0; i < 40 && !초록; ++i) {
    창.사건읽기();
    const RGB그림 그림 = 프레임받기(*v, 이후);
    초록 = 가까운색(그림.점(100, 500), {0, 255, 0}) && 가까운색(그림.점(700, 500), {0, 0, 255});
  }
  EXPECT_TRUE(초록);

  // A pointer move to a quarter of the width, a left click and the A key.
  ASSERT_EQ(v->입력올리기(바이트로(R"([{"t":"move","x":0.25,"y":0.5},)"
                                   R"({"t":"ldown","x":0.25,"y":0.5},)"
                                   R"({"t":"lup","x":0.25,"y":0.5},)"
                                   R"({"t":"kdown","k":0,"f":0},{"t":"kup","k":0,"f":0}])"))
                .first.상태,
            200);
  EXPECT_EQ(표적.줄기다리기("click ", 30), "click 200 300") << 표적.표준출력();
  EXPECT_EQ(표적.줄기다리기("key ", 30), "key 65") << 표적.표준출력();
  int x = -1, y = -1;
  Window 뿌리, 아이;
  int 창x, 창y;
  unsigned 단추상태;
  XQueryPointer(연결, DefaultRootWindow(연결), &뿌리, &아이, &x, &y, &창x, &창y, &단추상태);
  EXPECT_EQ(x, 200);
  EXPECT_EQ(y, 300);

  호스트->신호보내기(SIGINT);
  EXPECT_EQ(호스트->끝기다리기(30), 0) << 호스트->표준오류();
}

}  // namespace
}  // namespace kelvra

// The XTest sender against a private Xvfb: a window of the test's own covers
// the screen and reports the pointer, button and key events it receives.
// gtest before Xlib, whose macros (None, Bool) clash with gtest's names.
#include <gtest/gtest.h>

#include <X11/Xlib.h>
#include <X11/keysym.h>
#include <poll.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <memory>
#include <optional>
#include <string>

#include "console/console.h"
#include "input/inject.h"
#include "input/test_events.h"
#include "support/testsupport.h"

namespace kelvra {
namespace {

constexpr int 가로 = 320;
constexpr int 세로 = 240;

class 시험창 {
 public:
  시험창() {
    표시_ = XOpenDisplay(nullptr);
    if (!표시_) return;
    창_ = XCreateSimpleWindow(표시_, DefaultRootWindow(표시_), 0, 0, 가로, 세로, 0, 0, 0);
    XSelectInput(표시_, 창_,
                 StructureNotifyMask | PointerMotionMask | ButtonPressMask | ButtonReleaseMask |
                     KeyPressMask | KeyReleaseMask);
    XMapWindow(표시_, 창_);
    다음([](const XEvent& e) { return e.type == MapNotify; });
    XSetInputFocus(표시_, 창_, RevertToParent, CurrentTime);
    XSync(표시_, False);
  }
  ~시험창() {
    if (표시_) XCloseDisplay(표시_);
  }
  시험창(const 시험창&) = delete;
  시험창& operator=(const 시험창&) = delete;

  Display* 표시() const { return 표시_; }

  // The next event that 맞음 accepts, skipping others; nothing after 2 s.
  template <class 조건>
  std::optional<XEvent> 다음(조건 맞음) {
    const auto 끝 = std::chrono::steady_clock::now() + std::chrono::seconds(2);
    while (std::chrono::steady_clock::now() < 끝) {
      while (XPending(표시_) > 0) {
        XEvent e;
        XNextEvent(표시_, &e);
        if (맞음(e)) return e;
      }
      pollfd p{ConnectionNumber(표시_), POLLIN, 0};
      poll(&p, 1, 50);
    }
    return std::nullopt;
  }

  std::optional<XEvent> 버튼(int 종류, unsigned 번호) {
    return 다음([&](const XEvent& e) { return e.type == 종류 && e.xbutton.button == 번호; });
  }

 private:
  Display* 표시_ = nullptr;
  Window 창_ = 0;
};

using 시험::사건;

TEST(XTestSender, InjectedInputReachesAWindow) {
  시험::가상화면 화면(가로, 세로);
  if (!화면.시작됨()) GTEST_SKIP() << "Xvfb could not be started";
  시험창 창;
  ASSERT_NE(창.표시(), nullptr);
  auto 보내개 = 플랫폼입력보내개만들기();
  주입기 주입(*보내개);

  주입.주입(사건("move", 0.5, 0.5));
  auto 이동 = 창.다음([](const XEvent& e) {
    return e.type == MotionNotify && e.xmotion.x_root == 160 && e.xmotion.y_root == 120;
  });
  EXPECT_TRUE(이동) << "no motion to the middle of the screen";
  Window 뿌리, 자식;
  int 뿌리x = -1, 뿌리y = -1, 창x, 창y;
  unsigned 상태;
  XQueryPointer(창.표시(), DefaultRootWindow(창.표시()), &뿌리, &자식, &뿌리x, &뿌리y, &창x, &창y,
                &상태);
  EXPECT_EQ(뿌리x, 160);
  EXPECT_EQ(뿌리y, 120);

  주입.주입(사건("ldown", 1, 1));
  auto 누름 = 창.버튼(ButtonPress, 1);
  ASSERT_TRUE(누름) << "no left button press";
  EXPECT_EQ(누름->xbutton.x_root, 가로 - 1);
  EXPECT_EQ(누름->xbutton.y_root, 세로 - 1);
  주입.주입(사건("lup", 1, 1));
  EXPECT_TRUE(창.버튼(ButtonRelease, 1));
  주입.주입(사건("rdown", 0, 0));
  EXPECT_TRUE(창.버튼(ButtonPress, 3));
  주입.주입(사건("rup", 0, 0));
  EXPECT_TRUE(창.버튼(ButtonRelease, 3));

  // 40 units of the viewer's wheel are one notch (120 wheel units).
  주입.주입(시험::휠사건(0, 40));
  EXPECT_TRUE(창.버튼(ButtonPress, 4)) << "wheel forward";
  EXPECT_TRUE(창.버튼(ButtonRelease, 4));
  주입.주입(시험::휠사건(0, -40));
  EXPECT_TRUE(창.버튼(ButtonPress, 5)) << "wheel backward";

  이벤트 키 = 시험::키사건("kdown", 0, 0x20000);  // A with Shift
  주입.주입(키);
  const KeyCode 쉬프트 = XKeysymToKeycode(창.표시(), XK_Shift_L);
  const KeyCode 에이 = XKeysymToKeycode(창.표시(), XK_a);
  auto 쉬프트누름 = 창.다음([&](const XEvent& e) { return e.type == KeyPress; });
  ASSERT_TRUE(쉬프트누름) << "no key press";
  EXPECT_EQ(쉬프트누름->xkey.keycode, 쉬프트);
  auto 에이누름 = 창.다음([&](const XEvent& e) { return e.type == KeyPress; });
  ASSERT_TRUE(에이누름);
  EXPECT_EQ(에이누름->xkey.keycode, 에이);
  EXPECT_TRUE(에이누름->xkey.state & ShiftMask);
  키.T = "kup";
  주입.주입(키);
  auto 에이뗌 = 창.다음([&](const XEvent& e) { return e.type == KeyRelease; });
  ASSERT_TRUE(에이뗌);
  EXPECT_EQ(에이뗌->xkey.keycode, 에이);
  auto 쉬프트뗌 = 창.다음([&](const XEvent& e) { return e.type == KeyRelease; });
  ASSERT_TRUE(쉬프트뗌);
  EXPECT_EQ(쉬프트뗌->xkey.keycode, 쉬프트);
}

TEST(XTestSender, WheelRemaindersAddUpToClicks) {
  시험::가상화면 화면(가로, 세로);
  if (!화면.시작됨()) GTEST_SKIP() << "Xvfb could not be started";
  시험창 창;
  ASSERT_NE(창.표시(), nullptr);
  auto 보내개 = 플랫폼입력보내개만들기();
  입력기록 휠{};
  휠.Flags = 마우스휠;
  휠.MouseData = 60;
  보내개->보내기(휠);
  XSync(창.표시(), False);
  휠.Flags = 마우스가로휠;
  휠.MouseData = static_cast<uint32_t>(-240);
  보내개->보내기(휠);
  // Half a notch sends nothing; the horizontal two notches go left (6) first.
  auto 첫 = 창.다음([](const XEvent& e) { return e.type == ButtonPress; });
  ASSERT_TRUE(첫);
  EXPECT_EQ(첫->xbutton.button, 6u);
  EXPECT_TRUE(창.버튼(ButtonPress, 6)) << "second horizontal click";
  휠.Flags = 마우스휠;
  휠.MouseData = 60;
  보내개->보내기(휠);
  EXPECT_TRUE(창.버튼(ButtonPress, 4)) << "the two halves make a notch";
}

// Reads what the console printed while it lives.
class 콘솔기록 {
 public:
  콘솔기록() : 파일_(std::tmpfile()), 이전_(콘솔출력바꾸기(파일_)) {}
  ~콘솔기록() {
    콘솔출력바꾸기(이전_);
    std::fclose(파일_);
  }
  콘솔기록(const 콘솔기록&) = delete;
  콘솔기록& operator=(const 콘솔기록&) = delete;

  std::string 내용() {
    std::fflush(파일_);
    std::rewind(파일_);
    std::string 글;
    char 조각[512];
    for (size_t n; (n = std::fread(조각, 1, sizeof 조각, 파일_)) > 0;) 글.append(조각, n);
    return 글;
  }

 private:
  std::FILE* 파일_;
  std::FILE* 이전_;
};

// A server on a display number far above the ones Xvfb -displayfd hands out
// from 0 upwards, so that tests running alongside do not take the number
// while this server is away.
std::unique_ptr<시험::가상화면> 높은번호화면() {
  for (int i = 0; i < 20; ++i) {
    const std::string 이름 = ":" + std::to_string(500 + (getpid() * 7 + i) % 400);
    auto 화면 = std::make_unique<시험::가상화면>(가로, 세로, 24, 이름);
    if (화면->시작됨()) return 화면;
  }
  return nullptr;
}

// The server dies under the sender: records are dropped and reported, the
// process lives on, and a server that comes back under the same display name
// takes input again.
TEST(XTestSender, OutlivesItsServerAndUsesTheOneThatComesBack) {
  auto 첫 = 높은번호화면();
  if (!첫) GTEST_SKIP() << "Xvfb could not be started";
  const std::string 이름 = 첫->표시();
  auto 보내개 = 플랫폼입력보내개만들기();
  ASSERT_NE(보내개->스캔코드('A'), 0);
  콘솔기록 콘솔;

  첫.reset();
  입력기록 키{};
  키.종류 = 입력키보드;
  키.VK = 'A';
  for (uint32_t 뗌 : {0u, 키뗌, 0u, 키뗌}) {
    키.Flags = 뗌;
    보내개->보내기(키);
  }
  EXPECT_EQ(보내개->스캔코드('A'), 0);
  EXPECT_NE(콘솔.내용().find("입력 주입 오류: X 연결 끊김 (" + 이름 + ")"), std::string::npos)
      << 콘솔.내용();

  시험::가상화면 둘(가로, 세로, 24, 이름);
  ASSERT_TRUE(둘.시작됨());
  ASSERT_EQ(둘.표시(), 이름);
  시험창 창;
  ASSERT_NE(창.표시(), nullptr);
  // The sender looks for the server again after a pause; moves to alternate
  // corners until one arrives.
  std::optional<XEvent> 이동;
  for (int i = 0; i < 20 && !이동; ++i) {
    입력기록 움직임{};
    움직임.Flags = 마우스이동 | 마우스절대;
    움직임.DX = 움직임.DY = i % 2 ? 65535 : 0;
    보내개->보내기(움직임);
    이동 = 창.다음([](const XEvent& e) { return e.type == MotionNotify; });
  }
  EXPECT_TRUE(이동) << "no input reached the new server";
  EXPECT_NE(콘솔.내용().find("입력 주입: X 디스플레이 " + 이름 + " 에 다시 연결했습니다"),
            std::string::npos)
      << 콘솔.내용();
}

TEST(XTestSender, WithoutADisplayRecordsAreDropped) {
  const char* 이전 = std::getenv("DISPLAY");
  const std::string 저장 = 이전 ? 이전 : "";
  setenv("DISPLAY", ":9999", 1);
  auto 보내개 = 플랫폼입력보내개만들기();
  입력기록 기록{};
  기록.종류 = 입력키보드;
  기록.VK = 'A';
  보내개->보내기(기록);
  EXPECT_EQ(보내개->스캔코드('A'), 0);
  if (이전) {
    setenv("DISPLAY", 저장.c_str(), 1);
  } else {
    unsetenv("DISPLAY");
  }
}

}  // namespace
}  // namespace kelvra

// The Xlib error watch against a private Xvfb: protocol errors and a lost
// server are recorded for watched connections and never end the process;
// other connections keep the handler they had.
// gtest before Xlib, whose macros (None, Bool) clash with gtest's names.
#include <gtest/gtest.h>

#include <memory>

#include "platform/xerrors_x11.h"

#include "support/testsupport.h"

namespace kelvra {
namespace {

int 남의오류 = 0;
int 남의오류받기(Display*, XErrorEvent* e) {
  남의오류 = e->error_code;
  return 0;
}

class 연결 {
 public:
  explicit 연결(bool 감시) : 표시_(감시 ? X열기(nullptr) : XOpenDisplay(nullptr)), 감시_(감시) {}
  ~연결() {
    if (!표시_) return;
    if (감시_) {
      X닫기(표시_);
    } else {
      XCloseDisplay(표시_);
    }
  }
  연결(const 연결&) = delete;
  연결& operator=(const 연결&) = delete;
  Display* 표시() const { return 표시_; }

 private:
  Display* 표시_;
  bool 감시_;
};

// A window id the server never handed out.
constexpr Window 없는창 = 0x1fffffff;

TEST(XErrorWatch, ProtocolErrorsAreRecordedPerConnection) {
  시험::가상화면 화면(64, 48);
  if (!화면.시작됨()) GTEST_SKIP() << "Xvfb could not be started";
  // Installed first, so the watch passes other connections' errors on to it.
  XSetErrorHandler(남의오류받기);
  연결 감시(true), 남(false);
  ASSERT_NE(감시.표시(), nullptr);
  ASSERT_NE(남.표시(), nullptr);

  XMapWindow(감시.표시(), 없는창);
  XSync(감시.표시(), False);
  EXPECT_EQ(X오류꺼내기(감시.표시()), BadWindow);
  EXPECT_EQ(X오류꺼내기(감시.표시()), 0) << "taking an error clears it";
  EXPECT_EQ(X오류문(감시.표시(), BadWindow).rfind("X 오류 3 (", 0), 0u);
  EXPECT_FALSE(X연결끊김(감시.표시()));

  남의오류 = 0;
  XMapWindow(남.표시(), 없는창);
  XSync(남.표시(), False);
  EXPECT_EQ(남의오류, BadWindow);
  EXPECT_EQ(X오류꺼내기(남.표시()), 0);
}

TEST(XErrorWatch, ALostServerMarksTheConnectionAndTheProcessGoesOn) {
  auto 화면 = std::make_unique<시험::가상화면>(64, 48);
  if (!화면->시작됨()) GTEST_SKIP() << "Xvfb could not be started";
  연결 감시(true);
  ASSERT_NE(감시.표시(), nullptr);
  화면.reset();
  {
    SIGPIPE막기 파이프;
    XNoOp(감시.표시());
    XSync(감시.표시(), False);
  }
  EXPECT_TRUE(X연결끊김(감시.표시()));
  EXPECT_EQ(X오류문(감시.표시(), 0), "X 연결 끊김");
  // Calls on the dead connection fail at once.
  XSync(감시.표시(), False);
}

}  // namespace
}  // namespace kelvra

#include "platform/xerrors_x11.h"

#include <pthread.h>

#include <algorithm>
#include <mutex>
#include <utility>
#include <vector>

#include "common/text.h"

namespace kelvra {
namespace {

struct 감시항목 {
  Display* 표시;
  int 마지막오류;
  bool 끊김;
};

// Serialises X열기 and X닫기; taken before mu.
std::mutex 열림mu;
// Never held across an Xlib call: the handlers run inside them.
std::mutex mu;
std::vector<감시항목> 감시들;  // guarded by mu
XErrorHandler 이전오류처리 = nullptr;
XIOErrorHandler 이전입출력처리 = nullptr;

감시항목* 찾기(Display* d) {
  auto 위치 = std::find_if(감시들.begin(), 감시들.end(),
                           [d](const 감시항목& 항목) { return 항목.표시 == d; });
  return 위치 == 감시들.end() ? nullptr : &*위치;
}

int 오류받기(Display* d, XErrorEvent* e) {
  {
    std::lock_guard 잠금(mu);
    if (감시항목* 항목 = 찾기(d)) {
      항목->마지막오류 = e->error_code;
      return 0;
    }
  }
  return 이전오류처리 ? 이전오류처리(d, e) : 0;
}

int 입출력오류받기(Display* d) {
  // Returning lets Xlib call the connection's exit handler, which keeps the
  // process alive; the dead connection then fails every call until reopened.
  {
    std::lock_guard 잠금(mu);
    if (찾기(d)) return 0;
  }
  return 이전입출력처리 ? 이전입출력처리(d) : 0;
}

void 끊김받기(Display* d, void*) {
  std::lock_guard 잠금(mu);
  if (감시항목* 항목 = 찾기(d)) 항목->끊김 = true;
}

}  // namespace

Display* X열기(const char* 이름) {
  static std::once_flag 한번;
  std::call_once(한번, [] {
    이전오류처리 = XSetErrorHandler(오류받기);
    이전입출력처리 = XSetIOErrorHandler(입출력오류받기);
  });
  std::lock_guard 열림(열림mu);
  Display* d = XOpenDisplay(이름);
  if (!d) return nullptr;
  {
    std::lock_guard 잠금(mu);
    감시들.push_back({d, 0, false});
  }
  XSetIOErrorExitHandler(d, 끊김받기, nullptr);
  return d;
}

void X닫기(Display* d) {
  if (!d) return;
  std::lock_guard 열림(열림mu);
  // Closing syncs with the server: a loss found here is still caught.
  XCloseDisplay(d);
  std::lock_guard 잠금(mu);
  std::erase_if(감시들, [d](const 감시항목& 항목) { return 항목.표시 == d; });
}

int X오류꺼내기(Display* d) {
  std::lock_guard 잠금(mu);
  감시항목* 항목 = 찾기(d);
  return 항목 ? std::exchange(항목->마지막오류, 0) : 0;
}

bool X연결끊김(Display* d) {
  std::lock_guard 잠금(mu);
  const 감시항목* 항목 = 찾기(d);
  return 항목 && 항목->끊김;
}

std::string X오류문(Display* d, int 번호) {
  if (X연결끊김(d)) return "X 연결 끊김";
  char 글[256] = "";
  if (d && 번호) XGetErrorText(d, 번호, 글, sizeof 글);
  return 형식("X 오류 %d (%s)", 번호, 글);
}

SIGPIPE막기::SIGPIPE막기() {
  sigset_t 대기, 파이프;
  sigemptyset(&파이프);
  sigaddset(&파이프, SIGPIPE);
  sigpending(&대기);
  이미대기_ = sigismember(&대기, SIGPIPE) == 1;
  pthread_sigmask(SIG_BLOCK, &파이프, &이전_);
}

SIGPIPE막기::~SIGPIPE막기() {
  sigset_t 대기;
  sigpending(&대기);
  if (!이미대기_ && sigismember(&대기, SIGPIPE) == 1) {
    sigset_t 파이프;
    sigemptyset(&파이프);
    sigaddset(&파이프, SIGPIPE);
    const timespec 즉시{0, 0};
    sigtimedwait(&파이프, nullptr, &즉시);
  }
  pthread_sigmask(SIG_SETMASK, &이전_, nullptr);
}

}  // namespace kelvra

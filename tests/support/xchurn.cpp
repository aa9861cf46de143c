// kelvra-xchurn: keeps an X screen busy the way a person's desktop is, for
// measurements and long runs. Every step it scrolls a text pane up by one
// line, types a new line of text at its bottom, moves a coloured block across
// the screen and moves the pointer a little.
//
//   kelvra-xchurn [-fps N] [-seconds S]
//
// Draws on the root window of $DISPLAY (an Xvfb display: no window manager
// repaints over it). Ends after S seconds (default 60); Xlib ends it when the
// display goes away.
#include <X11/Xlib.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <thread>

namespace {

struct 설정값 {
  double 초당 = 12;
  double 길이초 = 60;
};

설정값 인자읽기(int argc, char** argv) {
  설정값 s;
  for (int i = 1; i + 1 < argc; i += 2) {
    if (std::strcmp(argv[i], "-fps") == 0) s.초당 = std::atof(argv[i + 1]);
    if (std::strcmp(argv[i], "-seconds") == 0) s.길이초 = std::atof(argv[i + 1]);
  }
  if (s.초당 <= 0) s.초당 = 1;
  return s;
}

unsigned long 색(int 단계) {
  const unsigned r = (단계 * 53) & 0xFF, g = (단계 * 97) & 0xFF, b = (단계 * 29) & 0xFF;
  return (r << 16) | (g << 8) | b;
}

}  // namespace

int main(int argc, char** argv) {
  const 설정값 s = 인자읽기(argc, argv);
  Display* d = XOpenDisplay(nullptr);
  if (d == nullptr) {
    std::fprintf(stderr, "kelvra-xchurn: cannot open the display\n");
    return 1;
  }
  const int 화면 = DefaultScreen(d);
  const Window 뿌리 = RootWindow(d, 화면);
  const int 폭 = DisplayWidth(d, 화면), 높이 = DisplayHeight(d, 화면);
  GC gc = XCreateGC(d, 뿌리, 0, nullptr);
  const int 줄높이 = 14, 창x = 폭 / 8, 창y = 높이 / 8, 창폭 = 폭 * 3 / 4, 창높이 = 높이 / 2;
  XSetForeground(d, gc, 0xF0F0F0);
  XFillRectangle(d, 뿌리, gc, 창x, 창y, 창폭, 창높이);

  const auto 주기 = std::chrono::duration<double>(1.0 / s.초당);
  const auto 끝 = std::chrono::steady_clock::now() + std::chrono::duration<double>(s.길이초);
  for (int 단계 = 0; std::chrono::steady_clock::now() < 끝; ++단계) {
    // Scroll the pane one line and type the next line at its bottom.
    XCopyArea(d, 뿌리, 뿌리, gc, 창x, 창y + 줄높이, 창폭, 창높이 - 줄높이, 창x, 창y);
    XSetForeground(d, gc, 0xF0F0F0);
    XFillRectangle(d, 뿌리, gc, 창x, 창y + 창높이 - 줄높이, 창폭, 줄높이);
    XSetForeground(d, gc, 0x202020);
    const std::string 줄 = "line " + std::to_string(단계) + ": the quick brown fox jumps";
    XDrawString(d, 뿌리, gc, 창x + 4, 창y + 창높이 - 3, 줄.c_str(), static_cast<int>(줄.size()));
    // A block that moves across the lower part of the screen.
    const int 블록 = 48, bx = (단계 * 16) % (폭 - 블록), by = 창y + 창높이 + 16;
    XSetForeground(d, gc, 0x3060A0);
    XFillRectangle(d, 뿌리, gc, 0, by, 폭, 블록);
    XSetForeground(d, gc, 색(단계));
    XFillRectangle(d, 뿌리, gc, bx, by, 블록, 블록);
    XWarpPointer(d, 0, 뿌리, 0, 0, 0, 0, 폭 / 2 + (단계 % 40), 높이 / 2);
    XSync(d, False);
    std::this_thread::sleep_for(주기);
  }
  XFreeGC(d, gc);
  XCloseDisplay(d);
  return 0;
}

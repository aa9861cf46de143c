// kelvra-wintarget: a window for the end-to-end test of the Windows program.
// It covers the left half of the screen in green with the standard arrow
// cursor, takes the focus, and reports on standard output every key press
// ("key <virtual key>") and left click ("click <x> <y>", screen pixels) that
// reaches it; "ready" once it shows.
#include <windows.h>

#include <fcntl.h>
#include <io.h>

#include <cstdio>

namespace {

LRESULT CALLBACK 창처리(HWND 창, UINT 메시지, WPARAM w, LPARAM l) {
  switch (메시지) {
    case WM_KEYDOWN:
      std::printf("key %u\n", static_cast<unsigned>(w));
      std::fflush(stdout);
      return 0;
    case WM_LBUTTONDOWN: {
      POINT 점{static_cast<short>(LOWORD(l)), static_cast<short>(HIWORD(l))};
      ClientToScreen(창, &점);
      std::printf("click %ld %ld\n", 점.x, 점.y);
      std::fflush(stdout);
      return 0;
    }
    case WM_DESTROY:
      PostQuitMessage(0);
      return 0;
    default:
      return DefWindowProcW(창, 메시지, w, l);
  }
}

}  // namespace

int main() {
  _setmode(_fileno(stdout), _O_BINARY);  // lines end in "\n" alone
  SetProcessDPIAware();
  WNDCLASSW 종류{};
  종류.lpfnWndProc = 창처리;
  종류.hInstance = GetModuleHandleW(nullptr);
  종류.hCursor = LoadCursorW(nullptr, MAKEINTRESOURCEW(32512));  // IDC_ARROW
  종류.hbrBackground = CreateSolidBrush(RGB(0, 255, 0));
  종류.lpszClassName = L"kelvra-wintarget";
  if (!RegisterClassW(&종류)) return 1;
  const int 가로 = GetSystemMetrics(SM_CXSCREEN), 세로 = GetSystemMetrics(SM_CYSCREEN);
  HWND 창 =
      CreateWindowExW(WS_EX_TOPMOST, 종류.lpszClassName, L"kelvra-wintarget", WS_POPUP | WS_VISIBLE,
                      0, 0, 가로 / 2, 세로, nullptr, nullptr, 종류.hInstance, nullptr);
  if (!창) return 1;
  UpdateWindow(창);
  SetForegroundWindow(창);
  SetFocus(창);
  std::printf("ready\n");
  std::fflush(stdout);
  MSG 메시지;
  while (GetMessageW(&메시지, nullptr, 0, 0) > 0) {
    TranslateMessage(&메시지);
    DispatchMessageW(&메시지);
  }
  return 0;
}

// GDI capture against the screen of the system it runs on (under Wine, the X
// display of DISPLAY): a window of this test in green with the arrow cursor,
// the pointer placed on it.
#include <windows.h>

#include <gtest/gtest.h>

#include "capture/capture.h"
#include "capture/cursor.h"

namespace kelvra {
namespace {

class 초록창 {
 public:
  초록창() {
    WNDCLASSW 종류{};
    종류.lpfnWndProc = DefWindowProcW;
    종류.hInstance = GetModuleHandleW(nullptr);
    종류.hCursor = LoadCursorW(nullptr, MAKEINTRESOURCEW(32512));  // IDC_ARROW
    종류.hbrBackground = CreateSolidBrush(RGB(0, 255, 0));
    종류.lpszClassName = L"kelvra-capture-test";
    RegisterClassW(&종류);
    창_ = CreateWindowExW(WS_EX_TOPMOST, 종류.lpszClassName, L"", WS_POPUP | WS_VISIBLE, 0, 0,
                          GetSystemMetrics(SM_CXSCREEN), GetSystemMetrics(SM_CYSCREEN), nullptr,
                          nullptr, 종류.hInstance, nullptr);
    UpdateWindow(창_);
  }
  ~초록창() { DestroyWindow(창_); }
  bool 있나() const { return 창_ != nullptr; }

  // Lets the window paint and take its cursor.
  void 메시지처리(int 밀리초) {
    const DWORD 끝 = GetTickCount() + static_cast<DWORD>(밀리초);
    while (GetTickCount() < 끝) {
      MSG 메시지;
      while (PeekMessageW(&메시지, nullptr, 0, 0, PM_REMOVE)) DispatchMessageW(&메시지);
      Sleep(20);
    }
  }

 private:
  HWND 창_ = nullptr;
};

bool 초록인가(const RGBA그림& 그림, int x, int y) {
  const uint8_t* p = &그림.화소[static_cast<size_t>(y) * 그림.보폭 + static_cast<size_t>(x) * 4];
  return p[0] < 40 && p[1] > 215 && p[2] < 40;
}

TEST(CaptureWindows, ScreenWithTheCursorAtItsHotSpot) {
  초록창 창;
  ASSERT_TRUE(창.있나());
  SetCursorPos(100, 120);
  창.메시지처리(500);
  ASSERT_FALSE(캡처초기화());
  auto [그림, 오] = 캡처();
  ASSERT_FALSE(오) << 오.문();
  EXPECT_EQ(그림.가로(), GetSystemMetrics(SM_CXSCREEN));
  EXPECT_EQ(그림.세로(), GetSystemMetrics(SM_CYSCREEN));
  EXPECT_NE(캡처방식문().find("DIB섹션"), std::string::npos) << 캡처방식문();
  EXPECT_TRUE(초록인가(그림, 300, 300));
  EXPECT_TRUE(초록인가(그림, 99, 119)) << "nothing drawn above or left of the hot spot";
  int 덮인점 = 0;
  for (int y = 120; y < 136; ++y) {
    for (int x = 100; x < 116; ++x) 덮인점 += !초록인가(그림, x, y);
  }
  EXPECT_GT(덮인점, 10) << "the arrow is drawn from the pointer down and right";
  EXPECT_EQ(커서읽기(), (커서정보{100, 120, 화살표모양}));
  캡처종료();
}

}  // namespace
}  // namespace kelvra

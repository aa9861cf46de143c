// GDI capture of the primary screen: a DIB section as the target of every
// copy (its pixels read in place), a compatible bitmap read with GetDIBits as
// the fallback, and the cursor drawn in with DrawIconEx at its hot spot.
#include <windows.h>

#include <cstdint>
#include <string>
#include <vector>

#include "capture/capture.h"
#include "capture/cursor.h"
#include "capture/pixels.h"
#include "common/text.h"

namespace kelvra {

namespace {

// The capture state; process-wide, used by one capturing task at a time.
struct GDI캡처 {
  int 가로 = 0;  // size at the last set-up; kept by 자원해제
  int 세로 = 0;
  HDC 화면DC = nullptr;
  HDC 메모리DC = nullptr;
  HBITMAP 비트맵 = nullptr;       // a DIB section, or a compatible bitmap
  HGDIOBJ 이전객체 = nullptr;     // what 메모리DC held before 비트맵
  void* DIB화소 = nullptr;        // null when the compatible bitmap is used
  std::vector<uint8_t> 예비버퍼;  // GetDIBits target; empty with the DIB section
  std::string 방식;
};
GDI캡처 상태;

struct 커서핸들줄 {
  uint16_t 식별자;
  커서모양 모양;
  HCURSOR 핸들;
  bool 있음;
};
// Built once by 커서읽기; system cursor handles are shared and never freed.
std::vector<커서핸들줄> 커서핸들표;

std::string 오류문(DWORD 값) { return 형식("오류 %u", static_cast<unsigned>(값)); }

// Top-down 32-bit BI_RGB header of the screen size; no colour table.
BITMAPINFO 머리만들기() {
  BITMAPINFO 정보{};
  정보.bmiHeader.biSize = sizeof(BITMAPINFOHEADER);
  정보.bmiHeader.biWidth = 상태.가로;
  정보.bmiHeader.biHeight = -상태.세로;
  정보.bmiHeader.biPlanes = 1;
  정보.bmiHeader.biBitCount = 32;
  정보.bmiHeader.biCompression = BI_RGB;
  return 정보;
}

// Physical pixels for the metrics and the copy. SetProcessDpiAwarenessContext
// is missing before Windows 10 1703, so it is looked up by name.
void DPI인식설정() {
  using 인식함수 = BOOL(WINAPI*)(HANDLE);
  인식함수 함수 = nullptr;
  if (HMODULE user32 = GetModuleHandleW(L"user32.dll")) {
    함수 = reinterpret_cast<인식함수>(
        reinterpret_cast<void (*)()>(GetProcAddress(user32, "SetProcessDpiAwarenessContext")));
  }
  // DPI_AWARENESS_CONTEXT_PER_MONITOR_AWARE_V2
  const HANDLE 모니터별V2 = reinterpret_cast<HANDLE>(static_cast<intptr_t>(-4));
  if (!함수 || !함수(모니터별V2)) SetProcessDPIAware();
}

void 자원해제() {
  if (상태.메모리DC && 상태.이전객체) SelectObject(상태.메모리DC, 상태.이전객체);
  if (상태.비트맵) DeleteObject(상태.비트맵);
  if (상태.메모리DC) DeleteDC(상태.메모리DC);
  if (상태.화면DC) ReleaseDC(nullptr, 상태.화면DC);
  상태.화면DC = nullptr;
  상태.메모리DC = nullptr;
  상태.비트맵 = nullptr;
  상태.이전객체 = nullptr;
  상태.DIB화소 = nullptr;
  상태.예비버퍼 = {};
}

오류 자원다시만들기() {
  자원해제();
  const int 가로 = GetSystemMetrics(SM_CXSCREEN);
  const int 세로 = GetSystemMetrics(SM_CYSCREEN);
  if (가로 == 0 || 세로 == 0) return 오류("화면 크기를 얻지 못했습니다");
  상태.가로 = 가로;
  상태.세로 = 세로;

  상태.화면DC = GetDC(nullptr);
  if (!상태.화면DC) return 오류("GetDC 실패: " + 오류문(GetLastError()));
  상태.메모리DC = CreateCompatibleDC(상태.화면DC);
  if (!상태.메모리DC) return 오류("호환 DC 만들기 실패: " + 오류문(GetLastError()));

  const BITMAPINFO 정보 = 머리만들기();
  void* 화소 = nullptr;
  HBITMAP DIB = CreateDIBSection(상태.화면DC, &정보, DIB_RGB_COLORS, &화소, nullptr, 0);
  const DWORD DIB오류 = GetLastError();
  if (DIB && 화소) {
    상태.비트맵 = DIB;
    상태.DIB화소 = 화소;
    상태.예비버퍼 = {};
    상태.방식 = "DIB섹션";
  } else {
    if (DIB) DeleteObject(DIB);  // a section without pixels is of no use
    상태.비트맵 = CreateCompatibleBitmap(상태.화면DC, 가로, 세로);
    if (!상태.비트맵) {
      return 오류("비트맵 만들기 실패: DIB섹션 " + 오류문(DIB오류) + " · 호환비트맵 " +
                  오류문(GetLastError()));
    }
    상태.DIB화소 = nullptr;
    상태.예비버퍼.assign(static_cast<size_t>(가로) * static_cast<size_t>(세로) * 4, 0);
    상태.방식 = "GetDIBits(DIB섹션 " + 오류문(DIB오류) + ")";
  }

  상태.이전객체 = SelectObject(상태.메모리DC, 상태.비트맵);
  if (!상태.이전객체) return 오류("비트맵 선택 실패: " + 오류문(GetLastError()));
  return {};
}

// A set-up that fails part-way releases what it made, so that the next
// capture sees no memory DC and sets up again rather than copying into a DC
// without its bitmap.
오류 자원만들기() {
  오류 오 = 자원다시만들기();
  if (오) 자원해제();
  return 오;
}

오류 픽셀꺼내기() {
  BITMAPINFO 정보 = 머리만들기();
  const int 첫줄수 = GetDIBits(상태.화면DC, 상태.비트맵, 0, static_cast<UINT>(상태.세로),
                               상태.예비버퍼.data(), &정보, DIB_RGB_COLORS);
  const DWORD 첫오류 = GetLastError();
  if (첫줄수 == 상태.세로) return {};

  // GetDIBits wants the bitmap selected into no DC.
  정보 = 머리만들기();
  SelectObject(상태.메모리DC, 상태.이전객체);
  const int 둘줄수 = GetDIBits(상태.메모리DC, 상태.비트맵, 0, static_cast<UINT>(상태.세로),
                               상태.예비버퍼.data(), &정보, DIB_RGB_COLORS);
  const DWORD 둘오류 = GetLastError();
  SelectObject(상태.메모리DC, 상태.비트맵);
  if (둘줄수 == 상태.세로) return {};
  return 오류만들기("GetDIBits 실패 (화면DC %d줄 %s · 메모리DC %d줄 %s · 요청 %dx%d)", 첫줄수,
                    오류문(첫오류).c_str(), 둘줄수, 오류문(둘오류).c_str(), 상태.가로, 상태.세로);
}

bool 커서정보읽기(CURSORINFO& 정보) {
  정보 = {};
  정보.cbSize = sizeof(CURSORINFO);
  return GetCursorInfo(&정보) && (정보.flags & CURSOR_SHOWING) != 0;
}

void 커서그리기() {
  CURSORINFO 정보;
  if (!커서정보읽기(정보) || !정보.hCursor) return;
  ICONINFO 아이콘{};  // a failed call leaves the hot spot at (0, 0)
  GetIconInfo(정보.hCursor, &아이콘);
  DrawIconEx(상태.메모리DC, 정보.ptScreenPos.x - static_cast<int>(아이콘.xHotspot),
             정보.ptScreenPos.y - static_cast<int>(아이콘.yHotspot), 정보.hCursor, 0, 0, 0, nullptr,
             DI_NORMAL);
  if (아이콘.hbmMask) DeleteObject(아이콘.hbmMask);
  if (아이콘.hbmColor) DeleteObject(아이콘.hbmColor);
}

}  // namespace

오류 캡처초기화() {
  DPI인식설정();
  return 자원만들기();
}

std::pair<RGBA그림, 오류> 캡처() {
  const int 가로 = GetSystemMetrics(SM_CXSCREEN);
  const int 세로 = GetSystemMetrics(SM_CYSCREEN);
  if (가로 != 상태.가로 || 세로 != 상태.세로 || !상태.메모리DC) {
    if (auto 오 = 자원만들기()) return {{}, 오};
  }
  // CAPTUREBLT takes layered (translucent) windows along.
  if (!BitBlt(상태.메모리DC, 0, 0, 상태.가로, 상태.세로, 상태.화면DC, 0, 0, SRCCOPY | CAPTUREBLT)) {
    return {{}, 오류("BitBlt 실패: " + 오류문(GetLastError()))};
  }
  커서그리기();
  const uint8_t* 원본 = nullptr;
  if (상태.DIB화소) {
    GdiFlush();
    원본 = static_cast<const uint8_t*>(상태.DIB화소);
  } else {
    if (auto 오 = 픽셀꺼내기()) return {{}, 오};
    원본 = 상태.예비버퍼.data();
  }
  return {BGRA에서RGBA로(원본, 상태.가로, 상태.세로, static_cast<size_t>(상태.가로) * 4), 오류{}};
}

void 캡처종료() { 자원해제(); }

커서정보 커서읽기() {
  CURSORINFO 정보;
  if (!커서정보읽기(정보)) return {};
  if (커서핸들표.empty()) {
    for (const auto& 줄 : 시스템커서표) {
      HCURSOR 핸들 = LoadCursorW(nullptr, MAKEINTRESOURCEW(줄.식별자));
      커서핸들표.push_back({줄.식별자, 줄.모양, 핸들, 핸들 != nullptr});
    }
  }
  int64_t 모양 = 기타모양;
  for (const auto& 줄 : 커서핸들표) {
    if (줄.있음 && 줄.핸들 == 정보.hCursor) {
      모양 = 줄.모양;
      break;
    }
  }
  return {정보.ptScreenPos.x, 정보.ptScreenPos.y, 모양};
}

std::string 캡처방식문() { return 형식("%s %dx%d", 상태.방식.c_str(), 상태.가로, 상태.세로); }

}  // namespace kelvra

// The Windows sender: one SendInput call per record, with the scan code from
// MapVirtualKeyW. Both come from user32, resolved by name at first use.
#include <windows.h>

#include "input/inject.h"

namespace kelvra {
namespace {

static_assert(sizeof(INPUT) == 40, "the 64-bit layout of INPUT");

using SendInput형 = UINT(WINAPI*)(UINT, LPINPUT, int);
using MapVirtualKeyW형 = UINT(WINAPI*)(UINT, UINT);

struct 사용자함수 {
  SendInput형 보내기 = nullptr;
  MapVirtualKeyW형 키변환 = nullptr;
};

template <class 함수>
함수 찾기(HMODULE 모듈, const char* 이름) {
  return reinterpret_cast<함수>(reinterpret_cast<void*>(GetProcAddress(모듈, 이름)));
}

const 사용자함수& 함수들() {
  static const 사용자함수 함수 = [] {
    사용자함수 f;
    if (HMODULE user32 = LoadLibraryW(L"user32.dll")) {
      f.보내기 = 찾기<SendInput형>(user32, "SendInput");
      f.키변환 = 찾기<MapVirtualKeyW형>(user32, "MapVirtualKeyW");
    }
    return f;
  }();
  return 함수;
}

class 윈도입력보내개 : public 입력보내개 {
 public:
  uint16_t 스캔코드(uint16_t 가상키) override {
    const auto& f = 함수들();
    if (!f.키변환) return 0;
    return static_cast<uint16_t>(f.키변환(가상키, 0 /* MAPVK_VK_TO_VSC */) & 0xFFFF);
  }

  // The result of SendInput is not looked at: input Windows refuses is lost.
  void 보내기(const 입력기록& 기록) override {
    const auto& f = 함수들();
    if (!f.보내기) return;
    INPUT 입력{};
    입력.type = 기록.종류;
    if (기록.종류 == INPUT_KEYBOARD) {
      입력.ki.wVk = 기록.VK;
      입력.ki.wScan = 기록.Scan;
      입력.ki.dwFlags = 기록.Flags;
    } else {
      입력.mi.dx = 기록.DX;
      입력.mi.dy = 기록.DY;
      입력.mi.mouseData = 기록.MouseData;
      입력.mi.dwFlags = 기록.Flags;
    }
    f.보내기(1, &입력, sizeof(INPUT));
  }
};

}  // namespace

std::unique_ptr<입력보내개> 플랫폼입력보내개만들기() { return std::make_unique<윈도입력보내개>(); }

}  // namespace kelvra

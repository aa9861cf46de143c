// The Linux sender: plays Windows INPUT records through XTest on the X server
// named by DISPLAY. Absolute coordinates 0..65535 span the root window; wheel
// units become clicks of buttons 4/5 (vertical) and 6/7 (horizontal), one per
// 120 units, the remainder kept for the next record; virtual keys become
// keysyms and then the running server's keycodes. X errors and a lost server
// are reported on the console and never end the process; a lost server is
// looked for again under the same display name.
#include <X11/Xlib.h>
#include <X11/extensions/XTest.h>
#include <X11/keysym.h>

#include <algorithm>
#include <array>
#include <chrono>
#include <cstdlib>
#include <mutex>
#include <string>

#include "console/console.h"
#include "input/inject.h"
#include "platform/xerrors_x11.h"

namespace kelvra {
namespace {

struct 가상키심 {
  uint16_t 가상키;
  KeySym 심;
};

// Virtual keys other than letters, digits and F1..F24 (computed below).
constexpr std::array<가상키심, 43> 가상키심표{{
    {0x08, XK_BackSpace}, {0x09, XK_Tab},          {0x0D, XK_Return},     {0x10, XK_Shift_L},
    {0x11, XK_Control_L}, {0x12, XK_Alt_L},        {0x14, XK_Caps_Lock},  {0x1B, XK_Escape},
    {0x20, XK_space},     {0x21, XK_Prior},        {0x22, XK_Next},       {0x23, XK_End},
    {0x24, XK_Home},      {0x25, XK_Left},         {0x26, XK_Up},         {0x27, XK_Right},
    {0x28, XK_Down},      {0x2D, XK_Insert},       {0x2E, XK_Delete},     {0x6A, XK_KP_Multiply},
    {0x6B, XK_KP_Add},    {0x6D, XK_KP_Subtract},  {0x6E, XK_KP_Decimal}, {0x6F, XK_KP_Divide},
    {0x90, XK_Num_Lock},  {0x92, XK_KP_Equal},     {0xA0, XK_Shift_L},    {0xA1, XK_Shift_R},
    {0xA2, XK_Control_L}, {0xA3, XK_Control_R},    {0xA4, XK_Alt_L},      {0xA5, XK_Alt_R},
    {0xBA, XK_semicolon}, {0xBB, XK_equal},        {0xBC, XK_comma},      {0xBD, XK_minus},
    {0xBE, XK_period},    {0xBF, XK_slash},        {0xC0, XK_grave},      {0xDB, XK_bracketleft},
    {0xDC, XK_backslash}, {0xDD, XK_bracketright}, {0xDE, XK_apostrophe},
}};

KeySym 키심(uint16_t 가상키, bool 확장) {
  if (가상키 == 0x0D && 확장) return XK_KP_Enter;
  if (가상키 >= 'A' && 가상키 <= 'Z') return XK_a + (가상키 - 'A');
  if (가상키 >= '0' && 가상키 <= '9') return XK_0 + (가상키 - '0');
  if (가상키 >= 0x60 && 가상키 <= 0x69) return XK_KP_0 + (가상키 - 0x60);
  if (가상키 >= 0x70 && 가상키 <= 0x87) return XK_F1 + (가상키 - 0x70);
  for (const 가상키심& 줄 : 가상키심표) {
    if (줄.가상키 == 가상키) return 줄.심;
  }
  return NoSymbol;
}

class X입력보내개 : public 입력보내개 {
 public:
  X입력보내개() {
    // The name the connection was opened with: a display that comes back is
    // looked for under it, whatever DISPLAY says by then.
    if (const char* 이름 = XDisplayName(nullptr)) 표시이름_ = 이름;
    열기();
  }
  ~X입력보내개() override { X닫기(표시_); }
  X입력보내개(const X입력보내개&) = delete;
  X입력보내개& operator=(const X입력보내개&) = delete;

  uint16_t 스캔코드(uint16_t 가상키) override {
    std::string 알림;
    uint16_t 코드 = 0;
    {
      std::lock_guard 잠금(mu_);
      SIGPIPE막기 파이프;
      if (연결확인(알림)) 코드 = 키코드(가상키, false);
    }
    if (!알림.empty()) 콘솔줄(알림);
    return 코드;
  }

  void 보내기(const 입력기록& 기록) override {
    std::string 알림;
    {
      std::lock_guard 잠금(mu_);
      SIGPIPE막기 파이프;
      if (연결확인(알림)) 기록보내기(기록, 알림);
    }
    if (!알림.empty()) 콘솔줄(알림);
  }

 private:
  void 열기() {
    Display* d = X열기(표시이름_.c_str());
    if (!d) return;
    int 이벤트기준, 오류기준, 주, 부;
    if (!XTestQueryExtension(d, &이벤트기준, &오류기준, &주, &부)) {
      X닫기(d);
      return;
    }
    표시_ = d;
    열린적있음_ = true;
    // A button beyond the pointer's own would be a protocol error.
    unsigned char 배치[32];
    버튼수_ = XGetPointerMapping(표시_, 배치, sizeof 배치);
  }

  // Closes a lost connection; records are dropped until 다시열기간격 has
  // passed and the display can be opened again.
  void 잃음(std::string& 알림) {
    X닫기(표시_);
    표시_ = nullptr;
    다음열기_ = std::chrono::steady_clock::now() + 다시열기간격;
    알림 = "입력 주입 오류: X 연결 끊김 (" + 표시이름_ + "), 다시 열릴 때까지 입력을 버립니다";
  }

  // True when records can go out; 알림 gets a line for the console when the
  // connection was lost or came back. A sender that never had a display keeps
  // dropping records, as it was made to. Caller holds mu_.
  bool 연결확인(std::string& 알림) {
    if (표시_ && !X연결끊김(표시_)) return true;
    if (표시_) {
      잃음(알림);
      return false;
    }
    const auto 지금 = std::chrono::steady_clock::now();
    if (!열린적있음_ || 지금 < 다음열기_) return false;
    다음열기_ = 지금 + 다시열기간격;
    열기();
    if (표시_) 알림 = "입력 주입: X 디스플레이 " + 표시이름_ + " 에 다시 연결했습니다";
    return 표시_ != nullptr;
  }

  void 기록보내기(const 입력기록& 기록, std::string& 알림) {
    if (기록.종류 == 입력마우스) {
      마우스(기록);
    } else if (기록.종류 == 입력키보드) {
      const KeyCode 코드 = 키코드(기록.VK, 기록.Flags & 키확장);
      if (코드 != 0) XTestFakeKeyEvent(표시_, 코드, !(기록.Flags & 키뗌), CurrentTime);
    }
    // A round trip, so that an error of this record is reported with it and a
    // lost server is noticed now rather than by the next record.
    XSync(표시_, False);
    const int 번호 = X오류꺼내기(표시_);
    if (X연결끊김(표시_)) {
      잃음(알림);
    } else if (번호 != 0) {
      알림 = "입력 주입 오류: " + X오류문(표시_, 번호) + ", 다음 입력은 계속 보냅니다";
    }
  }

  KeyCode 키코드(uint16_t 가상키, bool 확장) {
    const KeySym 심 = 키심(가상키, 확장);
    return 심 == NoSymbol ? 0 : XKeysymToKeycode(표시_, 심);
  }

  void 마우스(const 입력기록& 기록) {
    if (기록.Flags & 마우스이동) {
      if (기록.Flags & 마우스절대) {
        const int 화면 = DefaultScreen(표시_);
        XTestFakeMotionEvent(표시_, 화면, 화소(기록.DX, DisplayWidth(표시_, 화면)),
                             화소(기록.DY, DisplayHeight(표시_, 화면)), CurrentTime);
      } else {
        XTestFakeRelativeMotionEvent(표시_, 기록.DX, 기록.DY, CurrentTime);
      }
    }
    constexpr std::pair<uint32_t, std::pair<unsigned, bool>> 버튼들[] = {
        {마우스왼쪽누름, {1, true}},
        {마우스왼쪽뗌, {1, false}},
        {마우스오른쪽누름, {3, true}},
        {마우스오른쪽뗌, {3, false}},
    };
    for (const auto& [플래그, 버튼] : 버튼들) {
      if (기록.Flags & 플래그) 버튼보내기(버튼.first, 버튼.second);
    }
    const auto 양 = static_cast<int32_t>(기록.MouseData);
    if (기록.Flags & 마우스휠) 휠(세로남음_, 양, 4, 5);
    if (기록.Flags & 마우스가로휠) 휠(가로남음_, 양, 7, 6);
  }

  // Positive wheel amounts turn away from the user (button 4) or to the right
  // (button 7).
  void 휠(int64_t& 남음, int32_t 양, unsigned 양수버튼, unsigned 음수버튼) {
    남음 += 양;
    const int64_t 칸 = 남음 / 휠한칸;
    남음 -= 칸 * 휠한칸;
    const unsigned 버튼 = 칸 > 0 ? 양수버튼 : 음수버튼;
    for (int64_t i = 0; i < std::min<int64_t>(std::abs(칸), 최대칸); ++i) {
      버튼보내기(버튼, true);
      버튼보내기(버튼, false);
    }
  }

  void 버튼보내기(unsigned 버튼, bool 누름) {
    if (static_cast<int>(버튼) <= 버튼수_) XTestFakeButtonEvent(표시_, 버튼, 누름, CurrentTime);
  }

  // 0..65535 onto 0..크기-1, rounded.
  static int 화소(int32_t 절대값, int 크기) {
    const int64_t v = std::clamp<int64_t>(절대값, 0, 65535);
    return static_cast<int>((v * (크기 - 1) + 32767) / 65535);
  }

  // One record may ask for a huge amount; more clicks than this would only
  // flood the server.
  static constexpr int64_t 최대칸 = 1000;

  static constexpr std::chrono::seconds 다시열기간격{1};

  std::mutex mu_;
  std::string 표시이름_;
  Display* 표시_ = nullptr;  // null: no display, records are dropped
  bool 열린적있음_ = false;
  std::chrono::steady_clock::time_point 다음열기_;
  int 버튼수_ = 0;
  int64_t 세로남음_ = 0;
  int64_t 가로남음_ = 0;
};

}  // namespace

std::unique_ptr<입력보내개> 플랫폼입력보내개만들기() { return std::make_unique<X입력보내개>(); }

}  // namespace kelvra

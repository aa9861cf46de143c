// Injection: plays one 이벤트 as the exact Windows INPUT records (absolute
// pointer moves, buttons, wheel, planned keys) and hands each record to a
// sender, the platform seam: SendInput on Windows, XTest on Linux, a recorder
// in tests.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "input/keymap.h"
#include "input/plan.h"

namespace kelvra {

// The fields of one Windows INPUT record (time and dwExtraInfo are always 0).
// 종류 0 (INPUT_MOUSE) uses DX, DY, MouseData, Flags; 종류 1 (INPUT_KEYBOARD)
// uses VK, Scan, Flags.
struct 입력기록 {
  uint32_t 종류 = 0;
  int32_t DX = 0;
  int32_t DY = 0;
  uint32_t MouseData = 0;  // carries a signed wheel amount
  uint32_t Flags = 0;
  uint16_t VK = 0;
  uint16_t Scan = 0;

  friend bool operator==(const 입력기록&, const 입력기록&) = default;
};

inline constexpr uint32_t 입력마우스 = 0;
inline constexpr uint32_t 입력키보드 = 1;

// Mouse flags (MOUSEEVENTF_*).
inline constexpr uint32_t 마우스이동 = 0x0001;
inline constexpr uint32_t 마우스왼쪽누름 = 0x0002;
inline constexpr uint32_t 마우스왼쪽뗌 = 0x0004;
inline constexpr uint32_t 마우스오른쪽누름 = 0x0008;
inline constexpr uint32_t 마우스오른쪽뗌 = 0x0010;
inline constexpr uint32_t 마우스휠 = 0x0800;
inline constexpr uint32_t 마우스가로휠 = 0x1000;
inline constexpr uint32_t 마우스절대 = 0x8000;
// Keyboard flags (KEYEVENTF_*).
inline constexpr uint32_t 키확장 = 0x0001;
inline constexpr uint32_t 키뗌 = 0x0002;

// One wheel notch in Windows wheel units.
inline constexpr int32_t 휠한칸 = 120;

// Delivers records to the desktop. Called by one injecting task at a time.
class 입력보내개 {
 public:
  virtual ~입력보내개() = default;
  // The scan code for a virtual key (MapVirtualKeyW with MAPVK_VK_TO_VSC on
  // Windows, the server's keycode under X; 0 when unknown).
  virtual uint16_t 스캔코드(uint16_t 가상키) = 0;
  // Sends one record; failures are not reported (lost input stays lost).
  virtual void 보내기(const 입력기록& 기록) = 0;
};

// The platform's sender: SendInput on Windows; XTest on the X server named by
// DISPLAY at creation on Linux, dropping every record when there is none.
std::unique_ptr<입력보내개> 플랫폼입력보내개만들기();

// A fraction of the screen (clamped to 0..1; NaN counts as 0) as an absolute
// coordinate 0..65535, rounded half away from zero.
int32_t 절대(double 비율);

// The injection state: held modifiers and the two wheel accumulators, which
// keep the part of a wheel unit not sent yet. Not locked: 주입 and 정리 must
// not run in two tasks at the same time.
class 주입기 {
 public:
  // 보내개 is borrowed and must outlive the injector.
  explicit 주입기(입력보내개& 보내개) : 보내개_(보내개) {}
  주입기(const 주입기&) = delete;
  주입기& operator=(const 주입기&) = delete;

  // Plays the event and returns its short description for the status line.
  std::string 주입(const 이벤트& e);
  // Releases every key injection left down (when the viewer leaves and at the
  // end of a host run): modifiers pressed for flags, then keys the viewer
  // pressed and has not released, so that none stays down on the PC.
  void 정리();

  void 키보내기(uint16_t 가상키, bool 확장, bool 내림);
  void 마우스보내기(int32_t dx, int32_t dy, int32_t 휠, uint32_t 플래그);

  const 키상태& 키들() const { return 키들_; }

 private:
  void 휠보내기(double& 누적, double 양, uint32_t 플래그);
  void 눌린키기억(const 키동작& 동작, bool 제키누름);

  입력보내개& 보내개_;
  키상태 키들_;
  std::vector<키동작> 눌린키_;  // keys pressed by their own code, still down
  double 세로누적_ = 0;
  double 가로누적_ = 0;
};

// The process-wide injector shared by the v1 and v3 input paths and the
// host's clean-up. Safe from any thread: calls are serialised.
std::string 입력주입(const 이벤트& e);
void 입력정리();

// Replaces the process-wide sender (the platform's by default, made at first
// use) and returns the previous one. For tests; not while input is injected.
std::unique_ptr<입력보내개> 입력보내개바꾸기(std::unique_ptr<입력보내개> 새것);

}  // namespace kelvra

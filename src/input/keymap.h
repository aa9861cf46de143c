// Remote input in the viewer's (macOS) terms and the one record the injector
// plays: the event types, the macOS-to-Windows key table and the parsing of
// v1 JSON input bodies. Everything here is pure and thread-safe (the tables
// are constant).
#pragma once

#include <cstdint>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace kelvra {

// The injection-ready record. Pointer positions are fractions of the screen
// (0 = left/top, 1 = right/bottom); K is a macOS virtual key code, F macOS
// modifier flags.
struct 이벤트 {
  std::string T;
  double X = 0;
  double Y = 0;
  double DX = 0;
  double DY = 0;
  int64_t K = 0;
  uint64_t F = 0;

  friend bool operator==(const 이벤트&, const 이벤트&) = default;
};

// One JSON object of a v1 input body; a missing key reads as 0 or "".
struct 원이벤트 {
  std::string t;
  double x = 0;
  double y = 0;
  double dx = 0;
  double dy = 0;
  double k = 0;
  double f = 0;

  // K is k truncated toward zero, F is f as unsigned 64-bit (both saturate
  // outside their range; NaN gives 0).
  이벤트 변환() const;
};

// macOS modifier flag bits; other bits are ignored.
inline constexpr uint64_t 플래그Shift = 0x20000;
inline constexpr uint64_t 플래그Control = 0x40000;
inline constexpr uint64_t 플래그Option = 0x80000;
inline constexpr uint64_t 플래그Command = 0x100000;

// Windows virtual keys of the modifiers a plan presses for flags.
inline constexpr uint16_t 가상키Ctrl = 0x11;
inline constexpr uint16_t 가상키Alt = 0x12;
inline constexpr uint16_t 가상키Shift = 0x10;

// True for the nine accepted type words ("move" ... "kup", "display").
bool 종류유효(std::string_view 종류);

// One row of the key table: macOS key code to Windows virtual key (0 = the
// key exists on the Mac but has no Windows counterpart).
struct 키표항목 {
  int 맥코드;
  uint16_t 가상키;
};

// All 108 rows, ordered by macOS code.
std::span<const 키표항목> 키표();

struct 가상키결과 {
  uint16_t 가상키 = 0;
  bool 찾음 = false;
};
가상키결과 가상키(int64_t 맥코드);

// Whether Windows must see the key as an extended key. 맥코드 tells keypad
// Enter (76) from Return, which share virtual key 0x0D.
bool 확장키(uint16_t 가상키, int64_t 맥코드);

// True for the macOS modifier key codes 55 to 63.
bool 수정키코드(int64_t 맥코드);

// The modifier virtual keys the flags ask for, in press order: Ctrl (Command
// or Control), Alt (Option), Shift.
std::vector<uint16_t> 수정키들(uint64_t 플래그);

// The flags of a v3 modifier field: four base-3 digits, lowest first (Shift,
// Control, Option, Command); a digit of exactly 1 sets its bit.
uint64_t 수정키플래그(int64_t B);

// Events of a v1 input body: a JSON array of objects (every element kept, in
// order) or one object (kept only when its "t" is not empty). Malformed input
// gives an empty list.
std::vector<이벤트> 이벤트해석(std::string_view 몸);

}  // namespace kelvra

#include "input/keymap.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <limits>
#include <optional>

#include <nlohmann/json.hpp>

namespace kelvra {
namespace {

// macOS virtual key code (Apple's kVK_ numbering) -> Windows virtual key,
// ordered by code. The Command key becomes Ctrl, both on its own (55) and as
// a flag; Right Command (54) and the ISO/JIS-only keys have no row.
constexpr std::array<키표항목, 108> 키표자료{{
    {0, 'A'},    {1, 'S'},   {2, 'D'},   {3, 'F'},   {4, 'H'},   {5, 'G'},
    {6, 'Z'},    {7, 'X'},   {8, 'C'},   {9, 'V'},   {11, 'B'},  {12, 'Q'},
    {13, 'W'},   {14, 'E'},  {15, 'R'},  {16, 'Y'},  {17, 'T'},  {18, '1'},
    {19, '2'},   {20, '3'},  {21, '4'},  {22, '6'},  {23, '5'},  {24, 0xBB},  // =
    {25, '9'},   {26, '7'},  {27, 0xBD},                                      // -
    {28, '8'},   {29, '0'},  {30, 0xDD},                                      // ]
    {31, 'O'},   {32, 'U'},  {33, 0xDB},                                      // [
    {34, 'I'},   {35, 'P'},  {36, 0x0D},                                      // Return
    {37, 'L'},   {38, 'J'},  {39, 0xDE},                                      // '
    {40, 'K'},   {41, 0xBA},                                                  // ;
    {42, 0xDC},                                                               // backslash
    {43, 0xBC},                                                               // ,
    {44, 0xBF},                                                               // /
    {45, 'N'},   {46, 'M'},  {47, 0xBE},                                      // .
    {48, 0x09},                                                               // Tab
    {49, 0x20},                                                               // Space
    {50, 0xC0},                                                               // `
    {51, 0x08},                                                               // Delete (backspace)
    {53, 0x1B},                                                               // Escape
    {55, 0x11},                                                               // Command -> Ctrl
    {56, 0x10},                                                               // Shift
    {57, 0x14},                                                               // Caps Lock
    {58, 0x12},                                                               // Option -> Alt
    {59, 0x11},                                                               // Control
    {60, 0xA1},                                                               // right Shift
    {61, 0xA5},  // right Option -> right Alt
    {62, 0xA3},  // right Control
    {63, 0x00},  // Function: no Windows key
    {64, 0x80},  // F17
    {65, 0x6E},  // keypad .
    {67, 0x6A},  // keypad *
    {69, 0x6B},  // keypad +
    {71, 0x90},  // keypad Clear -> Num Lock
    {75, 0x6F},  // keypad /
    {76, 0x0D},  // keypad Enter
    {78, 0x6D},  // keypad -
    {79, 0x81},  // F18
    {80, 0x82},  // F19
    {81, 0x92},  // keypad =
    {82, 0x60},  {83, 0x61}, {84, 0x62}, {85, 0x63}, {86, 0x64}, {87, 0x65},
    {88, 0x66},  {89, 0x67}, {91, 0x68}, {92, 0x69},  // keypad 0..9
    {96, 0x74},                                       // F5
    {97, 0x75},                                       // F6
    {98, 0x76},                                       // F7
    {99, 0x72},                                       // F3
    {100, 0x77},                                      // F8
    {101, 0x78},                                      // F9
    {103, 0x7A},                                      // F11
    {105, 0x7C},                                      // F13
    {106, 0x7F},                                      // F16
    {107, 0x7D},                                      // F14
    {109, 0x79},                                      // F10
    {111, 0x7B},                                      // F12
    {113, 0x7E},                                      // F15
    {114, 0x2D},                                      // Help -> Insert
    {115, 0x24},                                      // Home
    {116, 0x21},                                      // Page Up
    {117, 0x2E},                                      // Forward Delete
    {118, 0x73},                                      // F4
    {119, 0x23},                                      // End
    {120, 0x71},                                      // F2
    {121, 0x22},                                      // Page Down
    {122, 0x70},                                      // F1
    {123, 0x25},                                      // Left
    {124, 0x27},                                      // Right
    {125, 0x28},                                      // Down
    {126, 0x26},                                      // Up
}};

constexpr bool 코드순서대로() {
  for (size_t i = 1; i < 키표자료.size(); ++i) {
    if (키표자료[i - 1].맥코드 >= 키표자료[i].맥코드) return false;
  }
  return true;
}
static_assert(코드순서대로(), "the key table is looked up by binary search");

constexpr std::array<std::string_view, 9> 유효종류{"move",   "ldown", "lup", "rdown",  "rup",
                                                   "scroll", "kdown", "kup", "display"};

int64_t 정수로자르기(double v) {
  if (std::isnan(v)) return 0;
  if (v >= 0x1p63) return std::numeric_limits<int64_t>::max();
  if (v < -0x1p63) return std::numeric_limits<int64_t>::min();
  return static_cast<int64_t>(v);
}

uint64_t 부호없는정수로(double v) {
  if (std::isnan(v) || v < 0) return 0;
  if (v >= 0x1p64) return std::numeric_limits<uint64_t>::max();
  return static_cast<uint64_t>(v);
}

using json = nlohmann::json;

// One element of a body; nullopt when a known key has the wrong JSON type,
// which makes the whole body unreadable. null reads like a missing key.
std::optional<원이벤트> 원이벤트읽기(const json& j) {
  원이벤트 r;
  if (j.is_null()) return r;
  if (!j.is_object()) return std::nullopt;
  if (auto it = j.find("t"); it != j.end() && !it->is_null()) {
    if (!it->is_string()) return std::nullopt;
    r.t = it->get<std::string>();
  }
  const std::pair<const char*, double*> 숫자들[] = {{"x", &r.x},   {"y", &r.y}, {"dx", &r.dx},
                                                    {"dy", &r.dy}, {"k", &r.k}, {"f", &r.f}};
  for (const auto& [이름, 칸] : 숫자들) {
    auto it = j.find(이름);
    if (it == j.end() || it->is_null()) continue;
    if (!it->is_number()) return std::nullopt;
    *칸 = it->get<double>();
  }
  return r;
}

std::vector<이벤트> 해석된값에서(const json& 값) {
  std::vector<이벤트> 결과;
  if (값.is_array()) {
    결과.reserve(값.size());
    for (const json& 원소 : 값) {
      auto 원 = 원이벤트읽기(원소);
      if (!원) return {};
      결과.push_back(원->변환());
    }
    return 결과;
  }
  if (!값.is_object()) return {};
  auto 원 = 원이벤트읽기(값);
  if (!원 || 원->t.empty()) return {};
  결과.push_back(원->변환());
  return 결과;
}

}  // namespace

이벤트 원이벤트::변환() const {
  return 이벤트{t, x, y, dx, dy, 정수로자르기(k), 부호없는정수로(f)};
}

bool 종류유효(std::string_view 종류) {
  return std::find(유효종류.begin(), 유효종류.end(), 종류) != 유효종류.end();
}

std::span<const 키표항목> 키표() { return 키표자료; }

가상키결과 가상키(int64_t 맥코드) {
  auto it = std::lower_bound(키표자료.begin(), 키표자료.end(), 맥코드,
                             [](const 키표항목& 항목, int64_t c) { return 항목.맥코드 < c; });
  if (it == 키표자료.end() || it->맥코드 != 맥코드) return {};
  return {it->가상키, true};
}

bool 확장키(uint16_t 가상키, int64_t 맥코드) {
  if (가상키 >= 0x21 && 가상키 <= 0x28) return true;  // Page Up/Down, End, Home, arrows
  switch (가상키) {
    case 0x2D:  // Insert
    case 0x2E:  // Delete
    case 0x6F:  // keypad /
    case 0xA3:  // right Ctrl
    case 0xA5:  // right Alt
      return true;
  }
  return 맥코드 == 76;  // keypad Enter shares 0x0D with Return
}

bool 수정키코드(int64_t 맥코드) { return 맥코드 >= 55 && 맥코드 <= 63; }

std::vector<uint16_t> 수정키들(uint64_t 플래그) {
  std::vector<uint16_t> 키들;
  if (플래그 & (플래그Command | 플래그Control)) 키들.push_back(가상키Ctrl);
  if (플래그 & 플래그Option) 키들.push_back(가상키Alt);
  if (플래그 & 플래그Shift) 키들.push_back(가상키Shift);
  return 키들;
}

uint64_t 수정키플래그(int64_t B) {
  constexpr uint64_t 비트[] = {플래그Shift, 플래그Control, 플래그Option, 플래그Command};
  uint64_t 플래그 = 0;
  for (uint64_t 비트값 : 비트) {
    if (B % 3 == 1) 플래그 |= 비트값;
    B /= 3;
  }
  return 플래그;
}

std::vector<이벤트> 이벤트해석(std::string_view 몸) {
  try {
    const json 값 = json::parse(몸, nullptr, /*allow_exceptions=*/false);
    return 해석된값에서(값);
  } catch (...) {
    // Bodies come from the network: nothing about them may end the input loop.
    return {};
  }
}

}  // namespace kelvra

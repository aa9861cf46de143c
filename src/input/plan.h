// The key plan: one key event in macOS terms -> the ordered Windows key
// presses and releases to send, with the modifiers its flags ask for.
#pragma once

#include <cstdint>
#include <vector>

#include "input/keymap.h"

namespace kelvra {

// One planned key input.
struct 키동작 {
  uint16_t VK = 0;
  bool 확장 = false;  // extended key
  bool 내림 = false;  // press (true) or release

  friend bool operator==(const 키동작&, const 키동작&) = default;
};

// The modifier keys a plan pressed because of flags and has not released yet,
// in press order. Not locked: whoever owns one calls it from one task at a
// time (the process-wide one lives in the injector, see inject.h).
class 키상태 {
 public:
  // The key inputs for a "kdown" or "kup" (other events plan nothing). A
  // press first presses the flagged modifiers that are not held yet; a
  // release also releases every held modifier, last pressed first.
  std::vector<키동작> 계획(const 이벤트& e);

  bool 눌렸나(uint16_t 가상키) const;

  // Releases (not extended) of every held key, last pressed first; empties
  // the list.
  std::vector<키동작> 전부떼기();

  const std::vector<uint16_t>& 눌린키() const { return 눌린_; }

 private:
  std::vector<uint16_t> 눌린_;
};

}  // namespace kelvra

// v1 input bodies come straight from the network: parsing must never crash or
// throw, and whatever it yields must be safe to plan and inject.
#include <cstddef>
#include <cstdint>
#include <string_view>

#include "input/ctrlc.h"
#include "input/inject.h"
#include "input/keymap.h"

namespace {

class 버림보내개 : public kelvra::입력보내개 {
 public:
  uint16_t 스캔코드(uint16_t 가상키) override { return 가상키; }
  void 보내기(const kelvra::입력기록&) override {}
};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  static 버림보내개 보내개;
  static kelvra::주입기 주입(보내개);
  const std::string_view 몸(reinterpret_cast<const char*>(data), size);
  for (const kelvra::이벤트& e : kelvra::이벤트해석(몸)) {
    if (!kelvra::종류유효(e.T)) continue;
    kelvra::원격CtrlC기록(e);
    주입.주입(e);
  }
  주입.정리();
  return 0;
}

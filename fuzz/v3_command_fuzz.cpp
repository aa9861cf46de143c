// Command messages: parsing never fails unsafely, and whatever parses
// re-encodes to a message that parses to the same command.
#include <cstddef>
#include <cstdint>

#include "v3/v3command.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* 데이터, size_t 크기) {
  using namespace kelvra;
  const auto c = 명령해석(바이트뷰(데이터, 크기));
  if (c.오) return 0;
  const auto 다시 = 명령해석(명령인코드(c.nΔ, c.본체, c.머리));
  if (다시.오 || 다시.nΔ != c.nΔ || 다시.본체 != c.본체 || 다시.이벤트들 != c.이벤트들 ||
      다시.머리 != c.머리 || 명령본체(c.이벤트들).size() > c.본체.size()) {
    __builtin_trap();
  }
  return 0;
}

// Mode messages: only -1, 0 and 1 are ever accepted.
#include <cstddef>
#include <cstdint>

#include "v3/v3control.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* 데이터, size_t 크기) {
  using namespace kelvra;
  const auto [모드, 오] = 모드해석(바이트뷰(데이터, 크기));
  if (!오 && (모드 < -1 || 모드 > 1)) __builtin_trap();
  return 0;
}

// Advertisements: parse, and what parses survives encode and parse unchanged.
#include <cstddef>
#include <cstdint>

#include "v3/v3control.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* 데이터, size_t 크기) {
  using namespace kelvra;
  const auto [a, 오] = 광고해석(바이트뷰(데이터, 크기));
  if (오) return 0;
  const auto [다시, 다시오] = 광고해석(광고인코드(a));
  if (다시오 || !(다시 == a)) __builtin_trap();
  return 0;
}

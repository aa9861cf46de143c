/*
 * Renders bytes as lower-case hex, two characters per byte, high nibble first.
 */
#include "common/bytes.h"

namespace kelvra {

std::string 십육진(바이트뷰 b) {
  static constexpr char 숫자[] = "0123456789abcdef";
  std::string 결과;
  결과.reserve(b.size() * 2);
  for (const uint8_t x : b) {
    결과 += 숫자[x >> 4];
    결과 += 숫자[x & 15];
  }
  return 결과;
}

}  // namespace kelvra

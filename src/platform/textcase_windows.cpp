/*
 * Maps one code point to its upper case through LCMapStringEx with the invariant locale. Code
 * points above U+FFFF are split into a surrogate pair, and the result is accepted only as one
 * non-surrogate unit or one valid pair; otherwise c comes back unchanged.
 */
#include <windows.h>

#include "platform/textcase.h"

namespace kelvra {

// The invariant locale maps case by Unicode alone, with no language rules.
char32_t 유니코드대문자(char32_t c) {
  if (c > 0x10FFFF || (c >= 0xD800 && c <= 0xDFFF)) return c;
  wchar_t 원본[2], 결과[4];
  int 길이 = 1;
  if (c < 0x10000) {
    원본[0] = static_cast<wchar_t>(c);
  } else {
    // For example, 0x10400 gives 0x400 after subtracting 0x10000, which yields the high unit
    // 0xD801 and the low unit 0xDC00.
    원본[0] = static_cast<wchar_t>(0xD800 + ((c - 0x10000) >> 10));
    원본[1] = static_cast<wchar_t>(0xDC00 + ((c - 0x10000) & 0x3FF));
    길이 = 2;
  }
  const int 나온길이 =
      LCMapStringEx(LOCALE_NAME_INVARIANT, LCMAP_UPPERCASE | LCMAP_LINGUISTIC_CASING, 원본, 길이,
                    결과, 4, nullptr, nullptr, 0);
  if (나온길이 == 1 && (결과[0] < 0xD800 || 결과[0] > 0xDFFF)) return 결과[0];
  if (나온길이 == 2 && 결과[0] >= 0xD800 && 결과[0] <= 0xDBFF && 결과[1] >= 0xDC00 &&
      결과[1] <= 0xDFFF)
    return 0x10000 + ((static_cast<char32_t>(결과[0]) - 0xD800) << 10) + (결과[1] - 0xDC00);
  return c;
}

}  // namespace kelvra

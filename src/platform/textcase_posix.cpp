#include <locale.h>
#include <wctype.h>

#include "platform/textcase.h"

namespace kelvra {

// The C.UTF-8 locale carries the simple Unicode case mapping (so that, for
// example, "ı" becomes "I").
char32_t 유니코드대문자(char32_t c) {
  static const locale_t 유니코드 = newlocale(LC_CTYPE_MASK, "C.UTF-8", static_cast<locale_t>(0));
  if (!유니코드) return c;
  return static_cast<char32_t>(towupper_l(static_cast<wint_t>(c), 유니코드));
}

}  // namespace kelvra

// Case mapping of single Unicode code points, from the system's tables.
#pragma once

namespace kelvra {

// The simple (one code point to one) upper-case mapping of c, whatever locale
// the process runs in; c itself when it has none.
char32_t 유니코드대문자(char32_t c);

}  // namespace kelvra

// UTF-8 code points, one at a time.
#pragma once

#include <string>
#include <string_view>

namespace kelvra {

// Decodes the code point at s[i] and moves i past it. An invalid or cut-short
// sequence yields U+FFFD for its first byte only.
char32_t 코드포인트읽기(std::string_view s, size_t& i);

// Appends c encoded as UTF-8.
void 코드포인트쓰기(char32_t c, std::string& 출력);

}  // namespace kelvra

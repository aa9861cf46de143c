/*
 * Decodes and encodes UTF-8 one code point at a time. The decoder moves the index past a whole
 * valid sequence, or by only one byte on any fault and then returns U+FFFD, so the next call
 * resumes at the following byte.
 */
#include "common/utf8.h"

#include <cstdint>

namespace kelvra {

char32_t 코드포인트읽기(std::string_view s, size_t& i) {
  const auto b = [&](size_t k) { return static_cast<uint8_t>(s[k]); };
  const uint8_t c = b(i);
  size_t 길이 = 0;
  char32_t 값 = 0;
  char32_t 최소 = 0;
  if (c < 0x80) {
    ++i;
    return c;
  } else if ((c & 0xE0) == 0xC0) {
    // Lead byte 110xxxxx starts a two-byte form; any value below 0x80 in it would be overlong.
    길이 = 2, 값 = c & 0x1F, 최소 = 0x80;
  } else if ((c & 0xF0) == 0xE0) {
    길이 = 3, 값 = c & 0x0F, 최소 = 0x800;
  } else if ((c & 0xF8) == 0xF0) {
    길이 = 4, 값 = c & 0x07, 최소 = 0x10000;
  } else {
    ++i;
    return 0xFFFD;
  }
  // The sequence is cut short by the end of s.
  if (i + 길이 > s.size()) {
    ++i;
    return 0xFFFD;
  }
  for (size_t k = 1; k < 길이; ++k) {
    if ((b(i + k) & 0xC0) != 0x80) {
      ++i;
      return 0xFFFD;
    }
    값 = (값 << 6) | (b(i + k) & 0x3F);
  }
  // Rejects overlong forms (C0 80 decodes to 0, below 0x80), values past U+10FFFF and UTF-16
  // surrogates.
  if (값 < 최소 || 값 > 0x10FFFF || (값 >= 0xD800 && 값 <= 0xDFFF)) {
    ++i;
    return 0xFFFD;
  }
  i += 길이;
  return 값;
}

// The branch is chosen by value range, e.g. U+AC00 is below 0x10000 and becomes the three bytes EA
// B0 80.
void 코드포인트쓰기(char32_t c, std::string& 출력) {
  if (c < 0x80) {
    출력 += static_cast<char>(c);
  } else if (c < 0x800) {
    출력 += static_cast<char>(0xC0 | (c >> 6));
    출력 += static_cast<char>(0x80 | (c & 0x3F));
  } else if (c < 0x10000) {
    출력 += static_cast<char>(0xE0 | (c >> 12));
    출력 += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
    출력 += static_cast<char>(0x80 | (c & 0x3F));
  } else {
    출력 += static_cast<char>(0xF0 | (c >> 18));
    출력 += static_cast<char>(0x80 | ((c >> 12) & 0x3F));
    출력 += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
    출력 += static_cast<char>(0x80 | (c & 0x3F));
  }
}

}  // namespace kelvra

/*
 * Formats printf-style into std::string by measuring first and then writing, and quotes values
 * with escapes for error messages.
 */
#include "common/text.h"

#include <cstdio>

namespace kelvra {

std::string 형식목록(const char* 형식문, va_list 인자) {
  va_list 복사;
  va_copy(복사, 인자);
  // A first pass with a null buffer only measures the length; the copy is needed because reading a
  // va_list uses it up.
  const int 길이 = std::vsnprintf(nullptr, 0, 형식문, 복사);
  va_end(복사);
  // An empty result and a format error (negative length) both give an empty string.
  if (길이 <= 0) return {};
  std::string 결과(static_cast<size_t>(길이), '\0');
  // The size()+1 bound lets vsnprintf put its NUL in the string's own terminator slot.
  std::vsnprintf(결과.data(), 결과.size() + 1, 형식문, 인자);
  return 결과;
}

std::string 형식(const char* 형식문, ...) {
  va_list 인자;
  va_start(인자, 형식문);
  std::string 결과 = 형식목록(형식문, 인자);
  va_end(인자);
  return 결과;
}

std::string 따옴표(std::string_view 값) {
  std::string 결과 = "\"";
  for (const unsigned char c : 값) {
    switch (c) {
      case '"':
        결과 += "\\\"";
        break;
      case '\\':
        결과 += "\\\\";
        break;
      case '\n':
        결과 += "\\n";
        break;
      case '\r':
        결과 += "\\r";
        break;
      case '\t':
        결과 += "\\t";
        break;
      default:
        // Other control bytes and DEL become \xhh; bytes from 0x80 up pass unchanged, so UTF-8
        // such as Korean stays readable.
        if (c < 0x20 || c == 0x7f) {
          결과 += 형식("\\x%02x", c);
        } else {
          결과 += static_cast<char>(c);
        }
    }
  }
  return 결과 + "\"";
}

}  // namespace kelvra

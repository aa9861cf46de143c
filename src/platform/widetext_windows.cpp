/*
 * Converts UTF-16 to UTF-8 in two WideCharToMultiByte passes: the first, with no buffer, measures
 * the byte count, and the second fills a string of exactly that size.
 */
#include "platform/widetext_windows.h"

#include <windows.h>

namespace kelvra {

std::string UTF8로(std::wstring_view 넓은) {
  if (넓은.empty()) return {};
  const int 길이 = static_cast<int>(넓은.size());
  const int 바이트 =
      WideCharToMultiByte(CP_UTF8, 0, 넓은.data(), 길이, nullptr, 0, nullptr, nullptr);
  if (바이트 <= 0) return {};
  std::string 결과(static_cast<size_t>(바이트), '\0');
  WideCharToMultiByte(CP_UTF8, 0, 넓은.data(), 길이, 결과.data(), 바이트, nullptr, nullptr);
  return 결과;
}

}  // namespace kelvra

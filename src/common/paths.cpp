/*
 * Converts between UTF-8 text and paths by reading the same bytes as char8_t and back, so no
 * code-page conversion touches the name.
 */
#include "common/paths.h"

namespace kelvra {

std::filesystem::path 경로로(std::string_view 문) {
  return std::filesystem::path(
      std::u8string(reinterpret_cast<const char8_t*>(문.data()), 문.size()));
}

std::string 경로문(const std::filesystem::path& 경로) {
  const std::u8string u = 경로.u8string();
  return std::string(reinterpret_cast<const char*>(u.data()), u.size());
}

}  // namespace kelvra

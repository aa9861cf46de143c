#include <cstdlib>

#include "platform/folders.h"

namespace kelvra {

namespace {

std::string 환경값(const char* 이름) {
  const char* 값 = std::getenv(이름);
  return 값 ? 값 : "";
}

}  // namespace

std::string 사용자자료폴더() {
  if (auto 값 = 환경값("LOCALAPPDATA"); !값.empty()) return 값;
  // The XDG base directory rule for the configuration folder.
  if (auto 값 = 환경값("XDG_CONFIG_HOME"); !값.empty()) return 값;
  if (auto 값 = 환경값("HOME"); !값.empty()) return 값 + "/.config";
  return {};
}

}  // namespace kelvra

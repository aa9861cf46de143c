#include <windows.h>

#include <string>

#include "platform/folders.h"
#include "platform/widetext_windows.h"

namespace kelvra {

namespace {

// The variable's value in UTF-8; empty when it is missing or empty.
std::string 환경값(const wchar_t* 이름) {
  const DWORD 길이 = GetEnvironmentVariableW(이름, nullptr, 0);
  if (길이 <= 1) return {};
  std::wstring 넓은(길이, L'\0');
  const DWORD 읽음 = GetEnvironmentVariableW(이름, 넓은.data(), 길이);
  if (읽음 == 0 || 읽음 >= 길이) return {};
  넓은.resize(읽음);
  return UTF8로(넓은);
}

}  // namespace

std::string 사용자자료폴더() {
  if (auto 값 = 환경값(L"LOCALAPPDATA"); !값.empty()) return 값;
  // The roaming application-data folder is the user's configuration folder.
  return 환경값(L"APPDATA");
}

}  // namespace kelvra

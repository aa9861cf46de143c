#include "relay/http_client.h"

#include <cctype>

#include "common/text.h"

namespace kelvra {
namespace {

bool 토큰글자(unsigned char c) {
  if (std::isalnum(c)) return true;
  static constexpr std::string_view 기호 = "!#$%&'*+-.^_`|~";
  return 기호.find(static_cast<char>(c)) != std::string_view::npos;
}

bool 토큰인가(std::string_view 문) {
  if (문.empty()) return false;
  for (unsigned char c : 문)
    if (!토큰글자(c)) return false;
  return true;
}

std::string_view 공백다듬기(std::string_view 문) {
  while (!문.empty() && (문.front() == ' ' || 문.front() == '\t')) 문.remove_prefix(1);
  while (!문.empty() &&
         (문.back() == ' ' || 문.back() == '\t' || 문.back() == '\r' || 문.back() == '\n'))
    문.remove_suffix(1);
  return 문;
}

}  // namespace

std::string 머리이름정규(std::string_view 이름) {
  std::string 결과(이름);
  if (!토큰인가(이름)) return 결과;
  bool 위로 = true;
  for (char& c : 결과) {
    c = 위로 ? static_cast<char>(std::toupper(static_cast<unsigned char>(c)))
             : static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    위로 = c == '-';
  }
  return 결과;
}

void 머리줄더하기(머리맵& 머리, std::string_view 줄) {
  const auto 쌍점 = 줄.find(':');
  if (쌍점 == std::string_view::npos || 줄.starts_with("HTTP/")) return;
  머리[머리이름정규(공백다듬기(줄.substr(0, 쌍점)))].emplace_back(공백다듬기(줄.substr(쌍점 + 1)));
}

오류 HTTP클라이언트::만들기검사(const HTTP요청& 요청) {
  const std::string_view 방법 = 요청.방법, 주소 = 요청.주소;
  // A value from outside (a token) must not be able to add header lines.
  for (const auto& [이름, 값] : 요청.머리) {
    if (!토큰인가(이름) || 값.find_first_of(std::string_view("\r\n\0", 3)) != std::string::npos)
      return 오류만들기("잘못된 요청 머리 %s", 따옴표(이름).c_str());
  }
  if (!토큰인가(방법)) return 오류만들기("잘못된 요청 방법 %s", 따옴표(방법).c_str());
  // URL parsers guess where a browser would ("http:/api" and "http:///api"
  // become the host "api"); an address without "scheme://host" is malformed here.
  const auto 끝 = 주소.find("://");
  if (끝 == std::string_view::npos || 끝 + 3 == 주소.size() ||
      std::string_view("/?#").find(주소[끝 + 3]) != std::string_view::npos)
    return 오류만들기("요청 주소에 호스트가 없습니다: %s", 따옴표(주소).c_str());
  return 주소검사(주소);
}

}  // namespace kelvra

#include "relay/proxy.h"

#include <algorithm>
#include <cctype>

namespace kelvra {

namespace {

std::string 소문자(std::string_view 문) {
  std::string 결과(문);
  std::transform(결과.begin(), 결과.end(), 결과.begin(),
                 [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
  return 결과;
}

bool 루프백인가(std::string_view 호스트) {
  return 호스트 == "localhost" || 호스트 == "::1" || 호스트.starts_with("127.");
}

// One no_proxy entry: "*", a host, or a domain (with or without a leading
// dot) that covers its subdomains; a ":port" on the entry is ignored.
bool 예외맞나(std::string_view 항목, std::string_view 호스트) {
  if (항목 == "*") return true;
  if (const auto 쌍점 = 항목.rfind(':'); 쌍점 != std::string_view::npos && 항목.find(':') == 쌍점)
    항목 = 항목.substr(0, 쌍점);
  if (항목.starts_with(".")) 항목.remove_prefix(1);
  if (항목.empty()) return false;
  if (호스트 == 항목) return true;
  return 호스트.size() > 항목.size() && 호스트.ends_with(항목) &&
         호스트[호스트.size() - 항목.size() - 1] == '.';
}

bool 예외목록에있나(std::string_view 목록, std::string_view 호스트) {
  while (!목록.empty()) {
    const auto 쉼표 = 목록.find(',');
    std::string_view 항목 = 목록.substr(0, 쉼표);
    while (!항목.empty() && std::isspace(static_cast<unsigned char>(항목.front())))
      항목.remove_prefix(1);
    while (!항목.empty() && std::isspace(static_cast<unsigned char>(항목.back())))
      항목.remove_suffix(1);
    if (예외맞나(소문자(항목), 호스트)) return true;
    if (쉼표 == std::string_view::npos) break;
    목록.remove_prefix(쉼표 + 1);
  }
  return false;
}

// "http://user:pw@proxy:3128/" -> "proxy:3128" with the credentials apart, as
// WinHTTP takes them.
프록시선택 지정프록시(std::string_view 값) {
  프록시선택 결과{프록시선택::지정, "", "", ""};
  if (const auto 끝 = 값.find("://"); 끝 != std::string_view::npos) 값.remove_prefix(끝 + 3);
  while (!값.empty() && 값.back() == '/') 값.remove_suffix(1);
  if (const auto 골뱅이 = 값.rfind('@'); 골뱅이 != std::string_view::npos) {
    const std::string_view 자격 = 값.substr(0, 골뱅이);
    const auto 쌍점 = 자격.find(':');
    결과.사용자 = 자격.substr(0, 쌍점);
    if (쌍점 != std::string_view::npos) 결과.암호 = 자격.substr(쌍점 + 1);
    값.remove_prefix(골뱅이 + 1);
  }
  결과.주소 = 값;
  return 결과;
}

}  // namespace

프록시선택 프록시고르기(std::string_view 체계, std::string_view 호스트, const 환경읽개& 환경) {
  const std::string 작은호스트 = 소문자(호스트);
  if (루프백인가(작은호스트)) return {프록시선택::직접, "", "", ""};
  auto 값 = [&](const char* 작은, const char* 큰) {
    std::string v = 환경(작은);
    return v.empty() && 큰 ? 환경(큰) : v;
  };
  std::string 예외 = 값("no_proxy", "NO_PROXY");
  if (예외목록에있나(예외, 작은호스트)) return {프록시선택::직접, "", "", ""};
  // HTTP_PROXY is not read: in CGI programs a request header can set it.
  std::string 지정 = 체계 == "https" ? 값("https_proxy", "HTTPS_PROXY") : 값("http_proxy", nullptr);
  if (지정.empty()) 지정 = 값("all_proxy", "ALL_PROXY");
  if (지정.empty()) return {};
  return 지정프록시(지정);
}

}  // namespace kelvra

// Which proxy a request takes on Windows, from the proxy variables that
// command-line tools on Linux honour (https_proxy, http_proxy, all_proxy,
// no_proxy, and their upper-case forms except HTTP_PROXY).
#pragma once

#include <functional>
#include <optional>
#include <string>
#include <string_view>

namespace kelvra {

// Reads one environment variable; empty when it is not set.
using 환경읽개 = std::function<std::string(const char* 이름)>;

struct 프록시선택 {
  enum 종류 { 시스템설정, 직접, 지정 } 방식 = 시스템설정;
  std::string 주소;          // "host:port" for 지정
  std::string 사용자, 암호;  // from "user:password@" in the variable, if any
};

// 체계 is "http" or "https", 호스트 the host of the request without port or
// brackets. Loopback hosts and hosts that no_proxy names go direct; otherwise
// the variable for the scheme (then all_proxy) names the proxy; without any,
// the system's own proxy settings decide.
프록시선택 프록시고르기(std::string_view 체계, std::string_view 호스트, const 환경읽개& 환경);

}  // namespace kelvra

// 프록시고르기: which proxy each request takes from the proxy variables.
#include <gtest/gtest.h>

#include <map>

#include "relay/proxy.h"

namespace kelvra {
namespace {

// Each row gives the environment as a map, a scheme, a host and the full expected choice; all four
// fields of the result are compared.
TEST(ProxyChoice, Table) {
  using 변수들 = std::map<std::string, std::string>;
  struct 경우 {
    const char* 이름;
    변수들 환경;
    const char *체계, *호스트;
    프록시선택 기대;
  };
  // The expected system-settings and direct results carry an empty address and empty credentials,
  // since those fields are compared too.
  const 프록시선택 시스템{프록시선택::시스템설정, "", "", ""}, 직접{프록시선택::직접, "", "", ""};
  auto 지정 = [](std::string 주소, std::string 사용자 = "", std::string 암호 = "") {
    return 프록시선택{프록시선택::지정, 주소, 사용자, 암호};
  };
  // Sets both lower-case variables, so the request's scheme alone decides which one is used.
  const 변수들 둘다{{"https_proxy", "http://p:3128"}, {"http_proxy", "http://q:8080/"}};
  for (const 경우& c : std::vector<경우>{
           {"nothing set: system settings", {}, "https", "relay.example", 시스템},
           {"https variable", 둘다, "https", "relay.example", 지정("p:3128")},
           {"http variable", 둘다, "http", "relay.example", 지정("q:8080")},
           {"upper case https", {{"HTTPS_PROXY", "p:1"}}, "https", "r", 지정("p:1")},
           {"upper-case HTTP_PROXY is not read", {{"HTTP_PROXY", "p:1"}}, "http", "r", 시스템},
           {"all_proxy as the fallback", {{"ALL_PROXY", "http://a:1"}}, "http", "r", 지정("a:1")},
           {"credentials apart",
            {{"https_proxy", "http://u:pw@p:3128"}},
            "https",
            "r",
            지정("p:3128", "u", "pw")},
           {"loopback address", 둘다, "https", "127.0.0.1", 직접},
           {"loopback name", 둘다, "http", "LocalHost", 직접},
           {"loopback IPv6", 둘다, "http", "::1", 직접},
           {"no_proxy domain covers subdomains",
            {{"https_proxy", "p:1"}, {"no_proxy", "example.com"}},
            "https",
            "relay.example.com",
            직접},
           {"no_proxy leading dot and spaces",
            {{"https_proxy", "p:1"}, {"no_proxy", "a.b, .example.com"}},
            "https",
            "example.com",
            직접},
           {"no_proxy is not a substring match",
            {{"https_proxy", "p:1"}, {"no_proxy", "example.com"}},
            "https",
            "badexample.com",
            지정("p:1")},
           {"no_proxy star", {{"https_proxy", "p:1"}, {"NO_PROXY", "*"}}, "https", "r", 직접},
       }) {
    SCOPED_TRACE(c.이름);
    // Reader backed by the row's map: an absent name yields an empty string, matching the rule
    // that an unset variable reads as empty.
    const 프록시선택 선택 = 프록시고르기(c.체계, c.호스트, [&](const char* 이름) {
      const auto 찾음 = c.환경.find(이름);
      return 찾음 == c.환경.end() ? std::string() : 찾음->second;
    });
    EXPECT_EQ(선택.방식, c.기대.방식);
    EXPECT_EQ(선택.주소, c.기대.주소);
    EXPECT_EQ(선택.사용자, c.기대.사용자);
    EXPECT_EQ(선택.암호, c.기대.암호);
  }
}

}  // namespace
}  // namespace kelvra

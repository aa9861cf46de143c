// kelvra-v3dump: looks at captured v3 traffic.
//
//   kelvra-v3dump [-code CODE [-from host|viewer]] [-encode] < items
//
// Reads one item per line. Without -encode an item is a message (or, with
// -code, a sealed envelope of that room) in hexadecimal or Base64, and one
// JSON object per item is printed. With -encode the items are such JSON
// objects and their bytes are printed in hexadecimal (sealed again with
// -code, using the epoch and sequence number of "봉투").
#include <cstdio>
#include <iostream>
#include <string>
#include <string_view>

#include "relay/protocol.h"
#include "v3/v3session.h"
#include "v3json.h"

namespace {

int 사용법() {
  std::fprintf(stderr,
               "사용법: kelvra-v3dump [-code CODE [-from host|viewer]] [-encode] < 항목들\n");
  return 2;
}

}  // namespace

int main(int 인자수, char** 인자) {
  using namespace kelvra;
  검사설정 설정;
  bool 만들기 = false;
  std::string 코드, 보낸쪽 = "host";
  for (int i = 1; i < 인자수; ++i) {
    std::string_view a = 인자[i];
    if (a.starts_with("--")) a.remove_prefix(1);
    std::string 값;
    const size_t 같음 = a.find('=');
    if (같음 != std::string_view::npos) {
      값 = std::string(a.substr(같음 + 1));
      a = a.substr(0, 같음);
    }
    const auto 다음값 = [&]() -> bool {
      if (같음 != std::string_view::npos) return true;
      if (i + 1 >= 인자수) return false;
      값 = 인자[++i];
      return true;
    };
    if (a == "-encode") {
      만들기 = true;
    } else if (a == "-code") {
      if (!다음값()) return 사용법();
      코드 = 값;
    } else if (a == "-from") {
      if (!다음값()) return 사용법();
      보낸쪽 = 값;
    } else {
      return 사용법();
    }
  }
  if (보낸쪽 != "host" && 보낸쪽 != "viewer") return 사용법();
  if (!코드.empty()) {
    if (!코드유효(정규화(코드))) {
      std::fprintf(stderr, "잘못된 코드입니다\n");
      return 2;
    }
    설정.봉투 = true;
    설정.키 = 키(정규화(코드));
    설정.방향 = 보낸쪽 == "host" ? 호스트방향 : 뷰어방향;
  }
  for (std::string 줄; std::getline(std::cin, 줄);) {
    if (줄.find_first_not_of(" \t\r") == std::string::npos) continue;
    std::cout << (만들기 ? 항목만들기(줄, 설정) : 항목풀기(줄, 설정)) << '\n';
  }
  return 0;
}

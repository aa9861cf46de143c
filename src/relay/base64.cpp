#include "relay/base64.h"

#include "platform/crypto.h"

namespace kelvra {

바이트열 b64(바이트뷰 입력) { return base64부호(입력); }

namespace {
bool 공백인가(uint8_t c) {
  return c == ' ' || c == '\t' || c == '\n' || c == '\r' || c == '\v' || c == '\f';
}

bool 글자인가(uint8_t c) {
  return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '+' ||
         c == '/';
}
}  // namespace

std::pair<바이트열, bool> b64풀기(바이트뷰 입력) {
  while (!입력.empty() && 공백인가(입력.front())) 입력 = 입력.subspan(1);
  while (!입력.empty() && 공백인가(입력.back())) 입력 = 입력.first(입력.size() - 1);
  if (입력.empty() || 입력.size() % 4 != 0) return {{}, false};
  // "=" may only fill the last one or two places; the system decoders do not
  // all check that.
  size_t 채움 = 0;
  while (채움 < 2 && 입력[입력.size() - 1 - 채움] == '=') ++채움;
  for (size_t i = 0; i < 입력.size() - 채움; ++i) {
    if (!글자인가(입력[i])) return {{}, false};
  }
  auto 출력 = base64풀이(입력);
  if (!출력) return {{}, false};
  return {std::move(*출력), true};
}

}  // namespace kelvra

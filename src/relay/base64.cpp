#include "relay/base64.h"

#include <openssl/evp.h>

namespace kelvra {

바이트열 b64(바이트뷰 입력) {
  바이트열 출력(4 * ((입력.size() + 2) / 3) + 1);  // EVP_EncodeBlock adds a NUL
  const int 길이 = EVP_EncodeBlock(출력.data(), 입력.data(), static_cast<int>(입력.size()));
  출력.resize(static_cast<size_t>(길이));
  return 출력;
}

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
  // "=" may only fill the last one or two places; EVP_DecodeBlock does not check that.
  size_t 채움 = 0;
  while (채움 < 2 && 입력[입력.size() - 1 - 채움] == '=') ++채움;
  for (size_t i = 0; i < 입력.size() - 채움; ++i) {
    if (!글자인가(입력[i])) return {{}, false};
  }
  바이트열 출력(입력.size() / 4 * 3);
  const int 길이 = EVP_DecodeBlock(출력.data(), 입력.data(), static_cast<int>(입력.size()));
  if (길이 < 0) return {{}, false};
  출력.resize(static_cast<size_t>(길이) - 채움);
  return {std::move(출력), true};
}

}  // namespace kelvra

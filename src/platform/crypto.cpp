#include <algorithm>

#include "platform/crypto.h"

namespace kelvra {

// RFC 5869 over HMAC-SHA256; the same on every system, so one known answer
// covers both builds.
void hkdf256(바이트뷰 재료, 바이트뷰 소금, 바이트뷰 정보, std::span<uint8_t> 출력) {
  const 요약256 고정키 = hmac256요약(소금, 재료);
  바이트열 블록;
  요약256 이전{};
  size_t 이전길이 = 0;
  for (size_t 위치 = 0, 번호 = 1; 위치 < 출력.size(); ++번호) {
    블록.assign(이전.begin(), 이전.begin() + 이전길이);
    블록.insert(블록.end(), 정보.begin(), 정보.end());
    블록.push_back(static_cast<uint8_t>(번호));
    이전 = hmac256요약(고정키, 블록);
    이전길이 = 이전.size();
    const size_t n = std::min(이전.size(), 출력.size() - 위치);
    std::copy_n(이전.begin(), n, 출력.begin() + static_cast<std::ptrdiff_t>(위치));
    위치 += n;
  }
}

}  // namespace kelvra

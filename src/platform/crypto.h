// The cryptographic primitives, one implementation per system: OpenSSL on
// Linux (crypto_openssl.cpp), the system's CNG on Windows (crypto_windows.cpp).
// Every function is safe to call from several threads at once.
#pragma once

#include <array>
#include <cstdint>
#include <initializer_list>
#include <optional>
#include <span>

#include "common/bytes.h"

namespace kelvra {

using 요약256 = std::array<uint8_t, 32>;

// SHA-256 of the pieces one after another.
요약256 sha256요약(std::initializer_list<바이트뷰> 조각들);
inline 요약256 sha256요약(바이트뷰 자료) { return sha256요약({자료}); }

요약256 hmac256요약(바이트뷰 키, 바이트뷰 자료);

// HKDF-SHA256 (extract, then expand to 출력.size() bytes, at most 8160).
void hkdf256(바이트뷰 재료, 바이트뷰 소금, 바이트뷰 정보, std::span<uint8_t> 출력);

// Fills 출력 from the system's secure random source; false when it failed.
bool 보안난수(std::span<uint8_t> 출력);

// Compares in a time that depends on the length only; false when the lengths
// differ.
bool 상수시간같음(바이트뷰 가, 바이트뷰 나);

// AES-GCM with a 12-byte nonce and a 16-byte tag; the key is 16, 24 or 32
// bytes long. 봉하기 writes the ciphertext and then the tag, 평문.size() + 16
// bytes; 열기 writes 암호문.size() - 16 bytes and is false when the tag does
// not match (or the sizes are wrong).
bool aesgcm봉하기(바이트뷰 키, 바이트뷰 논스, 바이트뷰 평문, 바이트뷰 연관,
                  std::span<uint8_t> 출력);
bool aesgcm열기(바이트뷰 키, 바이트뷰 논스, 바이트뷰 암호문, 바이트뷰 연관,
                std::span<uint8_t> 출력);

// Standard Base64 with padding.
바이트열 base64부호(바이트뷰 입력);
// Decodes text that is already known to be well formed: a multiple of 4 long,
// only alphabet characters, and "=" only as the last one or two.
std::optional<바이트열> base64풀이(바이트뷰 입력);

}  // namespace kelvra

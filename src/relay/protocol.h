// The connection code and everything derived from it: the room id, the proof
// of knowing the code, the room key, and the v1 sealed blob.
//
// v1 sealed blob:
//   bytes 0..11   nonce, fresh from the secure random source for every blob
//   bytes 12..    AES-256-GCM ciphertext of the plaintext (no additional data)
//   last 16       GCM tag
// A blob is at least 28 bytes long; an empty plaintext gives exactly 28.
#pragma once

#include <array>
#include <string>
#include <string_view>
#include <utility>

#include "common/bytes.h"
#include "common/error.h"

namespace kelvra {

inline constexpr char 코드글자[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZ234567";
inline constexpr size_t 코드길이 = 10;
inline constexpr char 증명표지[] = "proof:";
inline constexpr size_t 논스길이 = 12;
inline constexpr size_t 태그길이 = 16;

using 방키 = std::array<uint8_t, 32>;

// A new random code of ten characters of 코드글자.
std::string 코드생성();
// Upper case (simple Unicode mapping, per code point) without "-", spaces,
// tabs, carriage returns and line feeds.
std::string 정규화(std::string_view 코드);
bool 코드유효(std::string_view 코드);
// "ABCDE-FGHIJ" when the normal form is ten bytes long, else the normal form.
std::string 표기(std::string_view 코드);

std::string sha256hex(std::string_view 문);
std::string 방(std::string_view 코드);
std::string 증명(std::string_view 코드);
방키 키(std::string_view 코드);

// AES-GCM with a 12-byte nonce and a 16-byte tag. Copyable, stateless between
// calls, safe to use from several threads at once.
class GCM {
 public:
  // Ciphertext followed by the tag.
  바이트열 봉하기(바이트뷰 논스, 바이트뷰 평문, 바이트뷰 연관 = {}) const;
  // The plaintext, or an 오류종류::인증실패 error.
  std::pair<바이트열, 오류> 열기(바이트뷰 논스, 바이트뷰 암호문, 바이트뷰 연관 = {}) const;

 private:
  friend std::pair<GCM, 오류> gcm(바이트뷰 키);
  바이트열 키_;
};

// Fails unless the key is 16, 24 or 32 bytes long.
std::pair<GCM, 오류> gcm(바이트뷰 키);

// Fills 출력 from the secure random source.
오류 난수채우기(std::span<uint8_t> 출력);

std::pair<바이트열, 오류> 봉인(바이트뷰 평문, const 방키& 키);
std::pair<바이트열, 오류> 개봉(바이트뷰 봉인본, const 방키& 키);

}  // namespace kelvra

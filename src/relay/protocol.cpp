/*
 * Derives everything from a connection code: generating codes, checking them, showing them, the
 * room id, the proof, the room key, and sealed blobs. Every derivation normalizes the code first,
 * so "abcde-fghij" and "ABCDE-FGHIJ" give the same values. Sealing prepends a fresh random nonce
 * to AES-GCM output, and opening splits it back off. Failures of the random source or of
 * encryption abort the process instead of returning an error.
 */
#include "relay/protocol.h"

#include <cstdio>
#include <cstdlib>
#include <memory>

#include "common/text.h"
#include "common/utf8.h"
#include "platform/crypto.h"
#include "platform/textcase.h"

namespace kelvra {

namespace {

[[noreturn]] void 치명(const char* 문) {
  std::fprintf(stderr, "%s\n", 문);
  std::abort();
}

char32_t 대문자(char32_t c) {
  // ASCII letters are shifted directly; other code points go to 유니코드대문자.
  if (c < 0x80) return (c >= 'a' && c <= 'z') ? c - 32 : c;
  return 유니코드대문자(c);
}

// Every failure to open (wrong key, changed bytes, bad nonce length) reports this one text and
// kind.
const std::string 인증실패문 = "메시지 인증에 실패했습니다";

bool 키길이맞나(size_t 길이) { return 길이 == 16 || 길이 == 24 || 길이 == 32; }

}  // namespace

std::string 코드생성() {
  uint8_t 난수[코드길이];
  if (!보안난수(난수)) 치명("보안 난수를 얻지 못했습니다");
  std::string 코드(코드길이, ' ');
  // The low five bits of each random byte index the 32-letter alphabet. Since 32 divides 256,
  // every letter is equally likely; byte 0x41 gives index 1, 'B'.
  for (size_t i = 0; i < 코드길이; ++i) 코드[i] = 코드글자[난수[i] & 31];
  return 코드;
}

std::string 정규화(std::string_view 코드) {
  std::string 결과;
  결과.reserve(코드.size());
  for (size_t i = 0; i < 코드.size();) {
    const char32_t c = 대문자(코드포인트읽기(코드, i));
    // Separators are dropped without being written; everything else is kept upper-cased.
    if (c == '-' || c == ' ' || c == '\t' || c == '\r' || c == '\n') continue;
    코드포인트쓰기(c, 결과);
  }
  return 결과;
}

bool 코드유효(std::string_view 코드) {
  // Every character of the alphabet is one byte, so ten valid code points are
  // exactly ten bytes of the alphabet.
  const std::string 정규 = 정규화(코드);
  if (정규.size() != 코드길이) return false;
  return 정규.find_first_not_of(코드글자) == std::string::npos;
}

std::string 표기(std::string_view 코드) {
  const std::string 정규 = 정규화(코드);
  // For example, "abc-de" normalizes to "ABCDE", which is returned without a dash.
  if (정규.size() != 코드길이) return 정규;
  return 정규.substr(0, 5) + "-" + 정규.substr(5);
}

std::string sha256hex(std::string_view 문) { return 십육진(sha256요약(바이트로(문))); }

// The different prefixes ("room:" versus 증명표지) give unrelated hashes for the same code.
std::string 방(std::string_view 코드) { return sha256hex("room:" + 정규화(코드)); }

std::string 증명(std::string_view 코드) { return sha256hex(증명표지 + 정규화(코드)); }

방키 키(std::string_view 코드) {
  static constexpr char 소금[] = "lumen-bridge-kdf-salt-v9";
  static constexpr char 정보[] = "aesgcm";
  // The input keying material is the SHA-256 of the normal form. HKDF with the fixed salt and info
  // fills all 32 bytes of 방키.
  const 요약256 재료 = sha256요약(바이트로(정규화(코드)));
  방키 결과{};
  hkdf256(재료, 바이트로(소금), 바이트로(정보), 결과);
  return 결과;
}

std::pair<GCM, 오류> gcm(바이트뷰 키) {
  if (!키길이맞나(키.size())) return {GCM{}, 오류만들기("잘못된 AES 키 길이 %zu", 키.size())};
  GCM 결과;
  결과.키_.assign(키.begin(), 키.end());
  return {std::move(결과), 오류{}};
}

바이트열 GCM::봉하기(바이트뷰 논스, 바이트뷰 평문, 바이트뷰 연관) const {
  // GCM output is the ciphertext, as long as the plaintext, followed by the 16-byte tag.
  바이트열 출력(평문.size() + 태그길이);
  if (!aesgcm봉하기(키_, 논스, 평문, 연관, 출력)) 치명("AES-GCM 암호화에 실패했습니다");
  return 출력;
}

std::pair<바이트열, 오류> GCM::열기(바이트뷰 논스, 바이트뷰 암호문, 바이트뷰 연관) const {
  const 오류 인증실패(인증실패문, 오류종류::인증실패);
  // A short input or a wrong nonce length gives the same authentication error as a bad tag.
  if (암호문.size() < 태그길이 || 논스.size() != 논스길이) return {{}, 인증실패};
  바이트열 평문(암호문.size() - 태그길이);
  if (!aesgcm열기(키_, 논스, 암호문, 연관, 평문)) return {{}, 인증실패};
  return {std::move(평문), 오류{}};
}

오류 난수채우기(std::span<uint8_t> 출력) {
  if (!보안난수(출력)) return 오류("보안 난수를 얻지 못했습니다");
  return {};
}

std::pair<바이트열, 오류> 봉인(바이트뷰 평문, const 방키& 키값) {
  auto [봉인기, 오] = gcm(키값);
  if (오) return {{}, 오};
  바이트열 논스(논스길이);
  if (오류 난오 = 난수채우기(논스)) return {{}, 난오};
  바이트열 암호문 = 봉인기.봉하기(논스, 평문);
  // The blob is nonce, then ciphertext, then tag; an empty plaintext gives 12 + 16 = 28 bytes.
  논스.insert(논스.end(), 암호문.begin(), 암호문.end());
  return {std::move(논스), 오류{}};
}

std::pair<바이트열, 오류> 개봉(바이트뷰 봉인본, const 방키& 키값) {
  auto [봉인기, 오] = gcm(키값);
  if (오) return {{}, 오};
  // A blob below 28 bytes gets its own error, not the authentication kind.
  if (봉인본.size() < 논스길이 + 태그길이) return {{}, 오류("봉인본이 너무 짧습니다")};
  return 봉인기.열기(봉인본.first(논스길이), 봉인본.subspan(논스길이));
}

}  // namespace kelvra

#include "relay/protocol.h"

#include <locale.h>
#include <openssl/core_names.h>
#include <openssl/evp.h>
#include <openssl/kdf.h>
#include <openssl/rand.h>
#include <openssl/sha.h>
#include <wctype.h>

#include <cstdio>
#include <cstdlib>
#include <memory>

#include "common/text.h"
#include "common/utf8.h"

namespace kelvra {

namespace {

[[noreturn]] void 치명(const char* 문) {
  std::fprintf(stderr, "%s\n", 문);
  std::abort();
}

// The C.UTF-8 locale carries the simple Unicode case mapping (so that, for
// example, "ı" becomes "I"), whatever locale the process runs in.
char32_t 대문자(char32_t c) {
  static const locale_t 유니코드 = newlocale(LC_CTYPE_MASK, "C.UTF-8", static_cast<locale_t>(0));
  if (c < 0x80) return (c >= 'a' && c <= 'z') ? c - 32 : c;
  if (!유니코드) return c;
  return static_cast<char32_t>(towupper_l(static_cast<wint_t>(c), 유니코드));
}

std::array<uint8_t, 32> sha256(바이트뷰 입력) {
  std::array<uint8_t, 32> 요약{};
  SHA256(입력.data(), 입력.size(), 요약.data());
  return 요약;
}

const std::string 인증실패문 = "메시지 인증에 실패했습니다";

using 암호문맥 = std::unique_ptr<EVP_CIPHER_CTX, decltype(&EVP_CIPHER_CTX_free)>;

const EVP_CIPHER* gcm암호(size_t 키길이) {
  switch (키길이) {
    case 16:
      return EVP_aes_128_gcm();
    case 24:
      return EVP_aes_192_gcm();
    case 32:
      return EVP_aes_256_gcm();
    default:
      return nullptr;
  }
}

// Sets up ctx for one GCM operation with a 12-byte nonce; false on failure.
bool gcm시작(EVP_CIPHER_CTX* ctx, bool 암호화, 바이트뷰 키, 바이트뷰 논스, 바이트뷰 연관) {
  const EVP_CIPHER* 암호 = gcm암호(키.size());
  int 길이 = 0;
  return 논스.size() == 논스길이 &&
         EVP_CipherInit_ex(ctx, 암호, nullptr, nullptr, nullptr, 암호화) == 1 &&
         EVP_CIPHER_CTX_ctrl(ctx, EVP_CTRL_GCM_SET_IVLEN, 논스길이, nullptr) == 1 &&
         EVP_CipherInit_ex(ctx, nullptr, nullptr, 키.data(), 논스.data(), 암호화) == 1 &&
         (연관.empty() ||
          EVP_CipherUpdate(ctx, nullptr, &길이, 연관.data(), static_cast<int>(연관.size())) == 1);
}

}  // namespace

std::string 코드생성() {
  uint8_t 난수[코드길이];
  if (RAND_bytes(난수, sizeof 난수) != 1) 치명("보안 난수를 얻지 못했습니다");
  std::string 코드(코드길이, ' ');
  for (size_t i = 0; i < 코드길이; ++i) 코드[i] = 코드글자[난수[i] & 31];
  return 코드;
}

std::string 정규화(std::string_view 코드) {
  std::string 결과;
  결과.reserve(코드.size());
  for (size_t i = 0; i < 코드.size();) {
    const char32_t c = 대문자(코드포인트읽기(코드, i));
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
  if (정규.size() != 코드길이) return 정규;
  return 정규.substr(0, 5) + "-" + 정규.substr(5);
}

std::string sha256hex(std::string_view 문) { return 십육진(sha256(바이트로(문))); }

std::string 방(std::string_view 코드) { return sha256hex("room:" + 정규화(코드)); }

std::string 증명(std::string_view 코드) { return sha256hex(증명표지 + 정규화(코드)); }

방키 키(std::string_view 코드) {
  static constexpr char 소금[] = "lumen-bridge-kdf-salt-v9";
  static constexpr char 정보[] = "aesgcm";
  auto 재료 = sha256(바이트로(정규화(코드)));
  방키 결과{};
  EVP_KDF* kdf = EVP_KDF_fetch(nullptr, "HKDF", nullptr);
  EVP_KDF_CTX* ctx = kdf ? EVP_KDF_CTX_new(kdf) : nullptr;
  char 요약이름[] = "SHA256";
  const OSSL_PARAM 인자[] = {
      OSSL_PARAM_construct_utf8_string(OSSL_KDF_PARAM_DIGEST, 요약이름, 0),
      OSSL_PARAM_construct_octet_string(OSSL_KDF_PARAM_KEY, 재료.data(), 재료.size()),
      OSSL_PARAM_construct_octet_string(OSSL_KDF_PARAM_SALT, const_cast<char*>(소금),
                                        sizeof 소금 - 1),
      OSSL_PARAM_construct_octet_string(OSSL_KDF_PARAM_INFO, const_cast<char*>(정보),
                                        sizeof 정보 - 1),
      OSSL_PARAM_construct_end(),
  };
  const bool 됨 = ctx && EVP_KDF_derive(ctx, 결과.data(), 결과.size(), 인자) == 1;
  EVP_KDF_CTX_free(ctx);
  EVP_KDF_free(kdf);
  if (!됨) 치명("방 키를 만들지 못했습니다");
  return 결과;
}

std::pair<GCM, 오류> gcm(바이트뷰 키) {
  if (!gcm암호(키.size())) return {GCM{}, 오류만들기("잘못된 AES 키 길이 %zu", 키.size())};
  GCM 결과;
  결과.키_.assign(키.begin(), 키.end());
  return {std::move(결과), 오류{}};
}

바이트열 GCM::봉하기(바이트뷰 논스, 바이트뷰 평문, 바이트뷰 연관) const {
  암호문맥 ctx(EVP_CIPHER_CTX_new(), EVP_CIPHER_CTX_free);
  바이트열 출력(평문.size() + 태그길이);
  int 길이 = 0, 끝길이 = 0;
  if (!ctx || !gcm시작(ctx.get(), true, 키_, 논스, 연관) ||
      EVP_EncryptUpdate(ctx.get(), 출력.data(), &길이, 평문.data(),
                        static_cast<int>(평문.size())) != 1 ||
      EVP_EncryptFinal_ex(ctx.get(), 출력.data() + 길이, &끝길이) != 1 ||
      EVP_CIPHER_CTX_ctrl(ctx.get(), EVP_CTRL_GCM_GET_TAG, 태그길이, 출력.data() + 평문.size()) !=
          1) {
    치명("AES-GCM 암호화에 실패했습니다");
  }
  return 출력;
}

std::pair<바이트열, 오류> GCM::열기(바이트뷰 논스, 바이트뷰 암호문, 바이트뷰 연관) const {
  const 오류 인증실패(인증실패문, 오류종류::인증실패);
  if (암호문.size() < 태그길이) return {{}, 인증실패};
  const size_t 본문길이 = 암호문.size() - 태그길이;
  암호문맥 ctx(EVP_CIPHER_CTX_new(), EVP_CIPHER_CTX_free);
  바이트열 평문(본문길이);
  uint8_t 태그[태그길이];
  std::copy(암호문.begin() + 본문길이, 암호문.end(), 태그);
  int 길이 = 0, 끝길이 = 0;
  if (!ctx || !gcm시작(ctx.get(), false, 키_, 논스, 연관) ||
      EVP_DecryptUpdate(ctx.get(), 평문.data(), &길이, 암호문.data(), static_cast<int>(본문길이)) !=
          1 ||
      EVP_CIPHER_CTX_ctrl(ctx.get(), EVP_CTRL_GCM_SET_TAG, 태그길이, 태그) != 1 ||
      EVP_DecryptFinal_ex(ctx.get(), 평문.data() + 길이, &끝길이) != 1) {
    return {{}, 인증실패};
  }
  return {std::move(평문), 오류{}};
}

오류 난수채우기(std::span<uint8_t> 출력) {
  if (RAND_bytes(출력.data(), static_cast<int>(출력.size())) != 1) {
    return 오류("보안 난수를 얻지 못했습니다");
  }
  return {};
}

std::pair<바이트열, 오류> 봉인(바이트뷰 평문, const 방키& 키값) {
  auto [봉인기, 오] = gcm(키값);
  if (오) return {{}, 오};
  바이트열 논스(논스길이);
  if (오류 난오 = 난수채우기(논스)) return {{}, 난오};
  바이트열 암호문 = 봉인기.봉하기(논스, 평문);
  논스.insert(논스.end(), 암호문.begin(), 암호문.end());
  return {std::move(논스), 오류{}};
}

std::pair<바이트열, 오류> 개봉(바이트뷰 봉인본, const 방키& 키값) {
  auto [봉인기, 오] = gcm(키값);
  if (오) return {{}, 오};
  if (봉인본.size() < 논스길이 + 태그길이) return {{}, 오류("봉인본이 너무 짧습니다")};
  return 봉인기.열기(봉인본.first(논스길이), 봉인본.subspan(논스길이));
}

}  // namespace kelvra

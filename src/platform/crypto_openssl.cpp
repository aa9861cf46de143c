/*
 * Implements the declared primitives on OpenSSL: SHA-256 through an EVP digest, HMAC-SHA256
 * through the one-shot HMAC call, random bytes from RAND_bytes, comparison through CRYPTO_memcmp,
 * and Base64 through the EVP block encoder and decoder. Both AES-GCM functions share gcm시작, which
 * chooses the cipher by key length, sets the 12-byte nonce and feeds the associated data before
 * any body bytes; each then runs its update and final steps and moves the 16-byte tag at the end
 * of the ciphertext.
 */
#include <openssl/crypto.h>
#include <openssl/evp.h>
#include <openssl/hmac.h>
#include <openssl/rand.h>

#include <memory>

#include "platform/crypto.h"

namespace kelvra {

namespace {

using 암호문맥 = std::unique_ptr<EVP_CIPHER_CTX, decltype(&EVP_CIPHER_CTX_free)>;

// 논스크기 gates every nonce; 태그크기 fixes where the tag sits at the end of the ciphertext.
constexpr size_t 논스크기 = 12, 태그크기 = 16;

// Key lengths 16, 24 and 32 pick AES-128, -192 and -256; any other length gives nullptr, which
// makes gcm시작 false.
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
  // The cipher is set first without key so the IV length can be set to 12 before key and nonce are
  // given; associated data goes in with a null output, and empty data skips that step.
  return 암호 && 논스.size() == 논스크기 &&
         EVP_CipherInit_ex(ctx, 암호, nullptr, nullptr, nullptr, 암호화) == 1 &&
         EVP_CIPHER_CTX_ctrl(ctx, EVP_CTRL_GCM_SET_IVLEN, 논스크기, nullptr) == 1 &&
         EVP_CipherInit_ex(ctx, nullptr, nullptr, 키.data(), 논스.data(), 암호화) == 1 &&
         (연관.empty() ||
          EVP_CipherUpdate(ctx, nullptr, &길이, 연관.data(), static_cast<int>(연관.size())) == 1);
}

}  // namespace

요약256 sha256요약(std::initializer_list<바이트뷰> 조각들) {
  요약256 결과{};
  const std::unique_ptr<EVP_MD_CTX, decltype(&EVP_MD_CTX_free)> 문맥(EVP_MD_CTX_new(),
                                                                     EVP_MD_CTX_free);
  EVP_DigestInit_ex(문맥.get(), EVP_sha256(), nullptr);
  for (바이트뷰 조각 : 조각들) EVP_DigestUpdate(문맥.get(), 조각.data(), 조각.size());
  EVP_DigestFinal_ex(문맥.get(), 결과.data(), nullptr);
  return 결과;
}

요약256 hmac256요약(바이트뷰 키, 바이트뷰 자료) {
  요약256 결과{};
  unsigned int 길이 = 0;
  // HMAC refuses a null key pointer even for an empty key.
  static const uint8_t 빈키 = 0;
  HMAC(EVP_sha256(), 키.empty() ? &빈키 : 키.data(), static_cast<int>(키.size()), 자료.data(),
       자료.size(), 결과.data(), &길이);
  return 결과;
}

bool 보안난수(std::span<uint8_t> 출력) {
  return RAND_bytes(출력.data(), static_cast<int>(출력.size())) == 1;
}

bool 상수시간같음(바이트뷰 가, 바이트뷰 나) {
  // Different lengths return false before comparing, so only the length shows in the timing.
  return 가.size() == 나.size() && CRYPTO_memcmp(가.data(), 나.data(), 가.size()) == 0;
}

bool aesgcm봉하기(바이트뷰 키, 바이트뷰 논스, 바이트뷰 평문, 바이트뷰 연관,
                  std::span<uint8_t> 출력) {
  // For a 30-byte plaintext 출력 must be exactly 46 bytes, the tag landing at bytes 30 to 45.
  if (출력.size() != 평문.size() + 태그크기) return false;
  암호문맥 ctx(EVP_CIPHER_CTX_new(), EVP_CIPHER_CTX_free);
  int 길이 = 0, 끝길이 = 0;
  return ctx && gcm시작(ctx.get(), true, 키, 논스, 연관) &&
         EVP_EncryptUpdate(ctx.get(), 출력.data(), &길이, 평문.data(),
                           static_cast<int>(평문.size())) == 1 &&
         EVP_EncryptFinal_ex(ctx.get(), 출력.data() + 길이, &끝길이) == 1 &&
         EVP_CIPHER_CTX_ctrl(ctx.get(), EVP_CTRL_GCM_GET_TAG, 태그크기,
                             출력.data() + 평문.size()) == 1;
}

bool aesgcm열기(바이트뷰 키, 바이트뷰 논스, 바이트뷰 암호문, 바이트뷰 연관,
                std::span<uint8_t> 출력) {
  // Inputs shorter than a tag or a mismatched 출력 fail before any work.
  if (암호문.size() < 태그크기 || 출력.size() != 암호문.size() - 태그크기) return false;
  const size_t 본문길이 = 출력.size();
  암호문맥 ctx(EVP_CIPHER_CTX_new(), EVP_CIPHER_CTX_free);
  uint8_t 태그[태그크기];
  std::copy(암호문.begin() + static_cast<std::ptrdiff_t>(본문길이), 암호문.end(), 태그);
  int 길이 = 0, 끝길이 = 0;
  return ctx && gcm시작(ctx.get(), false, 키, 논스, 연관) &&
         EVP_DecryptUpdate(ctx.get(), 출력.data(), &길이, 암호문.data(),
                           static_cast<int>(본문길이)) == 1 &&
         EVP_CIPHER_CTX_ctrl(ctx.get(), EVP_CTRL_GCM_SET_TAG, 태그크기, 태그) == 1 &&
         EVP_DecryptFinal_ex(ctx.get(), 출력.data() + 길이, &끝길이) == 1;
}

바이트열 base64부호(바이트뷰 입력) {
  // 4 characters per started group of 3 bytes plus the NUL: 5 bytes give 8 characters and a 9-byte
  // buffer, and resizing to the returned length drops the NUL.
  바이트열 출력(4 * ((입력.size() + 2) / 3) + 1);  // EVP_EncodeBlock adds a NUL
  const int 길이 = EVP_EncodeBlock(출력.data(), 입력.data(), static_cast<int>(입력.size()));
  출력.resize(static_cast<size_t>(길이));
  return 출력;
}

std::optional<바이트열> base64풀이(바이트뷰 입력) {
  // 3 bytes per 4 characters: 8 characters give a 6-byte buffer.
  바이트열 출력(입력.size() / 4 * 3);
  const int 길이 = EVP_DecodeBlock(출력.data(), 입력.data(), static_cast<int>(입력.size()));
  if (길이 < 0) return std::nullopt;
  // EVP_DecodeBlock counts the padding as zero bytes.
  size_t 채움 = 0;
  while (채움 < 2 && 채움 < 입력.size() && 입력[입력.size() - 1 - 채움] == '=') ++채움;
  // For 8 characters ending in "==", 6 decoded bytes minus 2 padding characters leave 4.
  출력.resize(static_cast<size_t>(길이) - 채움);
  return 출력;
}

}  // namespace kelvra

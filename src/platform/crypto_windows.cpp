#include <windows.h>
// windows.h first: the CNG and CryptoAPI headers rely on its types.
#include <bcrypt.h>
#include <wincrypt.h>

#include <algorithm>

#include "platform/crypto.h"

namespace kelvra {

namespace {

constexpr size_t 논스크기 = 12, 태그크기 = 16;

bool 성공(NTSTATUS 상태) { return 상태 >= 0; }

// Algorithm providers are opened once and shared by every thread; CNG allows
// that. A provider that cannot be opened stays null and every call fails.
struct 공급자 {
  BCRYPT_ALG_HANDLE 해시 = nullptr, HMAC = nullptr, AES = nullptr;
  공급자() {
    BCryptOpenAlgorithmProvider(&해시, BCRYPT_SHA256_ALGORITHM, nullptr, 0);
    BCryptOpenAlgorithmProvider(&HMAC, BCRYPT_SHA256_ALGORITHM, nullptr,
                                BCRYPT_ALG_HANDLE_HMAC_FLAG);
    if (성공(BCryptOpenAlgorithmProvider(&AES, BCRYPT_AES_ALGORITHM, nullptr, 0)) &&
        !성공(
            BCryptSetProperty(AES, BCRYPT_CHAINING_MODE,
                              reinterpret_cast<PUCHAR>(const_cast<wchar_t*>(BCRYPT_CHAIN_MODE_GCM)),
                              sizeof BCRYPT_CHAIN_MODE_GCM, 0))) {
      BCryptCloseAlgorithmProvider(AES, 0);
      AES = nullptr;
    }
  }
};

const 공급자& 공급자들() {
  static const 공급자 p;
  return p;
}

PUCHAR 입력(바이트뷰 자료) { return const_cast<PUCHAR>(자료.data()); }
ULONG 길이(바이트뷰 자료) { return static_cast<ULONG>(자료.size()); }

// Runs the pieces through a hash object of 알고리즘 (keyed for HMAC).
요약256 요약하기(BCRYPT_ALG_HANDLE 알고리즘, 바이트뷰 키, std::initializer_list<바이트뷰> 조각들) {
  요약256 결과{};
  BCRYPT_HASH_HANDLE h = nullptr;
  if (!알고리즘 || !성공(BCryptCreateHash(알고리즘, &h, nullptr, 0, 입력(키), 길이(키), 0)))
    return 결과;
  for (바이트뷰 조각 : 조각들) BCryptHashData(h, 입력(조각), 길이(조각), 0);
  BCryptFinishHash(h, 결과.data(), static_cast<ULONG>(결과.size()), 0);
  BCryptDestroyHash(h);
  return 결과;
}

// One GCM operation under a key object made for it.
bool gcm(bool 암호화, 바이트뷰 키, 바이트뷰 논스, 바이트뷰 연관, 바이트뷰 자료, uint8_t* 출력,
         uint8_t* 태그) {
  const BCRYPT_ALG_HANDLE aes = 공급자들().AES;
  if (!aes || 논스.size() != 논스크기 || (키.size() != 16 && 키.size() != 24 && 키.size() != 32))
    return false;
  BCRYPT_KEY_HANDLE 키손잡이 = nullptr;
  if (!성공(BCryptGenerateSymmetricKey(aes, &키손잡이, nullptr, 0, 입력(키), 길이(키), 0)))
    return false;
  BCRYPT_AUTHENTICATED_CIPHER_MODE_INFO 정보;
  BCRYPT_INIT_AUTH_MODE_INFO(정보);
  정보.pbNonce = 입력(논스);
  정보.cbNonce = 길이(논스);
  정보.pbAuthData = 연관.empty() ? nullptr : 입력(연관);
  정보.cbAuthData = 길이(연관);
  정보.pbTag = 태그;
  정보.cbTag = 태그크기;
  ULONG 쓴양 = 0;
  // CNG wants a non-null buffer even for an empty text.
  uint8_t 빈칸 = 0;
  PUCHAR 원본 = 자료.empty() ? &빈칸 : 입력(자료);
  PUCHAR 대상 = 자료.empty() ? &빈칸 : 출력;
  const NTSTATUS 상태 = 암호화 ? BCryptEncrypt(키손잡이, 원본, 길이(자료), &정보, nullptr, 0, 대상,
                                               길이(자료), &쓴양, 0)
                               : BCryptDecrypt(키손잡이, 원본, 길이(자료), &정보, nullptr, 0, 대상,
                                               길이(자료), &쓴양, 0);
  BCryptDestroyKey(키손잡이);
  return 성공(상태) && 쓴양 == 자료.size();
}

}  // namespace

요약256 sha256요약(std::initializer_list<바이트뷰> 조각들) {
  return 요약하기(공급자들().해시, {}, 조각들);
}

요약256 hmac256요약(바이트뷰 키, 바이트뷰 자료) { return 요약하기(공급자들().HMAC, 키, {자료}); }

bool 보안난수(std::span<uint8_t> 출력) {
  return 성공(BCryptGenRandom(nullptr, 출력.data(), static_cast<ULONG>(출력.size()),
                              BCRYPT_USE_SYSTEM_PREFERRED_RNG));
}

bool 상수시간같음(바이트뷰 가, 바이트뷰 나) {
  if (가.size() != 나.size()) return false;
  // volatile keeps the compiler from stopping at the first difference.
  volatile uint8_t 차이 = 0;
  for (size_t i = 0; i < 가.size(); ++i) 차이 = 차이 | (가[i] ^ 나[i]);
  return 차이 == 0;
}

bool aesgcm봉하기(바이트뷰 키, 바이트뷰 논스, 바이트뷰 평문, 바이트뷰 연관,
                  std::span<uint8_t> 출력) {
  if (출력.size() != 평문.size() + 태그크기) return false;
  return gcm(true, 키, 논스, 연관, 평문, 출력.data(), 출력.data() + 평문.size());
}

bool aesgcm열기(바이트뷰 키, 바이트뷰 논스, 바이트뷰 암호문, 바이트뷰 연관,
                std::span<uint8_t> 출력) {
  if (암호문.size() < 태그크기 || 출력.size() != 암호문.size() - 태그크기) return false;
  uint8_t 태그[태그크기];
  std::copy(암호문.end() - 태그크기, 암호문.end(), 태그);
  return gcm(false, 키, 논스, 연관, 암호문.first(출력.size()), 출력.data(), 태그);
}

바이트열 base64부호(바이트뷰 입력) {
  if (입력.empty()) return {};
  constexpr DWORD 형식 = CRYPT_STRING_BASE64 | CRYPT_STRING_NOCRLF;
  DWORD 크기 = 0;
  if (!CryptBinaryToStringA(입력.data(), 길이(입력), 형식, nullptr, &크기)) return {};
  std::string 문(크기, '\0');
  if (!CryptBinaryToStringA(입력.data(), 길이(입력), 형식, 문.data(), &크기)) return {};
  문.resize(크기);  // the second call reports the length without the NUL
  return 바이트열로(문);
}

std::optional<바이트열> base64풀이(바이트뷰 입력) {
  if (입력.empty()) return 바이트열{};
  const auto* 문 = reinterpret_cast<const char*>(입력.data());
  DWORD 크기 = 0;
  if (!CryptStringToBinaryA(문, 길이(입력), CRYPT_STRING_BASE64, nullptr, &크기, nullptr, nullptr))
    return std::nullopt;
  바이트열 출력(크기);
  if (!CryptStringToBinaryA(문, 길이(입력), CRYPT_STRING_BASE64, 출력.data(), &크기, nullptr,
                            nullptr))
    return std::nullopt;
  출력.resize(크기);
  return 출력;
}

}  // namespace kelvra

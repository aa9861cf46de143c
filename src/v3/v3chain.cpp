#include "v3/v3chain.h"

#include <openssl/evp.h>
#include <openssl/hmac.h>

#include <algorithm>
#include <memory>

namespace kelvra {

namespace {

std::string 표지문(std::string_view 표지, std::string_view 방, std::string_view 꼬리) {
  std::string 문;
  문.reserve(표지.size() + 방.size() + 1 + 꼬리.size());
  문.append(표지).append(방).append(":").append(꼬리);
  return 문;
}

}  // namespace

사슬값 hmac256(바이트뷰 키, std::string_view 문) {
  사슬값 결과{};
  unsigned int 길이 = 0;
  HMAC(EVP_sha256(), 키.data(), static_cast<int>(키.size()),
       reinterpret_cast<const unsigned char*>(문.data()), 문.size(), 결과.data(), &길이);
  return 결과;
}

사슬값 사슬기점(const 방키& 키, std::string_view 방) {
  std::string 문(사슬표지);
  문.append(방);
  return hmac256(키, 문);
}

사슬값 사슬다음(const 사슬값& 값, 바이트뷰 본체) {
  사슬값 결과{};
  const std::unique_ptr<EVP_MD_CTX, decltype(&EVP_MD_CTX_free)> 문맥(EVP_MD_CTX_new(),
                                                                     EVP_MD_CTX_free);
  EVP_DigestInit_ex(문맥.get(), EVP_sha256(), nullptr);
  EVP_DigestUpdate(문맥.get(), 값.data(), 값.size());
  EVP_DigestUpdate(문맥.get(), 본체.data(), 본체.size());
  EVP_DigestFinal_ex(문맥.get(), 결과.data(), nullptr);
  return 결과;
}

사슬값 사슬재기점(const 방키& 키, std::string_view 방, int64_t n) {
  return hmac256(키, 표지문(재기점표지, 방, std::to_string(n)));
}

사슬머리 머리(const 사슬값& 값) {
  사슬머리 결과{};
  std::copy_n(값.begin(), 결과.size(), 결과.begin());
  return 결과;
}

std::string 악수증명(const 방키& 키, std::string_view 방, std::string_view 토큰문) {
  return 십육진(hmac256(키, 표지문(악수증명표지, 방, 토큰문)));
}

std::string 악수응답(const 방키& 키, std::string_view 방, std::string_view 토큰문) {
  return 십육진(hmac256(키, 표지문(악수응답표지, 방, 토큰문)));
}

}  // namespace kelvra

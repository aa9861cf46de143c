/*
 * Derives the chain values and handshake proofs: the base, rebase, proof and answer are
 * HMAC-SHA256 under the room key over a label followed by the room text, and each chain step is
 * SHA-256 of the previous value followed by the body.
 */
#include "v3/v3chain.h"

#include <algorithm>
#include <memory>

#include "platform/crypto.h"

namespace kelvra {

namespace {

std::string 표지문(std::string_view 표지, std::string_view 방, std::string_view 꼬리) {
  std::string 문;
  문.reserve(표지.size() + 방.size() + 1 + 꼬리.size());
  // The ":" sits between the room and the tail; 사슬기점 builds its text without one.
  문.append(표지).append(방).append(":").append(꼬리);
  return 문;
}

}  // namespace

사슬값 hmac256(바이트뷰 키, std::string_view 문) { return hmac256요약(키, 바이트로(문)); }

사슬값 사슬기점(const 방키& 키, std::string_view 방) {
  std::string 문(사슬표지);
  문.append(방);
  return hmac256(키, 문);
}

사슬값 사슬다음(const 사슬값& 값, 바이트뷰 본체) { return sha256요약({값, 본체}); }

사슬값 사슬재기점(const 방키& 키, std::string_view 방, int64_t n) {
  // std::to_string writes n in signed decimal, so -1 becomes "-1".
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

// The command chain and the direct-connection handshake proofs.
//
// Every command body that a side applies extends a 32-byte chain value:
//   position 0   사슬기점   = HMAC-SHA256(room key, "chain3:" + room id)
//   position n   사슬다음   = SHA-256(value n-1 ‖ body bytes as sent)
//   rebase to n  사슬재기점 = HMAC-SHA256(room key, "rebase-3:" + room id + ":" + n)
// Messages carry the head (first 8 bytes) of a value.
//
// Handshake (lowercase hexadecimal, 64 characters each):
//   악수증명 = HMAC-SHA256(room key, "lanpf-3:" + room id + ":" + token text)
//   악수응답 = HMAC-SHA256(room key, "lan-answer:" + room id + ":" + token text)
// Proof and answer use different labels so that an answer never passes as a proof.
// None of these can fail; all are pure and safe from any thread.
#pragma once

#include <array>
#include <cstdint>
#include <string>
#include <string_view>

#include "common/bytes.h"
#include "relay/protocol.h"

namespace kelvra {

inline constexpr std::string_view 사슬표지 = "chain3:";
inline constexpr std::string_view 재기점표지 = "rebase-3:";
inline constexpr std::string_view 악수증명표지 = "lanpf-3:";
inline constexpr std::string_view 악수응답표지 = "lan-answer:";

using 사슬값 = std::array<uint8_t, 32>;
using 사슬머리 = std::array<uint8_t, 8>;

// HMAC-SHA256 of the message's bytes under the key.
사슬값 hmac256(바이트뷰 키, std::string_view 문);

사슬값 사슬기점(const 방키& 키, std::string_view 방);
사슬값 사슬다음(const 사슬값& 값, 바이트뷰 본체);
사슬값 사슬재기점(const 방키& 키, std::string_view 방, int64_t n);
// The first 8 bytes of a chain value.
사슬머리 머리(const 사슬값& 값);

std::string 악수증명(const 방키& 키, std::string_view 방, std::string_view 토큰문);
std::string 악수응답(const 방키& 키, std::string_view 방, std::string_view 토큰문);

}  // namespace kelvra

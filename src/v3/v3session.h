// Sealed v3 envelopes, and the sender and receiver that number, seal, open
// and order them.
//
// Envelope (numbers big-endian):
//   0   7   epoch of the sender (random, fixed for the sender's life)
//   7   1   message kind (7 screen, 8 command, 9 sync, 10 advertisement, 11 mode)
//   8   4   sequence number, per sender and kind, from 1
//   12  n   AES-256-GCM ciphertext of the plaintext message
//   12+n 16 GCM tag
// Bytes 0..11 are the GCM nonce. Additional data (6 bytes): "xrv3", the
// direction byte (0x48 host, 0x56 viewer: the side that sealed), the kind.
// An envelope is 28 to 8 MiB long. The plaintext's byte 0 is 0x33 and its
// byte 1 equals the envelope kind.
#pragma once

#include <array>
#include <cstdint>
#include <memory>
#include <mutex>
#include <optional>
#include <string_view>
#include <unordered_map>
#include <utility>

#include "common/bytes.h"
#include "common/error.h"
#include "relay/protocol.h"

namespace kelvra {

inline constexpr std::string_view v3표지 = "xrv3";
inline constexpr uint8_t 호스트방향 = 0x48;  // 'H'
inline constexpr uint8_t 뷰어방향 = 0x56;    // 'V'
inline constexpr size_t 에포크길이 = 7;
inline constexpr size_t v3봉투머리 = 12;
inline constexpr size_t v3최소봉투 = v3봉투머리 + 태그길이;  // an empty plaintext
inline constexpr size_t v3최대봉투 = 8 * 1024 * 1024;
// The last sequence number of a kind that a sender may use.
inline constexpr uint32_t 순번한계 = 0xFFFFFFF0;
inline constexpr std::string_view 순번소진문 = "순번 소진: 안녕을 다시 해 에포크를 바꿔야 합니다";
inline constexpr std::string_view 개봉실패문 = "AES-GCM 개봉 실패";
inline constexpr std::string_view 판정티 = "티";  // accepted or matching
inline constexpr std::string_view 판정타 = "타";  // refused

using 에포크 = std::array<uint8_t, 에포크길이>;

struct 열린봉투 {
  에포크 에포크값{};
  uint8_t 종류 = 0;
  uint32_t 순번 = 0;
  바이트열 평문;
};

// AES-GCM for the room key; fails only for a key of an invalid AES length.
std::pair<GCM, 오류> v3gcm(바이트뷰 키);
std::array<uint8_t, 12> v3논스(const 에포크& 에포크값, uint8_t 종류, uint32_t 순번);
std::array<uint8_t, 6> v3연관(uint8_t 방향, uint8_t 종류);

std::pair<바이트열, 오류> v3봉인(바이트뷰 키, uint8_t 종류, uint32_t 순번, uint8_t 방향,
                                 바이트뷰 평문, const 에포크& 에포크값);

struct v3개봉결과 {
  열린봉투 봉투;  // header filled in even when authentication fails
  오류 오;  // "바이트가 모자랍니다" (length), or "AES-GCM 개봉 실패" (kind 인증실패)
};
// 방향 is the direction byte of the side that sealed the envelope.
v3개봉결과 v3개봉(바이트뷰 키, 바이트뷰 봉투, uint8_t 방향);

// "티" when the envelope passed, else "타".
std::string_view 프레임판정(bool 통과);

// Numbers and seals outgoing messages of one side. Thread-safe: 봉인 holds
// the mutex through the encryption, so numbers are issued and sealed in order.
class 송신기 {
 public:
  송신기(바이트뷰 키, uint8_t 방향);
  송신기(const 송신기&) = delete;
  송신기& operator=(const 송신기&) = delete;

  struct 봉인결과 {
    바이트열 봉투;
    uint32_t 순번 = 0;
    오류 오;  // 순번소진문 as an 오류문자 when the kind is exhausted
  };
  봉인결과 봉인(uint8_t 종류, 바이트뷰 평문);
  // The number the next 봉인 of the kind will use; consumes nothing.
  uint32_t 다음순번(uint8_t 종류) const;
  const 에포크& 에포크값() const { return 에포크_; }
  // Sets the last used number of a kind (tests reach exhaustion with it).
  void 순번맞추기(uint8_t 종류, uint32_t 순번);

 private:
  mutable std::mutex mu;
  const 바이트열 키_;
  const uint8_t 방향_;
  에포크 에포크_{};                             // fixed at construction
  std::unordered_map<uint8_t, uint32_t> 순번_;  // guarded by mu
};

// A sender with a fresh random epoch. A failing random source is fatal.
std::unique_ptr<송신기> 새송신기(바이트뷰 키, uint8_t 방향);

// Opens one peer's envelopes and refuses replays and foreign epochs.
// Thread-safe. Order: 열기; if "티" and the caller acts on the message, 수락.
class 수신기 {
 public:
  // 방향: the direction byte of the other side.
  수신기(바이트뷰 키, uint8_t 방향);
  수신기(const 수신기&) = delete;
  수신기& operator=(const 수신기&) = delete;

  struct 열기결과 {
    std::string_view 판정;  // 판정티 or 판정타
    오류 오;
  };
  // 기대종류 is a kind byte or -1 for any. 출력 receives the opened envelope
  // (as far as it could be read) in every case.
  열기결과 열기(바이트뷰 봉투, int 기대종류, 열린봉투& 출력);
  // Records the envelope's epoch (the first one only) and sequence number.
  void 수락(const 열린봉투& 봉투);
  void 에포크고정();
  bool 잠겼나() const;
  // The epoch of the first accepted envelope; none before it.
  std::optional<에포크> 배운에포크() const;
  int64_t 손상() const;
  int64_t 오류수() const;

 private:
  mutable std::mutex mu;
  const 바이트열 키_;
  const uint8_t 방향_;
  bool 에포크있음_ = false;                       // guarded by mu
  에포크 에포크_{};                               // guarded by mu
  bool 잠금_ = false;                             // guarded by mu
  std::unordered_map<uint8_t, uint32_t> 마지막_;  // guarded by mu
  int64_t 손상수_ = 0;                            // guarded by mu
  int64_t 오류수_ = 0;                            // guarded by mu
};

std::unique_ptr<수신기> 새수신기(바이트뷰 키, uint8_t 방향);

}  // namespace kelvra

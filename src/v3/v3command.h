// v3 commands: numbered lists of input events from the viewer.
//
// Command body (TV fields):
//   count of events (0..4096)
//   per event: 종류, DT, then by kind: A B (1..5, 7, 8), A B C D (6), A (9)
// Command message (kind 8):
//   0x33 0x08 | TV nΔ | command body | U | 8 raw bytes: head of the chain
//   value after this command
// The chain hashes the body bytes exactly as they stand in the message.
#pragma once

#include <cstdint>
#include <span>
#include <vector>

#include "common/bytes.h"
#include "common/error.h"
#include "v3/v3chain.h"

namespace kelvra {

inline constexpr int64_t 명령최대이벤트 = 4096;

struct 이벤트v3 {
  int 종류 = 0;  // 1 move, 2 ldown, 3 lup, 4 rdown, 5 rup, 6 scroll, 7 kdown, 8 kup, 9 carried only
  int64_t DT = 0;
  int64_t A = 0;
  int64_t B = 0;
  int64_t C = 0;
  int64_t D = 0;
  friend bool operator==(const 이벤트v3&, const 이벤트v3&) = default;
};

// How many of A, B, C, D the wire carries for a kind (0 for an unknown kind).
int 이벤트인자수(int 종류);

// 종류, DT and the kind's fields as TV fields.
바이트열 이벤트인코드(const 이벤트v3& 이벤트);
// The count, then every event in order.
바이트열 명령본체(std::span<const 이벤트v3> 이벤트들);
// The plaintext command message; the caller seals it as kind 8.
바이트열 명령인코드(int64_t nΔ, 바이트뷰 본체, const 사슬머리& 머리);

struct 명령해석결과 {
  int64_t nΔ = 0;
  바이트열 본체;  // the bytes from the count field up to the separator
  std::vector<이벤트v3> 이벤트들;
  사슬머리 머리{};
  오류 오;  // callers drop the message on any error; the fields are then empty
};
명령해석결과 명령해석(바이트뷰 메시지);

}  // namespace kelvra

// Screen records of the v3 protocol: a decoded or sent screen (화면상태), the
// content of one screen message (화면머리) and the ring of recent screens
// that deltas name as their base (스냅샷고리).
#pragma once

#include <array>
#include <cstdint>
#include <deque>
#include <unordered_map>
#include <vector>

#include "common/bytes.h"

namespace kelvra {

// The host always uses this tile size; an encoder given 0 uses it too.
inline constexpr int 기본타일 = 32;

struct 화면상태 {
  uint32_t 순번 = 0;  // sequence number of the screen message that carried it
  int 폭 = 0;
  int 높이 = 0;
  int 타일 = 0;
  int 팔 = 0;   // the viewer keeps the palette size (64, 216), the host the type (0, 1)
  바이트열 색;  // 폭 x 높이 palette indices, row by row
  int64_t 시각ms = 0;
  int64_t 반영 = 0;  // last command executed when the screen was captured
  int 커서x = 0;
  int 커서y = 0;
  int 모양 = 0;  // cursor shape code
};

// One screen message. Key frames carry absolute values in the Δ fields and
// the size, tile size and palette; deltas carry differences from the base and
// the changed tiles. 화소 is borrowed: it views the parsed message (화면해석)
// or the encoder's output message, which must outlive it.
struct 화면머리 {
  bool 키프레임 = false;
  int64_t 기준Δ = 0;  // delta: this 순번 minus the base's (>= 1)
  int64_t 시각Δ = 0;
  int64_t 반영Δ = 0;
  std::array<uint8_t, 8> 반영머리{};  // chain head; on the wire only when 반영Δ != 0
  int64_t 커서Δx = 0;
  int64_t 커서Δy = 0;
  int64_t 모양Δ = 0;
  int64_t 폭Δ = 0;    // key frames only
  int64_t 높이Δ = 0;  // key frames only
  int 타일크기 = 0;   // key frames only
  int 팔레트형 = 0;   // key frames only
  // Deltas: per changed tile, the distance from the previous changed tile
  // (from tile -1); positive = raw indices, negative = differences.
  std::vector<int64_t> 타일Δ;
  int 화소방식 = 0;  // 0 plain, 1 raw DEFLATE
  바이트뷰 화소;
};

// The newest 최대 screen states by sequence number. No lock of its own: the
// owner guards it.
struct 스냅샷고리 {
  int 최대 = 0;
  std::deque<uint32_t> 순서;  // oldest first, each number once
  std::unordered_map<uint32_t, 화면상태> 맵;

  // Stores the state under its 순번 (a state with the same number is replaced
  // and counts as the newest), then drops the oldest beyond 최대.
  void 넣기(화면상태 상태);
  // The state stored under 순번, or nullptr. Valid until the next 넣기.
  const 화면상태* 찾기(uint32_t 순번) const;
};

스냅샷고리 새고리(int 최대);

}  // namespace kelvra

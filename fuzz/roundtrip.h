// The round-trip property of a message codec: whatever parses must survive
// encoding and parsing unchanged.
#pragma once

#include <cstddef>
#include <cstdint>

#include "common/bytes.h"

namespace kelvra::퍼즈 {

template <typename 해석함수, typename 인코드함수>
void 왕복점검(const uint8_t* 데이터, size_t 크기, 해석함수 해석, 인코드함수 인코드) {
  const auto [값, 오] = 해석(바이트뷰(데이터, 크기));
  if (오) return;
  const auto [다시, 다시오] = 해석(인코드(값));
  if (다시오 || !(다시 == 값)) __builtin_trap();
}

}  // namespace kelvra::퍼즈

// The reviewer side of the legacy end-to-end tests: a relay client that
// logged in with the test relay's reviewer account and joined a room.
#pragma once

#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "relay/relay.h"

namespace kelvra::시험 {

inline constexpr char 심사자아이디[] = "reviewer";
inline constexpr char 심사자비밀번호[] = "secret";

inline std::shared_ptr<릴레이> 입장한뷰어(const std::string& origin, const std::string& 코드) {
  auto v = 릴레이만들기(origin, 코드);
  EXPECT_FALSE(v->로그인(심사자아이디, 심사자비밀번호).second);
  EXPECT_EQ(v->입장().first.상태, 200);
  return v;
}

}  // namespace kelvra::시험

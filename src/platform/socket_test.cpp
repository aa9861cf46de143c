/*
 * Drives the socket layer through its public calls. Address texts are parsed against a table of
 * accepted and rejected forms. A listener's 닫기 must release a thread blocked in 수락. A loopback
 * connection must report mirrored addresses, and its write must stop at the deadline.
 */
#include "platform/socket.h"

#include <gtest/gtest.h>

#include <future>

namespace kelvra {
namespace {

using namespace std::chrono_literals;

TEST(SocketAddress, ParseTable) {
  struct 사례 {
    const char* 문;
    bool 맞음;
  };
  // Every accepted text must print back unchanged through 문(), so the table holds only canonical
  // forms; leading zeros such as "01" or "080" are rejected rather than normalised.
  const 사례 사례들[] = {
      {"192.168.1.20:4242", true},
      {"0.0.0.0:0", true},
      {"1.2.3.4:65535", true},
      {"1.2.3.4:65536", false},
      {"1.2.3.4", false},
      {"1.2.3.4:", false},
      {"1.2.3.4:-1", false},
      {"1.2.3.4:8a", false},
      {"localhost:80", false},
      {"1.2.3:80", false},
      {"[::1]:80", false},
      {"256.1.1.1:1", false},
      {"01.2.3.4:5", false},
      {"1.2.3.4.5:6", false},
      {"1.2.3.4:080", false},
      {"1..3.4:5", false},
      {"", false},
  };
  for (const auto& c : 사례들) {
    auto [주소, 오] = 소켓주소해석(c.문);
    EXPECT_EQ(!오, c.맞음) << c.문 << ": " << 오.문();
    if (!오) {
      EXPECT_EQ(주소.문(), c.문);
    }
  }
}

TEST(SocketListener, CloseWakesBlockedAccept) {
  auto [ln, 오] = TCP리스너::듣기(0, true);
  ASSERT_FALSE(오) << 오.문();
  EXPECT_GT(ln->포트(), 0);
  auto 수락 = std::async(std::launch::async, [&] { return ln->수락().second; });
  // The 100 ms timeout first proves 수락 is really blocked, so the check below measures a wake-up
  // caused by 닫기 rather than an early return.
  EXPECT_EQ(수락.wait_for(100ms), std::future_status::timeout);
  ln->닫기();
  ASSERT_EQ(수락.wait_for(5s), std::future_status::ready);
  EXPECT_EQ(수락.get().문(), 소켓닫힘문);
}

TEST(SocketConnection, AddressesAndWriteDeadline) {
  auto [ln, 오] = TCP리스너::듣기(0, true);
  ASSERT_FALSE(오) << 오.문();
  auto 받기 = std::async(std::launch::async, [&] { return ln->수락().first; });
  auto [c, 다이얼오] = 다이얼("127.0.0.1:" + std::to_string(ln->포트()), 2s);
  ASSERT_FALSE(다이얼오) << 다이얼오.문();
  auto 상대 = 받기.get();
  ASSERT_TRUE(상대);
  EXPECT_EQ(c->원격().포트, ln->포트());
  EXPECT_EQ(상대->원격().문(), c->로컬().문());

  // Nobody reads on the other side: the buffers fill and the deadline ends the write.
  const 바이트열 큰것(32 << 20, 1);
  const auto 시작 = 소켓시계::now();
  c->쓰기기한(시작 + 200ms);
  // With 32 << 20 = 33554432 bytes and no reader, send soon reports WSAEWOULDBLOCK and the write
  // waits until the 200 ms deadline passes.
  EXPECT_EQ(c->쓰기(큰것).문(), 시간초과문);
  EXPECT_GE(소켓시계::now() - 시작, 200ms);
}

}  // namespace
}  // namespace kelvra

/*
 * Table tests for the private and loopback checks, the interface-to-address selection with its
 * name order and cap, endpoint ordering and text, and the addresses read from this machine and a
 * real listener.
 */
#include "lan/endpoints.h"

#include <gtest/gtest.h>

#include <algorithm>

#include "lan/listener.h"

namespace kelvra {
namespace {

TEST(PrivateSource, AddressTable) {
  struct 사례 {
    바이트열 IP;
    bool 사설;
  };
  // Ten zero bytes then FF FF form the IPv4-mapped prefix. 매핑아님 sets byte 9 to 1, so the same
  // four-byte tail no longer counts as IPv4.
  const 바이트열 매핑머리{0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0xFF, 0xFF};
  auto 매핑 = [&](바이트열 v4) {
    바이트열 r = 매핑머리;
    r.insert(r.end(), v4.begin(), v4.end());
    return r;
  };
  바이트열 fd00(16, 0);
  fd00[0] = 0xFD, fd00[15] = 1;
  바이트열 매핑아님 = 매핑({10, 1, 2, 3});
  매핑아님[9] = 1;
  // Each range is probed at its edges: 172.15 and 172.32 fall outside the /12, and 192.169 is not
  // 192.168. Link-local, shared, loopback and public addresses are false, as are three-byte and
  // empty inputs.
  const 사례 사례들[] = {
      {{10, 0, 0, 1}, true},       {{10, 255, 255, 255}, true},   {{172, 15, 0, 1}, false},
      {{172, 16, 0, 1}, true},     {{172, 31, 255, 255}, true},   {{172, 32, 0, 1}, false},
      {{192, 168, 0, 1}, true},    {{192, 169, 1, 1}, false},     {{169, 254, 1, 1}, false},
      {{100, 64, 0, 1}, false},    {{127, 0, 0, 1}, false},       {{8, 8, 8, 8}, false},
      {매핑({10, 1, 2, 3}), true}, {매핑({127, 0, 0, 1}), false}, {fd00, false},
      {매핑아님, false},           {{10, 0, 0}, false},           {{}, false},
  };
  for (const auto& c : 사례들) {
    EXPECT_EQ(사설출발지인가(c.IP), c.사설) << testing::PrintToString(c.IP);
  }
  EXPECT_TRUE(루프백인가(바이트열{127, 1, 2, 3}));
  EXPECT_TRUE(루프백인가(매핑({127, 0, 0, 1})));
  EXPECT_FALSE(루프백인가(바이트열{10, 0, 0, 1}));
}

// Every address gets an all-ones mask of its own length so it passes the mask check; 마스크없음 later
// adds one with an empty mask.
네트워크인터페이스 인터페이스(std::string 이름, std::vector<바이트열> IP들, bool 켜짐 = true,
                              bool 루프백 = false) {
  네트워크인터페이스 i;
  i.이름 = std::move(이름);
  i.켜짐 = 켜짐;
  i.루프백 = 루프백;
  for (auto& ip : IP들) {
    바이트열 마스크(ip.size(), 0xFF);
    i.주소들.push_back({std::move(ip), std::move(마스크)});
  }
  return i;
}

TEST(OwnAddresses, OrderCapAndLoopback) {
  바이트열 v6(16, 0);
  v6[0] = 0xFD;
  auto 마스크없음 = 인터페이스("eth9", {});
  마스크없음.주소들.push_back({{10, 9, 9, 9}, {}});
  const std::vector<네트워크인터페이스> 목록 = {
      인터페이스("Wi-Fi", {{192, 168, 0, 5}}),
      인터페이스("lo", {{127, 0, 0, 1}}, true, true),
      인터페이스("Ethernet", {v6, {169, 254, 3, 3}, {10, 0, 0, 7}}),
      인터페이스("down0", {{10, 5, 5, 5}}, false),
      마스크없음,
  };
  EXPECT_EQ(사설IPv4목록에서(목록, 4, false),
            (std::vector<IPv4주소>{{10, 0, 0, 7}, {192, 168, 0, 5}}));
  EXPECT_EQ(사설IPv4목록에서(목록, 4, true),
            (std::vector<IPv4주소>{{10, 0, 0, 7}, {192, 168, 0, 5}, {127, 0, 0, 1}}));
  // With a cap of 1, selection stops after the first address in name order.
  EXPECT_EQ(사설IPv4목록에서(목록, 1, true), (std::vector<IPv4주소>{{10, 0, 0, 7}}));

  const std::vector<네트워크인터페이스> 여섯 = {
      인터페이스("b", {{10, 0, 0, 3}, {10, 0, 0, 4}, {10, 0, 0, 5}}),
      인터페이스("a", {{172, 16, 0, 1}, {172, 16, 0, 2}}),
      인터페이스("c", {{192, 168, 9, 9}}),
  };
  EXPECT_EQ(
      사설IPv4목록에서(여섯, 자기주소최대, false),
      (std::vector<IPv4주소>{{172, 16, 0, 1}, {172, 16, 0, 2}, {10, 0, 0, 3}, {10, 0, 0, 4}}));
}

TEST(OwnAddresses, SystemListHasLoopback) {
  auto [목록, 오] = 네트워크인터페이스목록();
  ASSERT_FALSE(오) << 오.문();
  const auto lo = std::find_if(목록.begin(), 목록.end(), [](auto& i) { return i.루프백; });
  ASSERT_NE(lo, 목록.end());
  EXPECT_TRUE(lo->켜짐);
  EXPECT_TRUE(lo->하드웨어주소.empty());
  const 인터페이스주소 기대{{127, 0, 0, 1}, {255, 0, 0, 0}};
  EXPECT_NE(std::find_if(lo->주소들.begin(), lo->주소들.end(),
                         [&](auto& a) { return a.IP == 기대.IP && a.마스크 == 기대.마스크; }),
            lo->주소들.end());
  const auto 루프백포함 = 사설IPv4목록(자기주소최대, true);
  EXPECT_NE(std::find(루프백포함.begin(), 루프백포함.end(), IPv4주소{127, 0, 0, 1}),
            루프백포함.end());
  const auto 루프백없음 = 사설IPv4목록(자기주소최대, false);
  EXPECT_EQ(std::find(루프백없음.begin(), 루프백없음.end(), IPv4주소{127, 0, 0, 1}),
            루프백없음.end());
}

TEST(Endpoints, SortNearFirstAndText) {
  const 끝점 가{{10, 0, 0, 9}, 1}, 나{{192, 168, 1, 20}, 2}, 다{{192, 168, 1, 30}, 3};
  const std::vector<끝점> 목록 = {가, 나, 다};
  struct 사례 {
    std::vector<IPv4주소> 자기주소;
    std::vector<끝점> 기대;
  };
  const 사례 사례들[] = {
      {{{192, 168, 1, 5}}, {나, 다, 가}},
      {{{172, 16, 0, 2}}, {가, 나, 다}},
      {{}, {가, 나, 다}},
      {{{192, 168, 2, 5}, {10, 0, 0, 1}}, {가, 나, 다}},
      {{{192, 168, 1, 5}, {10, 0, 0, 1}}, {가, 나, 다}},
  };
  for (const auto& c : 사례들) {
    EXPECT_EQ(끝점정렬(목록, c.자기주소), c.기대) << testing::PrintToString(c.자기주소);
  }
  EXPECT_EQ(끝점문자열({{192, 168, 1, 20}, 8080}), "192.168.1.20:8080");
  EXPECT_EQ(끝점문자열({{0, 0, 0, 0}, 7}), "0.0.0.0:7");
  EXPECT_EQ(끝점문자열({{255, 255, 255, 255}, 65535}), "255.255.255.255:65535");
}

TEST(Endpoints, HostEndpointsCarryTheListenerPort) {
  auto [서버, 오] = LAN열기(방키{}, "room", true);
  ASSERT_FALSE(오) << 오.문();
  const auto 끝점들 = 호스트끝점들(*서버, true);
  EXPECT_LE(끝점들.size(), 자기주소최대);
  EXPECT_NE(std::find(끝점들.begin(), 끝점들.end(), 끝점{{127, 0, 0, 1}, 서버->포트()}),
            끝점들.end());
  for (const auto& e : 호스트끝점들(*서버, false)) EXPECT_NE(e.IP[0], 127);
}

}  // namespace
}  // namespace kelvra

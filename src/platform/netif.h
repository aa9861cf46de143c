// The machine's network interfaces: names, flags, addresses with their masks
// and hardware addresses, as the system reports them.
#pragma once

#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "common/bytes.h"
#include "common/error.h"

namespace kelvra {

struct 인터페이스주소 {
  바이트열 IP;      // 4 bytes (IPv4) or 16 bytes (IPv6)
  바이트열 마스크;  // the network mask, as long as IP; empty when the system gave none
};

struct 네트워크인터페이스 {
  std::string 이름;
  int 색인 = 0;
  bool 켜짐 = false;  // administratively up
  bool 동작중 = false;
  bool 루프백 = false;
  bool 브로드캐스트 = false;
  bool 점대점 = false;
  bool 멀티캐스트 = false;
  바이트열 하드웨어주소;  // empty when the interface has none
  std::vector<인터페이스주소> 주소들;
};

// The 4-byte form of an address: 4 bytes as they are, or the last 4 of an
// IPv4-mapped IPv6 address (::ffff:a.b.c.d); nothing for any other address.
inline std::optional<std::array<uint8_t, 4>> IPv4로(바이트뷰 IP) {
  if (IP.size() == 4) return std::array<uint8_t, 4>{IP[0], IP[1], IP[2], IP[3]};
  if (IP.size() != 16) return std::nullopt;
  for (size_t k = 0; k < 10; ++k) {
    if (IP[k] != 0) return std::nullopt;
  }
  if (IP[10] != 0xFF || IP[11] != 0xFF) return std::nullopt;
  return std::array<uint8_t, 4>{IP[12], IP[13], IP[14], IP[15]};
}

// Every interface in the order the system lists them.
std::pair<std::vector<네트워크인터페이스>, 오류> 네트워크인터페이스목록();

}  // namespace kelvra

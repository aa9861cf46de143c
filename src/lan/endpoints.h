// Which addresses the direct path uses: private IPv4 sources, this machine's
// own private addresses, and the order in which the other side's endpoints
// are tried.
//
// Private here means 10.0.0.0/8, 172.16.0.0/12 and 192.168.0.0/16 only: not
// loopback, link-local, the shared space 100.64.0.0/10, nor any IPv6 address.
// An IPv4-mapped IPv6 address (::ffff:a.b.c.d) counts as its IPv4 address.
#pragma once

#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "common/bytes.h"
#include "platform/netif.h"
#include "v3/v3control.h"

namespace kelvra {

class LAN서버;

// At most this many own addresses are offered to the other side.
inline constexpr size_t 자기주소최대 = 4;

bool 사설출발지인가(바이트뷰 IP);
bool 루프백인가(바이트뷰 IP);

// Up to 최대 private IPv4 addresses of the given interfaces (loopback ones
// too when 루프백허용), interfaces taken in ascending order of name.
std::vector<IPv4주소> 사설IPv4목록에서(std::vector<네트워크인터페이스> 목록, size_t 최대,
                                       bool 루프백허용);
// The same for this machine's interfaces; empty when they cannot be read.
std::vector<IPv4주소> 사설IPv4목록(size_t 최대, bool 루프백허용);

// This machine's private addresses (at most 4) with the listener's port.
std::vector<끝점> 호스트끝점들(const LAN서버& 서버, bool 루프백허용);
// "a.b.c.d:port", the form 직결다이얼 takes.
std::string 끝점문자열(const 끝점& e);
// The endpoints in the same /24 as one of 자기주소 first; otherwise the order stays.
std::vector<끝점> 끝점정렬(std::vector<끝점> 끝점들, const std::vector<IPv4주소>& 자기주소);

}  // namespace kelvra

/*
 * Builds the interface list from one getifaddrs walk, in which the system gives one entry per
 * interface and address family. Entries with the same name are merged into one 네트워크인터페이스. Its
 * index and flags come from the first entry seen for that name. Link-layer entries supply the
 * hardware address, and IPv4 and IPv6 entries each add an address with its mask. The list from
 * getifaddrs is freed before returning.
 */
#include <ifaddrs.h>
#include <net/if.h>
#include <netinet/in.h>
#include <netpacket/packet.h>
#include <sys/socket.h>

#include <cerrno>
#include <cstring>

#include "platform/netif.h"

namespace kelvra {

namespace {

// Copies the raw address bytes in network order: 4 for IPv4, 16 for IPv6. A null pointer or any
// other family gives an empty result.
바이트열 주소바이트(const sockaddr* sa) {
  if (!sa) return {};
  if (sa->sa_family == AF_INET) {
    const auto* v4 = reinterpret_cast<const sockaddr_in*>(sa);
    const auto* p = reinterpret_cast<const uint8_t*>(&v4->sin_addr);
    return {p, p + 4};
  }
  if (sa->sa_family == AF_INET6) {
    const auto* v6 = reinterpret_cast<const sockaddr_in6*>(sa);
    const auto* p = reinterpret_cast<const uint8_t*>(&v6->sin6_addr);
    return {p, p + 16};
  }
  return {};
}

// Linear search by name. A name not seen before is appended, and the returned reference points
// into 목록.
네트워크인터페이스& 인터페이스찾기(std::vector<네트워크인터페이스>& 목록, const ifaddrs& 항목) {
  for (auto& i : 목록) {
    if (i.이름 == 항목.ifa_name) return i;
  }
  네트워크인터페이스 새것;
  새것.이름 = 항목.ifa_name;
  새것.색인 = static_cast<int>(if_nametoindex(항목.ifa_name));
  const unsigned 깃발 = 항목.ifa_flags;
  새것.켜짐 = 깃발 & IFF_UP;
  새것.동작중 = 깃발 & IFF_RUNNING;
  새것.루프백 = 깃발 & IFF_LOOPBACK;
  새것.브로드캐스트 = 깃발 & IFF_BROADCAST;
  새것.점대점 = 깃발 & IFF_POINTOPOINT;
  새것.멀티캐스트 = 깃발 & IFF_MULTICAST;
  목록.push_back(std::move(새것));
  return 목록.back();
}

}  // namespace

std::pair<std::vector<네트워크인터페이스>, 오류> 네트워크인터페이스목록() {
  ifaddrs* 처음 = nullptr;
  if (getifaddrs(&처음) != 0) {
    return {{}, 오류만들기("네트워크 인터페이스를 읽지 못했습니다: %s", std::strerror(errno))};
  }
  std::vector<네트워크인터페이스> 목록;
  for (const ifaddrs* a = 처음; a; a = a->ifa_next) {
    if (!a->ifa_name) continue;
    // Looked up before the address check, so an interface that reports no address still appears in
    // the list.
    auto& 인터페이스 = 인터페이스찾기(목록, *a);
    if (!a->ifa_addr) continue;
    if (a->ifa_addr->sa_family == AF_PACKET) {
      const auto* ll = reinterpret_cast<const sockaddr_ll*>(a->ifa_addr);
      // Loopback reports six zero bytes; that is no hardware address.
      bool 전부영 = true;
      for (int k = 0; k < ll->sll_halen; ++k) 전부영 = 전부영 && ll->sll_addr[k] == 0;
      if (!전부영) 인터페이스.하드웨어주소.assign(ll->sll_addr, ll->sll_addr + ll->sll_halen);
      continue;
    }
    바이트열 IP = 주소바이트(a->ifa_addr);
    if (IP.empty()) continue;
    바이트열 마스크 = 주소바이트(a->ifa_netmask);
    // A missing mask, or one of another length, is cleared. This keeps the rule that a mask is
    // either as long as its IP or empty.
    if (마스크.size() != IP.size()) 마스크.clear();
    인터페이스.주소들.push_back({std::move(IP), std::move(마스크)});
  }
  freeifaddrs(처음);
  return {std::move(목록), 오류()};
}

}  // namespace kelvra

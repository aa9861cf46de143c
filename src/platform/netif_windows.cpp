// Network interfaces from GetAdaptersAddresses: the friendly name (what the
// user sees, e.g. "Wi-Fi"), flags, unicast addresses with their prefix as a
// mask, and the hardware address.
// winsock2.h must come before windows.h and iphlpapi.h.
#include <winsock2.h>

#include <iphlpapi.h>
#include <windows.h>
#include <ws2tcpip.h>

#include <vector>

#include "platform/netif.h"
#include "platform/widetext_windows.h"

namespace kelvra {

namespace {

// Fills one 0xFF byte for every 8 prefix bits, then one partial byte; 0xFF00 >> 비트 leaves 비트 high
// ones in the low byte. Example: length 4 and prefix 20 give FF FF F0 00, since 0xFF00 >> 4 is
// 0x0FF0 and it truncates to 0xF0. Bits past 길이 bytes are dropped.
바이트열 마스크만들기(size_t 길이, unsigned 접두) {
  바이트열 마스크(길이, 0);
  for (size_t k = 0; k < 길이 && 접두 > 0; ++k) {
    const unsigned 비트 = 접두 >= 8 ? 8 : 접두;
    마스크[k] = static_cast<uint8_t>(0xFF00 >> 비트);
    접두 -= 비트;
  }
  return 마스크;
}

}  // namespace

std::pair<std::vector<네트워크인터페이스>, 오류> 네트워크인터페이스목록() {
  // Starts with 16 KiB. On ERROR_BUFFER_OVERFLOW the call writes the size it needs into 크기, and
  // the loop retries with that size, three attempts in all.
  ULONG 크기 = 16 * 1024;
  std::vector<unsigned char> 버퍼;
  ULONG 결과 = ERROR_BUFFER_OVERFLOW;
  for (int 시도 = 0; 시도 < 3 && 결과 == ERROR_BUFFER_OVERFLOW; ++시도) {
    버퍼.resize(크기);
    결과 = GetAdaptersAddresses(AF_UNSPEC, GAA_FLAG_SKIP_ANYCAST | GAA_FLAG_SKIP_MULTICAST, nullptr,
                                reinterpret_cast<IP_ADAPTER_ADDRESSES*>(버퍼.data()), &크기);
  }
  if (결과 != NO_ERROR) {
    return {{}, 오류만들기("네트워크 인터페이스를 읽지 못했습니다: 오류 %lu", 결과)};
  }
  std::vector<네트워크인터페이스> 목록;
  for (auto* a = reinterpret_cast<IP_ADAPTER_ADDRESSES*>(버퍼.data()); a; a = a->Next) {
    네트워크인터페이스 i;
    i.이름 = a->FriendlyName ? UTF8로(a->FriendlyName) : std::string();
    i.색인 = static_cast<int>(a->IfIndex);
    // Only the operational status is read, so 켜짐 and 동작중 always match. Broadcast is inferred as
    // neither loopback nor point-to-point.
    i.켜짐 = a->OperStatus == IfOperStatusUp;
    i.동작중 = i.켜짐;
    i.루프백 = a->IfType == IF_TYPE_SOFTWARE_LOOPBACK;
    i.점대점 = a->IfType == IF_TYPE_PPP || a->IfType == IF_TYPE_TUNNEL;
    i.브로드캐스트 = !i.루프백 && !i.점대점;
    i.멀티캐스트 = !(a->Flags & IP_ADAPTER_NO_MULTICAST);
    if (a->PhysicalAddressLength > 0) {
      i.하드웨어주소.assign(a->PhysicalAddress, a->PhysicalAddress + a->PhysicalAddressLength);
    }
    for (auto* u = a->FirstUnicastAddress; u; u = u->Next) {
      const sockaddr* sa = u->Address.lpSockaddr;
      바이트열 IP;
      // Only IPv4 and IPv6 unicast addresses are kept; any other family is skipped.
      if (sa->sa_family == AF_INET) {
        const auto* p =
            reinterpret_cast<const uint8_t*>(&reinterpret_cast<const sockaddr_in*>(sa)->sin_addr);
        IP.assign(p, p + 4);
      } else if (sa->sa_family == AF_INET6) {
        const auto* p =
            reinterpret_cast<const uint8_t*>(&reinterpret_cast<const sockaddr_in6*>(sa)->sin6_addr);
        IP.assign(p, p + 16);
      } else {
        continue;
      }
      // The on-link prefix length becomes a byte mask as long as the address. For example, /64 on
      // IPv6 gives eight FF bytes followed by eight zeros.
      바이트열 마스크 = 마스크만들기(IP.size(), u->OnLinkPrefixLength);
      i.주소들.push_back({std::move(IP), std::move(마스크)});
    }
    목록.push_back(std::move(i));
  }
  return {std::move(목록), 오류()};
}

}  // namespace kelvra

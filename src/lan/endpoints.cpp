/*
 * Picks this machine's private IPv4 addresses from its interfaces, pairs them with the listener's
 * port to offer to the other side, and formats endpoints for dialling. It also orders the other
 * side's endpoints so those on one of this machine's /24 networks are tried first. All address
 * tests go through IPv4로, so an input it does not turn into four bytes is neither private nor
 * loopback.
 */
#include "lan/endpoints.h"

#include <algorithm>

#include "common/text.h"
#include "lan/listener.h"

namespace kelvra {

bool 사설출발지인가(바이트뷰 IP) {
  const auto v4 = IPv4로(IP);
  if (!v4) return false;
  const auto [a, b, c, d] = *v4;
  return a == 10 || (a == 172 && b >= 16 && b <= 31) || (a == 192 && b == 168);
}

bool 루프백인가(바이트뷰 IP) {
  const auto v4 = IPv4로(IP);
  return v4 && (*v4)[0] == 127;
}

std::vector<IPv4주소> 사설IPv4목록에서(std::vector<네트워크인터페이스> 목록, size_t 최대,
                                       bool 루프백허용) {
  // Sorting by name makes which addresses fit under the cap independent of the order the system
  // lists interfaces.
  std::sort(목록.begin(), 목록.end(),
            [](const auto& 가, const auto& 나) { return 가.이름 < 나.이름; });
  std::vector<IPv4주소> 결과;
  for (const auto& 인터페이스 : 목록) {
    if (!인터페이스.켜짐 || (인터페이스.루프백 && !루프백허용)) continue;
    for (const auto& 주소 : 인터페이스.주소들) {
      // The cap is checked before each address, so a 최대 of 0 returns an empty list.
      if (결과.size() >= 최대) return 결과;
      // Addresses that came without a mask are skipped.
      if (주소.마스크.empty()) continue;
      const auto v4 = IPv4로(주소.IP);
      if (!v4) continue;
      if (사설출발지인가(*v4) || (루프백허용 && 루프백인가(*v4))) 결과.push_back(*v4);
    }
  }
  return 결과;
}

std::vector<IPv4주소> 사설IPv4목록(size_t 최대, bool 루프백허용) {
  auto [목록, 오] = 네트워크인터페이스목록();
  if (오) return {};
  return 사설IPv4목록에서(std::move(목록), 최대, 루프백허용);
}

std::vector<끝점> 호스트끝점들(const LAN서버& 서버, bool 루프백허용) {
  std::vector<끝점> 결과;
  for (const auto& ip : 사설IPv4목록(자기주소최대, 루프백허용)) 결과.push_back({ip, 서버.포트()});
  return 결과;
}

std::string 끝점문자열(const 끝점& e) {
  return 형식("%u.%u.%u.%u:%lld", e.IP[0], e.IP[1], e.IP[2], e.IP[3],
              static_cast<long long>(e.포트));
}

std::vector<끝점> 끝점정렬(std::vector<끝점> 끝점들, const std::vector<IPv4주소>& 자기주소) {
  const auto 가까운가 = [&](const 끝점& e) {
    return std::any_of(자기주소.begin(), 자기주소.end(), [&](const IPv4주소& 내것) {
      // Equal first three bytes means the same /24.
      return std::equal(내것.begin(), 내것.begin() + 3, e.IP.begin());
    });
  };
  // The partition is stable, so the near endpoints and the far ones each keep their given order.
  std::stable_partition(끝점들.begin(), 끝점들.end(), 가까운가);
  return 끝점들;
}

}  // namespace kelvra

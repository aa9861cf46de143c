#include "input/plan.h"

#include <algorithm>

namespace kelvra {

std::vector<키동작> 키상태::계획(const 이벤트& e) {
  const bool 내림 = e.T == "kdown";
  if (!내림 && e.T != "kup") return {};
  const auto [vk, 찾음] = 가상키(e.K);
  if (!찾음 || vk == 0) return {};
  const bool 확장 = 확장키(vk, e.K);

  std::vector<키동작> 동작;
  if (!내림) {
    동작.push_back({vk, 확장, false});
    for (const 키동작& 뗌 : 전부떼기()) 동작.push_back(뗌);
    return 동작;
  }
  // A modifier key sent on its own is pressed like any other key: its own
  // flag bit would otherwise press it twice.
  if (!수정키코드(e.K)) {
    for (uint16_t 수정 : 수정키들(e.F)) {
      if (눌렸나(수정)) continue;
      동작.push_back({수정, false, true});
      눌린_.push_back(수정);
    }
  }
  동작.push_back({vk, 확장, true});
  return 동작;
}

bool 키상태::눌렸나(uint16_t 가상키) const {
  return std::find(눌린_.begin(), 눌린_.end(), 가상키) != 눌린_.end();
}

std::vector<키동작> 키상태::전부떼기() {
  std::vector<키동작> 동작;
  동작.reserve(눌린_.size());
  for (auto it = 눌린_.rbegin(); it != 눌린_.rend(); ++it) 동작.push_back({*it, false, false});
  눌린_.clear();
  return 동작;
}

}  // namespace kelvra

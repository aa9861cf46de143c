#include "relayd/faults.h"

#include <algorithm>

namespace kelvra {

void 고장표::추가(고장규칙 규칙) {
  if (규칙.횟수 <= 0) return;
  규칙.지연 = std::clamp(규칙.지연, std::chrono::milliseconds(0), 최대지연);
  std::lock_guard 잠금(mu_);
  규칙들_.push_back(std::move(규칙));
}

void 고장표::비우기() {
  std::lock_guard 잠금(mu_);
  규칙들_.clear();
}

고장결과 고장표::맞추기(std::string_view 방법, std::string_view 경로) {
  std::lock_guard 잠금(mu_);
  for (auto 위치 = 규칙들_.begin(); 위치 != 규칙들_.end(); ++위치) {
    if (!위치->방법.empty() && 위치->방법 != 방법) continue;
    if (경로.find(위치->경로) == std::string_view::npos) continue;
    const 고장결과 결과{위치->상태, 위치->지연};
    if (--위치->횟수 <= 0) 규칙들_.erase(위치);
    return 결과;
  }
  return {};
}

}  // namespace kelvra

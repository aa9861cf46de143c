/*
 * Holds fault rules in a mutex-guarded list, each stored with an expiry fixed from the injected
 * clock when it is added. 추가 clamps a rule before storing it. 맞추기 and 본문바꾸기 take the lock and call
 * 꺼내기, which drops expired rules, copies the first rule matching stage, method and path, and
 * spends one of its uses. 본문바꾸기 then changes the caller's body after the lock is released.
 */
#include "relayd/faults.h"

#include <algorithm>
#include <utility>

namespace kelvra {

using std::chrono::milliseconds;

고장표::고장표(시계함수 시계)
    : 시계_(시계 ? std::move(시계) : [] { return std::chrono::steady_clock::now(); }) {}

void 고장표::추가(고장규칙 규칙) {
  // A rule with no uses is not stored.
  if (규칙.횟수 <= 0) return;
  규칙.횟수 = std::min(규칙.횟수, 최대횟수);
  규칙.지연 = std::clamp(규칙.지연, milliseconds(0), 최대지연);
  // Example: a 기간 of 0 gives 기본기간, and 99999999 ms gives 최대기간.
  const milliseconds 기간 = 규칙.기간 <= milliseconds(0) ? 기본기간 : std::min(규칙.기간, 최대기간);
  std::lock_guard 잠금(mu_);
  규칙들_.push_back({std::move(규칙), 시계_() + 기간});
}

void 고장표::비우기() {
  std::lock_guard 잠금(mu_);
  규칙들_.clear();
}

std::optional<고장규칙> 고장표::꺼내기(고장단계 단계, std::string_view 방법,
                                       std::string_view 경로) {
  const 시각 지금 = 시계_();
  std::erase_if(규칙들_, [지금](const 걸린규칙& 걸린) { return 걸린.만료 <= 지금; });
  for (auto 위치 = 규칙들_.begin(); 위치 != 규칙들_.end(); ++위치) {
    const 고장규칙& 규칙 = 위치->규칙;
    if (규칙.단계 != 단계) continue;
    if (!규칙.방법.empty() && 규칙.방법 != 방법) continue;
    // An empty 경로 is found at position 0 of every path, so it matches any path.
    if (경로.find(규칙.경로) == std::string_view::npos) continue;
    고장규칙 결과 = 규칙;
    ++적용수_;
    if (--위치->규칙.횟수 <= 0) 규칙들_.erase(위치);
    return 결과;
  }
  return std::nullopt;
}

int64_t 고장표::적용수() {
  std::lock_guard 잠금(mu_);
  return 적용수_;
}

고장결과 고장표::맞추기(std::string_view 방법, std::string_view 경로) {
  std::lock_guard 잠금(mu_);
  const auto 규칙 = 꺼내기(고장단계::받기전, 방법, 경로);
  if (!규칙) return {};
  return {규칙->상태, 규칙->지연};
}

본문고장결과 고장표::본문바꾸기(고장단계 단계, std::string_view 방법, std::string_view 경로,
                                std::string& 본문) {
  if (본문.empty()) return {};
  std::optional<고장규칙> 규칙;
  {
    std::lock_guard 잠금(mu_);
    규칙 = 꺼내기(단계, 방법, 경로);
  }
  if (!규칙) return {};
  본문고장결과 결과{true, std::nullopt};
  const size_t 곳 = 규칙->위치;
  switch (규칙->변경) {
    case 본문변경::뒤집기:
      if (곳 < 본문.size()) 본문[곳] = static_cast<char>(~본문[곳]);
      break;
    case 본문변경::자르기:
      if (곳 < 본문.size()) 본문.resize(곳);
      break;
    case 본문변경::끊기:
      결과.끊을곳 = std::min(곳, 본문.size());
      break;
    case 본문변경::없음:
      break;
  }
  return 결과;
}

}  // namespace kelvra

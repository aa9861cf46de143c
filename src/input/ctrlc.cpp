#include "input/ctrlc.h"

#include <algorithm>

#include "input/keymap.h"

namespace kelvra {

std::atomic<int64_t> 원격CtrlC시각{0};

void 원격CtrlC기록(const 이벤트& e, std::chrono::steady_clock::time_point 지금) {
  if (e.T != "kdown" && e.T != "kup") return;
  if (e.K != 8) return;
  const auto 수정 = 수정키들(e.F);
  if (std::find(수정.begin(), 수정.end(), 가상키Ctrl) == 수정.end()) return;
  const auto 나노 = std::chrono::duration_cast<std::chrono::nanoseconds>(지금.time_since_epoch());
  원격CtrlC시각.exchange(나노.count());
}

bool 원격CtrlC직후(std::chrono::steady_clock::time_point 지금) {
  const int64_t 찍힘 = 원격CtrlC시각.load();
  if (찍힘 == 0) return false;
  const auto 지남 = 지금.time_since_epoch() - std::chrono::nanoseconds(찍힘);
  return 지남 < std::chrono::seconds(2);
}

}  // namespace kelvra

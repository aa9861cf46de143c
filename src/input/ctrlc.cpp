#include "input/ctrlc.h"

namespace kelvra {

std::atomic<int64_t> 원격CtrlC시각{0};

bool 원격CtrlC직후(std::chrono::steady_clock::time_point 지금) {
  const int64_t 찍힘 = 원격CtrlC시각.load();
  if (찍힘 == 0) return false;
  const auto 지남 = 지금.time_since_epoch() - std::chrono::nanoseconds(찍힘);
  return 지남 < std::chrono::seconds(2);
}

}  // namespace kelvra

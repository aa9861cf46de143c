/*
 * Implements the thread CPU clock and the uncached memcpy baseline. The ring has at least four
 * buffers, or as many as fill about 256 MiB, and 한번 advances one slot per call.
 */
#include "support/baseline.h"

#include <benchmark/benchmark.h>

#include <algorithm>
#include <cstring>
#include <ctime>

namespace kelvra::벤치 {

double CPU초() {
  timespec t{};
  clock_gettime(CLOCK_THREAD_CPUTIME_ID, &t);
  return static_cast<double>(t.tv_sec) + static_cast<double>(t.tv_nsec) * 1e-9;
}

복사기준::복사기준(size_t 크기)
    : 고리_(std::max<size_t>(4, (size_t{256} << 20) / std::max<size_t>(크기, 1)),
            바이트열(크기, 1)) {}

double 복사기준::한번() {
  const size_t n = 고리_.size();
  const 바이트열& 원본 = 고리_[다음_];
  // Adding a fixed offset modulo n gives each buffer one turn as destination per turn of the ring;
  // with n = 4 the copies run 0→2, 1→3, 2→0, 3→1.
  바이트열& 목적 = 고리_[(다음_ + n / 2) % n];
  다음_ = (다음_ + 1) % n;
  const double 시작 = CPU초();
  std::memcpy(목적.data(), 원본.data(), 원본.size());
  benchmark::DoNotOptimize(목적.data());
  benchmark::ClobberMemory();
  return CPU초() - 시작;
}

double 복사기준::평균() {
  for (size_t i = 0; i < 고리_.size(); ++i) 한번();
  double 합 = 0;
  for (size_t i = 0; i < 3 * 고리_.size(); ++i) 합 += 한번();
  return 합 / static_cast<double>(3 * 고리_.size());
}

}  // namespace kelvra::벤치

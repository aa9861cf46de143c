// Clocks and baselines shared by the benchmark programs. Every benchmark
// reports its cost as a ratio to a baseline measured in the same run, in
// thread CPU time: on a shared machine, wall time mostly measures the
// neighbours.
#pragma once

#include <cstddef>
#include <vector>

#include "common/bytes.h"

namespace kelvra::벤치 {

// CPU seconds used by the calling thread so far.
double CPU초();

// An uncached memcpy of 크기 bytes: copies between the buffers of a ring of
// about 256 MiB, each source half a ring away from its destination, so that
// neither side was touched recently enough to be in any cache.
class 복사기준 {
 public:
  explicit 복사기준(size_t 크기);
  // One copy to the next buffer pair; returns its CPU seconds.
  double 한번();
  // CPU seconds per copy, averaged over three turns of the ring after one
  // turn to settle the pages.
  double 평균();

 private:
  std::vector<바이트열> 고리_;
  size_t 다음_ = 0;
};

}  // namespace kelvra::벤치

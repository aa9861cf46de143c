// One capture of a 1920x1080 screen (a private Xvfb) through XShm and through
// XGetImage, each reported as a ratio to a memcpy of a frame of the same size
// measured in this run (counter "x_memcpy"). Real time: most of the work is in
// the X server.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <cstring>
#include <string>

#include "capture/capture.h"
#include "capture/capture_x11.h"
#include "common/bytes.h"
#include "support/testsupport.h"

namespace kelvra {
namespace {

using 시계 = std::chrono::steady_clock;
constexpr int 가로 = 1920, 세로 = 1080;
constexpr size_t 크기 = size_t{가로} * 세로 * 4;

시험::가상화면& 화면() {
  static 시험::가상화면 화면(가로, 세로);
  return 화면;
}

// Seconds per memcpy of one frame into a fresh destination, best of a few.
double 복사시간() {
  static const double 초 = [] {
    const 바이트열 원본(크기, 0x5a);
    바이트열 목적(크기);
    double 최선 = 1e9;
    for (int 회 = 0; 회 < 20; ++회) {
      const auto 시작 = 시계::now();
      std::memcpy(목적.data(), 원본.data(), 크기);
      benchmark::DoNotOptimize(목적.data());
      benchmark::ClobberMemory();
      const std::chrono::duration<double> 걸림 = 시계::now() - 시작;
      최선 = std::min(최선, 걸림.count());
    }
    return 최선;
  }();
  return 초;
}

void 보고(benchmark::State& state, std::chrono::duration<double> 걸림) {
  state.counters["x_memcpy"] = 걸림.count() / static_cast<double>(state.iterations()) / 복사시간();
}

void BM_Memcpy(benchmark::State& state) {
  const 바이트열 원본(크기, 0x5a);
  바이트열 목적(크기);
  const auto 시작 = 시계::now();
  for (auto _ : state) {
    std::memcpy(목적.data(), 원본.data(), 크기);
    benchmark::DoNotOptimize(목적.data());
    benchmark::ClobberMemory();
  }
  보고(state, 시계::now() - 시작);
}

void 캡처재기(benchmark::State& state, bool xshm, const std::string& 방식) {
  if (!화면().시작됨()) return state.SkipWithError("Xvfb could not be started");
  XShm사용설정(xshm);
  if (auto 오 = 캡처초기화()) return state.SkipWithError(오.문().c_str());
  if (캡처방식문().rfind(방식, 0) != 0) return state.SkipWithError(캡처방식문().c_str());
  const auto 시작 = 시계::now();
  for (auto _ : state) {
    auto [그림, 오] = 캡처();
    if (오) {
      state.SkipWithError(오.문().c_str());
      break;
    }
    benchmark::DoNotOptimize(그림.화소.data());
  }
  보고(state, 시계::now() - 시작);
  캡처종료();
}

void BM_CaptureXShm(benchmark::State& state) { 캡처재기(state, true, "XShm "); }
void BM_CaptureXGetImage(benchmark::State& state) { 캡처재기(state, false, "XGetImage("); }

BENCHMARK(BM_Memcpy)->UseRealTime()->Unit(benchmark::kMillisecond);
BENCHMARK(BM_CaptureXShm)->UseRealTime()->Unit(benchmark::kMillisecond);
BENCHMARK(BM_CaptureXGetImage)->UseRealTime()->Unit(benchmark::kMillisecond);

}  // namespace
}  // namespace kelvra

// The v1 frame path per frame: downscale, JPEG, SHA-256 and seal, beside the
// JPEG encode of the already downscaled frame alone, on the test image and on
// real screenshots. Counter "x_jpeg" is the whole path over the JPEG alone in
// this run (goal: within 3x).
#include <benchmark/benchmark.h>
#include <openssl/sha.h>

#include <chrono>
#include <map>

#include "capture/image.h"
#include "capture/testimage.h"
#include "host/host.h"
#include "relay/protocol.h"
#include "support/baseline.h"
#include "support/corpus.h"

namespace kelvra {
namespace {

constexpr double 배율 = 0.6;
constexpr int64_t 품질 = 50;

const RGBA그림& 장면(int 번호) {
  static std::map<int, RGBA그림> 그림들;
  auto& 그림 = 그림들[번호];
  if (그림.화소.empty()) {
    그림 = 번호 == 0 ? 시험이미지(1)
                     : 시험::PNG읽기(시험::말뭉치장면(번호 == 1 ? "typing" : "top",
                                                      시험::전체말뭉치폴더())[0]);
  }
  return 그림;
}

const char* 장면이름(int 번호) { return 번호 == 0 ? "testimage" : 번호 == 1 ? "typing" : "top"; }

using 벤치::CPU초;

void BM_JpegOnly(benchmark::State& state) {
  const RGBA그림& 원본 = 장면(static_cast<int>(state.range(0)));
  RGBA그림 보관;
  const RGBA그림& 작은 = 축소(원본, 배율, 보관);
  for (auto _ : state) benchmark::DoNotOptimize(JPEG인코딩(작은, 품질));
  state.SetLabel(장면이름(static_cast<int>(state.range(0))));
}

// Each iteration runs the whole path and, as the baseline, the JPEG encode of
// the downscaled frame alone; x_jpeg is the ratio of their CPU times.
void BM_WholeFramePath(benchmark::State& state) {
  const RGBA그림& 원본 = 장면(static_cast<int>(state.range(0)));
  const 방키 k = 키("ABCDEFGHIJ");
  RGBA그림 보관;
  const RGBA그림& 작은 = 축소(원본, 배율, 보관);
  double 길 = 0, 기준 = 0;
  for (auto _ : state) {
    double 시작 = CPU초();
    auto [jpeg, 오] = v1프레임(원본, 배율, 품질);
    uint8_t 해시[32];
    SHA256(jpeg.data(), jpeg.size(), 해시);
    benchmark::DoNotOptimize(해시);
    benchmark::DoNotOptimize(봉인(jpeg, k));
    길 += CPU초() - 시작;
    state.PauseTiming();
    시작 = CPU초();
    benchmark::DoNotOptimize(JPEG인코딩(작은, 품질));
    기준 += CPU초() - 시작;
    state.ResumeTiming();
  }
  state.counters["x_jpeg"] = 길 / 기준;
  state.SetLabel(장면이름(static_cast<int>(state.range(0))));
}

BENCHMARK(BM_JpegOnly)->DenseRange(0, 2)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_WholeFramePath)->DenseRange(0, 2)->Unit(benchmark::kMillisecond);

}  // namespace
}  // namespace kelvra

// Downscaling and JPEG on 1920x1080 screen frames, each reported as a ratio to
// an uncached memcpy of a 1920x1080 frame measured alongside (counter
// "x_memcpy", from thread CPU time). The frames rotate through the whole "typing"
// sequence (about 80 MB), so that no run works from a warm cache.
#include <benchmark/benchmark.h>
#include <turbojpeg.h>

#include <algorithm>
#include <cstring>
#include <vector>

#include "capture/image.h"
#include "capture/image_reference.h"
#include "support/baseline.h"
#include "support/corpus.h"

namespace kelvra {
namespace {

const std::vector<RGBA그림>& 장면들() {
  static const std::vector<RGBA그림> 그림들 = [] {
    std::vector<RGBA그림> 결과;
    for (const auto& 경로 : 시험::말뭉치장면("typing", 시험::전체말뭉치폴더()))
      결과.push_back(시험::PNG읽기(경로));
    return 결과;
  }();
  return 그림들;
}

const std::vector<RGBA그림>& 줄인장면들() {
  static const std::vector<RGBA그림> 그림들 = [] {
    std::vector<RGBA그림> 결과;
    for (const auto& 그림 : 장면들()) 결과.push_back(축소크기(그림, 1152, 648));
    return 결과;
  }();
  return 그림들;
}

// Runs 일 on the frames in turn. Each iteration also times (outside the
// benchmark's own clock) an uncached memcpy of a 1920x1080 frame, so the
// reported ratio pairs work and baseline measured under the same load.
template <typename 함수>
void 재기(benchmark::State& state, const std::vector<RGBA그림>& 그림들, 함수 일) {
  벤치::복사기준 복사(장면들()[0].화소.size());
  double 일시간 = 0, 복사시간 = 0;
  size_t i = 0;
  for (auto _ : state) {
    state.PauseTiming();
    복사시간 += 복사.한번();
    state.ResumeTiming();
    const double 시작 = 벤치::CPU초();
    일(그림들[i % 그림들.size()]);
    일시간 += 벤치::CPU초() - 시작;
    ++i;
  }
  state.counters["x_memcpy"] = 일시간 / 복사시간;
}

void BM_Memcpy(benchmark::State& state) {
  바이트열 목적(장면들()[0].화소.size());
  재기(state, 장면들(), [&](const RGBA그림& 그림) {
    std::memcpy(목적.data(), 그림.화소.data(), 그림.화소.size());
    benchmark::DoNotOptimize(목적.data());
    benchmark::ClobberMemory();
  });
}

void BM_DownscaleFactor06(benchmark::State& state) {
  RGBA그림 보관;
  재기(state, 장면들(),
       [&](const RGBA그림& 그림) { benchmark::DoNotOptimize(축소(그림, 0.6, 보관).화소.data()); });
}

void BM_DownscaleTo1280x720(benchmark::State& state) {
  재기(state, 장면들(), [&](const RGBA그림& 그림) {
    benchmark::DoNotOptimize(축소크기(그림, 1280, 720).화소.data());
  });
}

// A third of each side: boxes of 3 x 3 pixels, the wider vector kernel.
void BM_DownscaleTo640x360Reused(benchmark::State& state) {
  RGBA그림 결과;
  재기(state, 장면들(), [&](const RGBA그림& 그림) {
    축소크기(그림, 640, 360, 결과);
    benchmark::DoNotOptimize(결과.화소.data());
  });
}

void BM_DownscaleTo1280x720Reused(benchmark::State& state) {
  RGBA그림 결과;
  재기(state, 장면들(), [&](const RGBA그림& 그림) {
    축소크기(그림, 1280, 720, 결과);
    benchmark::DoNotOptimize(결과.화소.data());
  });
}

// 축소크기 to 1152x648 (the size of 축소 by 0.6) on each code path in turn:
// argument 0 the plain C++ path, 1 SSE2, 2 AVX2.
void BM_DownscalePath(benchmark::State& state) {
  const auto 경로 = static_cast<축소경로>(state.range(0));
  const auto 경로들 = 축소경로들();
  if (std::find(경로들.begin(), 경로들.end(), 경로) == 경로들.end()) {
    state.SkipWithError("not available on this processor");
    return;
  }
  state.SetLabel(경로 == 축소경로::일반 ? "plain" : 경로 == 축소경로::SSE2 ? "sse2" : "avx2");
  RGBA그림 결과;
  재기(state, 장면들(), [&](const RGBA그림& 그림) {
    축소크기(그림, 1152, 648, 결과, 경로);
    benchmark::DoNotOptimize(결과.화소.data());
  });
}

void BM_ReferenceDownscaleFactor06(benchmark::State& state) {
  재기(state, 장면들(), [&](const RGBA그림& 그림) {
    benchmark::DoNotOptimize(참조축소(그림, 1152, 648).화소.data());
  });
}

void BM_JpegQ50Scaled(benchmark::State& state) {
  재기(state, 줄인장면들(),
       [&](const RGBA그림& 그림) { benchmark::DoNotOptimize(JPEG인코딩(그림, 50).first.data()); });
}

void BM_JpegQ50Full(benchmark::State& state) {
  재기(state, 장면들(),
       [&](const RGBA그림& 그림) { benchmark::DoNotOptimize(JPEG인코딩(그림, 50).first.data()); });
}

// TurboJPEG's default fast DCT at the same settings, for comparison with the
// accurate DCT that JPEG인코딩 uses.
void BM_JpegQ50ScaledFastDct(benchmark::State& state) {
  tjhandle 압축기 = tjInitCompress();
  재기(state, 줄인장면들(), [&](const RGBA그림& 그림) {
    unsigned char* 버퍼 = nullptr;
    unsigned long 크기 = 0;
    tjCompress2(압축기, 그림.화소.data(), 그림.가로(), 그림.보폭, 그림.세로(), TJPF_RGBA, &버퍼,
                &크기, TJSAMP_420, 50, TJFLAG_FASTDCT);
    benchmark::DoNotOptimize(버퍼);
    tjFree(버퍼);
  });
  tjDestroy(압축기);
}

BENCHMARK(BM_Memcpy)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_DownscaleFactor06)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_DownscaleTo1280x720)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_DownscaleTo1280x720Reused)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_DownscaleTo640x360Reused)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_DownscalePath)->DenseRange(0, 2)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ReferenceDownscaleFactor06)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_JpegQ50Scaled)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_JpegQ50ScaledFastDct)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_JpegQ50Full)->Unit(benchmark::kMillisecond);

}  // namespace
}  // namespace kelvra

// The screen codec on the screenshot corpus: 1920x1080 sequences scaled to
// 1280x720, and the 1280x800 sequence, in both palettes. Each benchmark
// reports its CPU time per frame as a ratio to an uncached memcpy of one RGBA
// frame of the same set measured in this run (counter "x_memcpy"); the
// straightforward versions ("Baseline") run beside the real ones.
//
// Goals: a delta (quantise + delta encode + compress) within 3x the memcpy on
// "typing" and within 10x on "top" and "move"; a key frame (quantise + tiles
// + compress) within 60x; DEFLATE level 9 with libdeflate at least 2.5x faster
// than zlib's level 9 with no more bytes (BM_Deflate9: "zlib_time_x",
// "zlib_bytes_x").
//
// The encode benchmarks keep one encoder and one message buffer across frames,
// as the host's frame loop does, and split their cost: everything but DEFLATE
// ("rest_x_memcpy", the same calls with compression off) and DEFLATE alone on
// the same streams ("deflate_x_memcpy", and its "deflate_share"). The level
// is fixed at 9, so the DEFLATE part is the floor of each goal. The memcpy is
// the median of five measurements, so one burst of a neighbour's memory
// traffic does not move every ratio of a set.
#include <benchmark/benchmark.h>
#include <libdeflate.h>
#include <zlib.h>

#include <algorithm>
#include <cstring>
#include <map>
#include <string>
#include <vector>

#include "capture/image.h"
#include "support/baseline.h"
#include "support/corpus.h"
#include "v3/screen_codec.h"
#include "v3/screen_palette.h"
#include "v3/screen_pixels.h"
#include "v3/screen_tiles.h"

namespace kelvra {
namespace {

using 벤치::CPU초;

struct 장면묶음 {
  std::vector<RGBA그림> 그림들;
  double 복사초 = 0;  // CPU seconds per uncached memcpy of one frame
};

// The uncached memcpy of 크기 bytes, as the median of five averages: the
// copy is bound by memory bandwidth, which the neighbours on a shared machine
// take in bursts, and one burst must not move every ratio of a set.
double 복사중앙값(size_t 크기) {
  벤치::복사기준 기준(크기);
  std::vector<double> 값들;
  for (int i = 0; i < 5; ++i) 값들.push_back(기준.평균());
  std::nth_element(값들.begin(), 값들.begin() + 2, 값들.end());
  return 값들[2];
}

// The frames of a corpus sequence, scaled to at most 1280 wide; loaded once.
const 장면묶음& 장면(const std::string& 이름) {
  static std::map<std::string, 장면묶음> 묶음들;
  auto [위치, 새로] = 묶음들.try_emplace(이름);
  if (새로) {
    for (const auto& 경로 : 시험::말뭉치장면(이름, 시험::전체말뭉치폴더())) {
      RGBA그림 그림 = 시험::PNG읽기(경로);
      if (그림.가로() > 1280) 그림 = 축소크기(그림, 1280, 그림.세로() * 1280 / 그림.가로());
      위치->second.그림들.push_back(std::move(그림));
    }
    위치->second.복사초 = 복사중앙값(위치->second.그림들[0].화소.size());
  }
  return 위치->second;
}

const std::vector<std::string> 이름들 = {"typing", "top", "move", "s1280"};

const 장면묶음& 인자장면(const benchmark::State& state) {
  return 장면(이름들[static_cast<size_t>(state.range(0))]);
}
int 인자팔레트(const benchmark::State& state) { return static_cast<int>(state.range(1)); }

void 비율(benchmark::State& state, const 장면묶음& 묶음, double 시작, double 프레임수) {
  state.counters["x_memcpy"] = (CPU초() - 시작) / 프레임수 / 묶음.복사초;
  state.SetLabel(이름들[static_cast<size_t>(state.range(0))] + " palette " +
                 std::to_string(state.range(1)));
}

// Runs 일(i) for frames in turn; reports CPU time per call against the memcpy.
template <typename 함수>
void 재기(benchmark::State& state, const 장면묶음& 묶음, 함수 일) {
  size_t i = 0;
  const double 시작 = CPU초();
  for (auto _ : state) {
    일(i);
    i = (i + 1) % 묶음.그림들.size();
  }
  비율(state, 묶음, 시작, static_cast<double>(state.iterations()));
}

// Quantised frames of a set, made once per set and palette.
const std::vector<바이트열>& 색인들(const benchmark::State& state) {
  static std::map<std::pair<int64_t, int64_t>, std::vector<바이트열>> 표;
  auto [위치, 새로] = 표.try_emplace({state.range(0), state.range(1)});
  if (새로) {
    for (const auto& 그림 : 인자장면(state).그림들) {
      위치->second.push_back(양자화(그림, 인자팔레트(state)));
    }
  }
  return 위치->second;
}

// The baseline itself, for the record: CPU milliseconds per uncached frame copy.
void BM_Memcpy(benchmark::State& state) {
  const auto& 묶음 = 인자장면(state);
  for (auto _ : state) benchmark::DoNotOptimize(묶음.복사초);
  state.counters["memcpy_ms"] = 묶음.복사초 * 1e3;
  state.SetLabel(이름들[static_cast<size_t>(state.range(0))]);
}

void BM_QuantiseBaseline(benchmark::State& state) {
  const auto& 묶음 = 인자장면(state);
  const bool 큰 = 인자팔레트(state) == 팔레트216형;
  재기(state, 묶음, [&](size_t i) {
    const RGBA그림& 그림 = 묶음.그림들[i];
    바이트열 색;
    for (int y = 0; y < 그림.세로(); ++y) {
      for (int x = 0; x < 그림.가로(); ++x) {
        const uint8_t* p = &그림.화소[그림.위치(x, y)];
        색.push_back(큰 ? static_cast<uint8_t>(36 * ((p[0] + 25) / 51) + 6 * ((p[1] + 25) / 51) +
                                               (p[2] + 25) / 51)
                        : static_cast<uint8_t>(16 * ((p[0] + 42) / 85) + 4 * ((p[1] + 42) / 85) +
                                               (p[2] + 42) / 85));
      }
    }
    benchmark::DoNotOptimize(색.data());
  });
}

void BM_Quantise(benchmark::State& state) {
  const auto& 묶음 = 인자장면(state);
  바이트열 색;
  재기(state, 묶음, [&](size_t i) {
    양자화(묶음.그림들[i], 인자팔레트(state), 색);
    benchmark::DoNotOptimize(색.data());
  });
}

void BM_TileHashBaseline(benchmark::State& state) {
  const auto& 묶음 = 인자장면(state);
  const auto& 색들 = 색인들(state);
  재기(state, 묶음, [&](size_t i) {
    const RGBA그림& 그림 = 묶음.그림들[i];
    std::vector<uint64_t> 해시;
    for (int k = 0; k < 타일수(그림.가로(), 그림.세로(), 기본타일); ++k) {
      해시.push_back(FNV64(타일화소(색들[i], 그림.가로(), 그림.세로(), 기본타일, k)));
    }
    benchmark::DoNotOptimize(해시.data());
  });
}

void BM_TileHashAndFingerprint(benchmark::State& state) {
  const auto& 묶음 = 인자장면(state);
  const auto& 색들 = 색인들(state);
  std::vector<uint64_t> 해시;
  재기(state, 묶음, [&](size_t i) {
    const RGBA그림& 그림 = 묶음.그림들[i];
    타일해시표(색들[i], 그림.가로(), 그림.세로(), 기본타일, 해시);
    benchmark::DoNotOptimize(해시.data());
  });
  state.counters["fingerprint_x_memcpy"] = [&] {
    const RGBA그림& 그림 = 묶음.그림들[0];
    화면상태 상태;
    상태.폭 = 그림.가로();
    상태.높이 = 그림.세로();
    상태.타일 = 기본타일;
    상태.색 = 색들[0];
    const double 시작 = CPU초();
    for (int 회 = 0; 회 < 20; ++회) benchmark::DoNotOptimize(화면지문(상태));
    return (CPU초() - 시작) / 20 / 묶음.복사초;
  }();
}

// The pixel stream that a screen message carries, inflated again.
바이트열 흐름꺼내기(const 바이트열& 메시지) {
  const auto [머리, 오] = 화면해석(메시지);
  if (오) return {};
  return 화소풀기(머리.화소방식, 머리.화소).흐름;
}

// Runs 인코드(i, 압축허용), which returns the message, over the frames from
// 첫 on in turn: the timed loop with compression ("x_memcpy", "bytes"); then
// as many calls without it, which is everything but DEFLATE
// ("rest_x_memcpy"); then the DEFLATE step alone, as the encoder runs it, on
// the pixel streams of the frames ("deflate_x_memcpy", and its
// "deflate_share" of x_memcpy). The level is fixed, so that part is a floor.
template <typename 함수>
void 인코드재기(benchmark::State& state, const 장면묶음& 묶음, size_t 첫, 함수 인코드) {
  const size_t 끝 = 묶음.그림들.size();
  const auto 다음 = [&](size_t i) { return i + 1 < 끝 ? i + 1 : 첫; };
  double 바이트 = 0;
  size_t i = 첫;
  double 시작 = CPU초();
  for (auto _ : state) {
    바이트 += static_cast<double>(인코드(i, true).size());
    i = 다음(i);
  }
  const double n = static_cast<double>(state.iterations());  // known once the loop is done
  비율(state, 묶음, 시작, n);
  state.counters["bytes"] = 바이트 / n;

  i = 첫;
  시작 = CPU초();
  for (int64_t k = 0; k < state.iterations(); ++k, i = 다음(i)) {
    benchmark::DoNotOptimize(인코드(i, false).data());
  }
  state.counters["rest_x_memcpy"] = (CPU초() - 시작) / n / 묶음.복사초;

  std::vector<바이트열> 흐름들;
  for (size_t j = 첫; j < 끝; ++j) 흐름들.push_back(흐름꺼내기(인코드(j, false)));
  바이트열 작업;
  시작 = CPU초();
  for (int64_t k = 0; k < state.iterations(); ++k) {
    const 바이트열& 흐름 = 흐름들[static_cast<size_t>(k) % 흐름들.size()];
    benchmark::DoNotOptimize(화소압축(흐름, true, 작업).바이트.data());
  }
  const double 몫 = (CPU초() - 시작) / n / 묶음.복사초;
  state.counters["deflate_x_memcpy"] = 몫;
  state.counters["deflate_share"] = 몫 / state.counters["x_memcpy"];
}

// Quantise and encode a key frame, with one encoder and one message buffer
// for all frames, as the host's frame loop keeps them.
void BM_KeyFrameEncode(benchmark::State& state) {
  const auto& 묶음 = 인자장면(state);
  바이트열 색, 메시지;
  화면부호기 부호기;
  화면머리 머리;
  머리.팔레트형 = 인자팔레트(state);
  인코드재기(state, 묶음, 0, [&](size_t i, bool 압축) -> const 바이트열& {
    const RGBA그림& 그림 = 묶음.그림들[i];
    양자화(그림, 인자팔레트(state), 색);
    부호기.키프레임(색, 그림.가로(), 그림.세로(), 압축, 머리, 메시지);
    return 메시지;
  });
}

// Straightforward delta: every tile copied out of both frames and compared,
// then every pixel counted.
void BM_DeltaEncodeBaseline(benchmark::State& state) {
  const auto& 묶음 = 인자장면(state);
  const auto& 색들 = 색인들(state);
  const int 팔크기 = 팔레트크기(인자팔레트(state));
  size_t i = 1;
  const double 시작 = CPU초();
  for (auto _ : state) {
    const RGBA그림& 그림 = 묶음.그림들[i];
    const int 폭 = 그림.가로(), 높이 = 그림.세로();
    const 바이트열 새 = 양자화(그림, 인자팔레트(state));
    std::vector<int64_t> 타일Δ;
    바이트열 흐름;
    int 이전 = -1;
    for (int k = 0; k < 타일수(폭, 높이, 기본타일); ++k) {
      const 바이트열 a = 타일화소(색들[i - 1], 폭, 높이, 기본타일, k);
      const 바이트열 b = 타일화소(새, 폭, 높이, 기본타일, k);
      if (a == b) continue;
      size_t 다름 = 0;
      for (size_t j = 0; j < a.size(); ++j) 다름 += a[j] != b[j];
      const bool 원본 = 4 * 다름 > a.size();
      타일Δ.push_back(원본 ? k - 이전 : 이전 - k);
      for (size_t j = 0; j < a.size(); ++j) {
        흐름.push_back(원본 ? b[j] : static_cast<uint8_t>((b[j] - a[j] + 팔크기) % 팔크기));
      }
      이전 = k;
    }
    const auto 압축 = 화소압축(흐름, true);
    benchmark::DoNotOptimize(압축.바이트.data());
    i = i + 1 < 색들.size() ? i + 1 : 1;
  }
  비율(state, 묶음, 시작, static_cast<double>(state.iterations()));
}

// Quantise the next frame, delta against the previous one, compress; one
// encoder and one message buffer for all frames.
void BM_DeltaEncode(benchmark::State& state) {
  const auto& 묶음 = 인자장면(state);
  const auto& 색들 = 색인들(state);
  const int 팔크기 = 팔레트크기(인자팔레트(state));
  바이트열 새, 메시지;
  화면부호기 부호기;
  화면머리 머리;
  머리.기준Δ = 1;
  double 타일 = 0;
  인코드재기(state, 묶음, 1, [&](size_t i, bool 압축) -> const 바이트열& {
    const RGBA그림& 그림 = 묶음.그림들[i];
    양자화(그림, 인자팔레트(state), 새);
    const int 바뀐 = 부호기.델타(색들[i - 1], 새, 그림.가로(), 그림.세로(), 기본타일, 머리, 팔크기,
                                 압축, 메시지);
    if (압축) 타일 += 바뀐;  // the timed calls only
    return 메시지;
  });
  state.counters["tiles"] = 타일 / static_cast<double>(state.iterations());
}

// Parse and apply: the key frame and every delta of the sequence, per frame.
void BM_DeltaApply(benchmark::State& state) {
  const auto& 묶음 = 인자장면(state);
  const auto& 색들 = 색인들(state);
  const int 폭 = 묶음.그림들[0].가로(), 높이 = 묶음.그림들[0].세로();
  const int 팔크기 = 팔레트크기(인자팔레트(state));
  std::vector<바이트열> 메시지들;
  화면머리 키;
  키.팔레트형 = 인자팔레트(state);
  메시지들.push_back(키프레임인코드(색들[0], 폭, 높이, true, 키).메시지);
  for (size_t i = 1; i < 색들.size(); ++i) {
    화면머리 머리;
    머리.기준Δ = 1;
    메시지들.push_back(
        델타인코드(색들[i - 1], 색들[i], 폭, 높이, 기본타일, 머리, 팔크기, true).메시지);
  }
  const double 시작 = CPU초();
  for (auto _ : state) {
    바이트열 현재;
    for (const auto& 메시지 : 메시지들) {
      const auto [머리, 오] = 화면해석(메시지);
      auto [색, 적용오] = 델타적용(현재, 머리, 폭, 높이, 기본타일, 팔크기);
      if (오 || 적용오) state.SkipWithError("decode failed");
      현재 = std::move(색);
    }
    benchmark::DoNotOptimize(현재.data());
  }
  비율(state, 묶음, 시작, static_cast<double>(state.iterations() * 메시지들.size()));
}

// The key-frame pixel streams (tiles in tile order) of a set, made once per
// set and palette.
const std::vector<바이트열>& 키프레임흐름들(const benchmark::State& state) {
  static std::map<std::pair<int64_t, int64_t>, std::vector<바이트열>> 표;
  auto [위치, 새로] = 표.try_emplace({state.range(0), state.range(1)});
  if (새로) {
    const auto& 그림들 = 인자장면(state).그림들;
    const auto& 색들 = 색인들(state);
    for (size_t i = 0; i < 색들.size(); ++i) {
      화면머리 머리;
      머리.팔레트형 = 인자팔레트(state);
      const auto 키 = 키프레임인코드(색들[i], 그림들[i].가로(), 그림들[i].세로(), false, 머리);
      위치->second.emplace_back(키.머리.화소.begin(), 키.머리.화소.end());
    }
  }
  return 위치->second;
}

// Key-frame pixel streams at level 9: libdeflate (what 화소압축 uses) beside zlib.
void BM_Deflate9(benchmark::State& state) {
  const auto& 묶음 = 인자장면(state);
  const auto& 색들 = 키프레임흐름들(state);
  libdeflate_compressor* c = libdeflate_alloc_compressor(9);
  double 빠른초 = 0, 느린초 = 0;
  size_t 빠른바이트 = 0, 느린바이트 = 0;
  for (auto _ : state) {
    for (const auto& 색 : 색들) {
      바이트열 출력(libdeflate_deflate_compress_bound(c, 색.size()));
      double t = CPU초();
      빠른바이트 += libdeflate_deflate_compress(c, 색.data(), 색.size(), 출력.data(), 출력.size());
      빠른초 += CPU초() - t;

      t = CPU초();
      z_stream z{};
      deflateInit2(&z, 9, Z_DEFLATED, -MAX_WBITS, 8, Z_DEFAULT_STRATEGY);
      출력.resize(deflateBound(&z, 색.size()));
      z.next_in = const_cast<Bytef*>(색.data());
      z.avail_in = static_cast<uInt>(색.size());
      z.next_out = 출력.data();
      z.avail_out = static_cast<uInt>(출력.size());
      deflate(&z, Z_FINISH);
      느린바이트 += z.total_out;
      deflateEnd(&z);
      느린초 += CPU초() - t;
    }
  }
  libdeflate_free_compressor(c);
  const double n = static_cast<double>(state.iterations() * 색들.size());
  state.counters["libdeflate_x_memcpy"] = 빠른초 / n / 묶음.복사초;
  state.counters["zlib_x_memcpy"] = 느린초 / n / 묶음.복사초;
  state.counters["zlib_time_x"] = 느린초 / 빠른초;
  state.counters["zlib_bytes_x"] =
      static_cast<double>(느린바이트) / static_cast<double>(빠른바이트);
  state.SetLabel(이름들[static_cast<size_t>(state.range(0))] + " palette " +
                 std::to_string(state.range(1)));
}

void 모든장면(benchmark::internal::Benchmark* b) {
  for (int64_t 장 = 0; 장 < static_cast<int64_t>(이름들.size()); ++장) {
    for (int64_t 팔 : {0, 1}) b->Args({장, 팔});
  }
  b->Unit(benchmark::kMillisecond);
}

BENCHMARK(BM_Memcpy)->DenseRange(0, 3)->Iterations(1);
BENCHMARK(BM_QuantiseBaseline)->Apply(모든장면);
BENCHMARK(BM_Quantise)->Apply(모든장면);
BENCHMARK(BM_TileHashBaseline)->Apply(모든장면);
BENCHMARK(BM_TileHashAndFingerprint)->Apply(모든장면);
BENCHMARK(BM_DeltaEncodeBaseline)->Apply(모든장면);
BENCHMARK(BM_DeltaEncode)->Apply(모든장면);
BENCHMARK(BM_DeltaApply)->Apply(모든장면);
BENCHMARK(BM_KeyFrameEncode)->Apply(모든장면);
BENCHMARK(BM_Deflate9)->Apply(모든장면)->Iterations(1);

}  // namespace
}  // namespace kelvra

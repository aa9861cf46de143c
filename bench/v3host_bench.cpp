// The v3 host's whole frame tick on the screenshot corpus: a stand-in capture
// that copies a 1920x1080 source frame into the tick's image, scaling to 1280x720, quantisation,
// key frame or delta, sealing, and the hand-over to a relay that accepts
// everything. A viewer that acknowledges every frame at once keeps the ticks
// on deltas against the previous frame; the clock moves 1 s per tick, so the
// byte budget never holds a frame back.
//
// Reported per sent frame, in thread CPU time, as a ratio to an uncached
// memcpy of one 1920x1080 RGBA source frame measured in this run
// ("x_memcpy"), with DEFLATE on and off: the difference between the two rows
// of a sequence is DEFLATE's share. Goals: everything but DEFLATE within 3x the memcpy;
// DEFLATE stays the only large cost. Ticks that only send a fingerprint and
// return cost next to nothing, so "frames_per_tick" shows how many there were.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <map>
#include <string>
#include <vector>

#include "host/host.h"
#include "relay/protocol.h"
#include "support/baseline.h"
#include "support/corpus.h"
#include "v3/v3host.h"

namespace kelvra {
namespace {

using 벤치::CPU초;

const std::vector<std::string> 이름들 = {"typing", "top", "move"};

// The 1920x1080 frames of a sequence, read once.
const std::vector<RGBA그림>& 원본들(const std::string& 이름) {
  static std::map<std::string, std::vector<RGBA그림>> 표;
  auto [위치, 새로] = 표.try_emplace(이름);
  if (새로) {
    for (const auto& 경로 : 시험::말뭉치장면(이름)) 위치->second.push_back(시험::PNG읽기(경로));
  }
  return 위치->second;
}

// CPU seconds of one uncached memcpy of a 1920x1080 RGBA frame: the median of
// three averages, measured once.
double 복사초() {
  static const double 값 = [] {
    벤치::복사기준 기준(size_t{1920} * 1080 * 4);
    std::vector<double> 값들;
    for (int i = 0; i < 3; ++i) 값들.push_back(기준.평균());
    std::sort(값들.begin(), 값들.end());
    return 값들[1];
  }();
  return 값;
}

class 받기만하는중계 : public v3중계 {
 public:
  std::pair<응답, 오류> 프레임올리기(바이트뷰) override { return {성공(), {}}; }
  std::pair<응답, 오류> 블롭올리기(std::string_view, 바이트뷰) override { return {성공(), {}}; }
  받은몸 블롭받기(std::string_view, int64_t) override { return {}; }

 private:
  static 응답 성공() {
    응답 답;
    답.상태 = 200;
    return 답;
  }
};

void BM_FrameTick(benchmark::State& state) {
  const std::string& 이름 = 이름들[static_cast<size_t>(state.range(0))];
  const bool 압축 = state.range(1) != 0;
  const auto& 프레임들 = 원본들(이름);
  size_t 다음 = 0;
  v3시각 지금 = v3시계::now();

  호스트 h(설정{}, 릴레이만들기("http://127.0.0.1:9", 코드생성()));
  v3선택 선택;
  선택.now = [&] { return 지금; };
  선택.대기 = [](const 문맥&, v3시계::duration) { return true; };
  선택.화면 = [&](RGBA그림& 그림) {
    그림 = 프레임들[다음];
    return 캡처결과{};
  };
  선택.커서 = [] { return 커서정보{}; };
  선택.중계 = std::make_unique<받기만하는중계>();
  선택.LAN없이 = true;
  선택.압축 = 압축;
  auto s = 새v3호스트(h, false, std::move(선택));
  const 문맥 ctx = 문맥::새문맥();

  int64_t 틱수 = 0;
  double 틱CPU = 0;
  for (auto _ : state) {
    지금 += std::chrono::seconds(1);
    const double 시작 = CPU초();
    s->프레임틱(ctx);
    틱CPU += CPU초() - 시작;
    ++틱수;
    {
      std::lock_guard 잠금(s->mu);
      s->확인seq = s->마지막송신seq;
    }
    다음 = (다음 + 1) % 프레임들.size();
  }
  const double 보낸 = static_cast<double>(std::max<int64_t>(1, s->통계.프레임.load()));
  state.counters["x_memcpy"] = 틱CPU / 보낸 / 복사초();
  state.counters["frames_per_tick"] = 보낸 / static_cast<double>(틱수);
  state.counters["bytes_per_frame"] = static_cast<double>(s->통계.보낸바이트.load()) / 보낸;
  state.SetLabel(이름 + (압축 ? " deflate" : " no deflate"));
  s->닫기();
}
BENCHMARK(BM_FrameTick)->ArgsProduct({{0, 1, 2}, {1, 0}})->Unit(benchmark::kMillisecond);

// The baseline itself, for the record.
void BM_Memcpy1080p(benchmark::State& state) {
  for (auto _ : state) benchmark::DoNotOptimize(복사초());
  state.counters["memcpy_ms"] = 복사초() * 1e3;
}
BENCHMARK(BM_Memcpy1080p);

}  // namespace
}  // namespace kelvra

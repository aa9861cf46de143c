// One small relay request (the room status, a GET with a short JSON answer)
// against our relay service on loopback, over one reused connection and over
// a fresh connection per request. The reused one reports its wall time per
// request as a ratio to the fresh-connection round trip measured in this run
// (counter "x_fresh"); it should stay well below 1.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <memory>
#include <vector>

#include "relay/relay.h"
#include "relayd/server.h"

namespace kelvra {
namespace {

using 시계 = std::chrono::steady_clock;
constexpr char 시험코드[] = "BENCH-RELAY";

실행중릴레이& 서비스() {
  static 실행중릴레이 서비스{};
  return 서비스;
}

std::shared_ptr<릴레이> 열린방(bool 재사용) {
  릴레이선택 선택;
  선택.연결재사용 = 재사용;
  auto r = 릴레이만들기(서비스().origin(), 시험코드, 선택);
  r->방열기("bench");  // 409 after the first time: the room stays open
  return r;
}

bool 한번(릴레이& r) {
  const auto [답, 오] = r.상태();
  benchmark::DoNotOptimize(답.몸.data());
  return !오 && 답.상태 == 200;
}

// Seconds per fresh-connection request, as BM_StatusFreshConnection measured
// it; when that one was filtered out, the median of 9 rounds of 10.
double 새연결측정 = 0;

double 새연결시간() {
  if (새연결측정 > 0) return 새연결측정;
  static const double 초 = [] {
    auto r = 열린방(false);
    for (int i = 0; i < 5; ++i) 한번(*r);
    std::vector<double> 회들;
    for (int 회 = 0; 회 < 9; ++회) {
      const auto 시작 = 시계::now();
      for (int i = 0; i < 10; ++i) 한번(*r);
      회들.push_back(std::chrono::duration<double>(시계::now() - 시작).count() / 10);
    }
    std::nth_element(회들.begin(), 회들.begin() + 4, 회들.end());
    return 회들[4];
  }();
  return 초;
}

void 돌리기(benchmark::State& state, bool 재사용) {
  if (!서비스().서버()) {
    state.SkipWithError("relay service did not start");
    return;
  }
  auto r = 열린방(재사용);
  한번(*r);  // the first request opens the connection either way
  const auto 시작 = 시계::now();
  for (auto _ : state) {
    if (!한번(*r)) {
      state.SkipWithError("request failed");
      return;
    }
  }
  const double 한번초 = std::chrono::duration<double>(시계::now() - 시작).count() /
                        static_cast<double>(state.iterations());
  if (!재사용) 새연결측정 = 한번초;
  state.counters["x_fresh"] = 한번초 / 새연결시간();
}

void BM_StatusFreshConnection(benchmark::State& state) { 돌리기(state, false); }
void BM_StatusReusedConnection(benchmark::State& state) { 돌리기(state, true); }

BENCHMARK(BM_StatusFreshConnection)->UseRealTime()->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_StatusReusedConnection)->UseRealTime()->Unit(benchmark::kMicrosecond);

}  // namespace
}  // namespace kelvra

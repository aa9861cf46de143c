// The v1 frame path: capture or test image, downscale, JPEG, change detection
// by hash, sealed upload, and the adaptive quality steered by upload times.

#include <array>
#include <chrono>
#include <numeric>
#include <thread>
#include <vector>

#include "capture/capture.h"
#include "capture/image.h"
#include "capture/testimage.h"
#include "common/text.h"
#include "console/console.h"
#include "host/host.h"
#include "platform/crypto.h"

namespace kelvra {

using namespace std::chrono_literals;
using 시계 = std::chrono::steady_clock;

namespace {

constexpr int64_t 프레임한도 = 409600;
constexpr int 최대재인코딩 = 6;
constexpr size_t 표본수 = 6;
constexpr auto v3양보간격 = 100ms;

using 해시 = std::array<uint8_t, 32>;

해시 sha256(const 바이트열& 몸) { return sha256요약(몸); }

int64_t 평균(const std::vector<int64_t>& 값들) {
  return std::accumulate(값들.begin(), 값들.end(), int64_t{0}) / static_cast<int64_t>(값들.size());
}

// The loop's own state between frames.
struct 프레임상태 {
  해시 마지막해시{};  // zero at the start and after every failed upload
  std::optional<시계::time_point> 수락시각;
  std::vector<int64_t> 시간표본, 크기표본;
};

}  // namespace

std::pair<바이트열, 오류> v1프레임(const RGBA그림& 원본, double 배율, int64_t 품질) {
  RGBA그림 보관;
  const RGBA그림& 작은 = 축소(원본, 배율, 보관);
  return JPEG인코딩(작은, static_cast<int>(품질));
}

std::pair<RGBA그림, 오류> 호스트::화면원본(bool 같은시험이미지) {
  std::lock_guard 잠금(화면잠금);
  if (!cfg.시험이미지) return 캡처();
  if (같은시험이미지) --nTest;
  return {시험이미지(static_cast<int>(++nTest)), {}};
}

캡처결과 호스트::화면채우기(RGBA그림& 그림) {
  std::lock_guard 잠금(화면잠금);
  if (!cfg.시험이미지) return 캡처해넣기(그림);
  그림 = 시험이미지(static_cast<int>(++nTest));
  return {};
}

커서정보 호스트::커서값() {
  std::lock_guard 잠금(화면잠금);
  return 커서읽기();
}

std::pair<바이트열, 오류> 호스트::프레임만들기(bool 같은시험이미지) {
  auto [원본, 오] = 화면원본(같은시험이미지);
  if (오) return {{}, 오};
  return v1프레임(원본, 적응.Scale, 적응.Quality);
}

void 호스트::캡처루프(const 문맥& ctx) {
  프레임상태 s;
  while (!ctx.끝났나()) {
    if (v3 && v3->활성인가()) {
      // Standing aside, this loop uploads nothing and would never meet the
      // 404 that ends the run; a 404 that another loop met stands in for it.
      if (방닫힘) {
        콘솔줄("방이 닫혔습니다 (서버 404)");
        return;
      }
      ctx.기다리기(v3양보간격);
      continue;
    }
    const auto t0 = 시계::now();
    auto [프레임, 오] = 프레임만들기();
    if (오) {
      콘솔줄("캡처 오류: " + 오.문());
      ++오류수;
      std::this_thread::sleep_for(1s);
      continue;
    }
    for (int i = 0; i<최대재인코딩&& static_cast<int64_t>(프레임.size())> 프레임한도; ++i) {
      if (!적응.크기초과(static_cast<int64_t>(프레임.size()))) break;
      auto [다시, 다시오] = 프레임만들기(true);  // the same test frame again, smaller
      if (다시오) break;
      프레임 = std::move(다시);
    }

    const 해시 h = sha256(프레임);
    const bool 같은화면 = h == s.마지막해시 && s.수락시각 && 시계::now() - *s.수락시각 < 1s;
    if (!같은화면) {
      const auto 올림시작 = 시계::now();
      auto [답, 올림오] = rl->프레임올리기(프레임);
      const int64_t 걸린ms =
          std::chrono::duration_cast<std::chrono::milliseconds>(시계::now() - 올림시작).count();
      if (올림오) {
        콘솔줄("프레임 전송 오류: " + 올림오.문());
        ++오류수;
        s.마지막해시 = {};
      } else if (답.상태 == 200) {
        s.마지막해시 = h;
        s.수락시각 = 시계::now();
        프레임보냄(static_cast<int64_t>(프레임.size()));
        사건("프레임갔다");
        s.시간표본.push_back(걸린ms);
        s.크기표본.push_back(static_cast<int64_t>(프레임.size()));
        if (s.시간표본.size() == 표본수) {
          적응.조정(평균(s.시간표본), 평균(s.크기표본));
          s.시간표본.clear();
          s.크기표본.clear();
        }
        if (cfg.Frames > 0 && 보낸프레임.load() >= cfg.Frames) return;
      } else if (답.상태 == 404) {
        방닫힘 = true;
        콘솔줄("방이 닫혔습니다 (서버 404)");
        return;
      } else {
        s.마지막해시 = {};
        콘솔줄(형식("프레임 업로드 %d", 답.상태));
        ++오류수;
      }
    }
    현재FPS = 적응.FPS;
    const auto 주기 = std::chrono::nanoseconds(1'000'000'000 / 적응.FPS);
    const auto 남음 = t0 + 주기 - 시계::now();
    if (남음 > 0ns) ctx.기다리기(남음);
  }
}

}  // namespace kelvra

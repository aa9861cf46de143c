/*
 * Bookkeeping and two loops of the shared 호스트. Sent frames are counted into a KB/s rate, events
 * move a status string through 다음상태, and the status line joins all counters. The status poll
 * detects a viewer arriving, switching or leaving, and the display loop redraws. Connection-log
 * rows are filled from the v3 session when one exists; 기록 and 기록v3 differ in which fields v3 fills
 * and in the default path name.
 */
#include "host/host.h"

#include <chrono>

#include "common/text.h"
#include "console/console.h"
#include "host/status.h"
#include "input/inject.h"

namespace kelvra {

using namespace std::chrono_literals;

namespace {

constexpr auto 상태주기 = 2s;

}  // namespace

호스트::호스트(설정 c, std::shared_ptr<릴레이> r)
    : cfg(std::move(c)), rl(std::move(r)), 적응(새적응(cfg.FPS, cfg.Quality, cfg.Scale)) {}

void 호스트::프레임보냄(int64_t 바이트) {
  // The frame count is atomic and updated outside the lock; only the period's bytes and start time
  // need 구간mu.
  ++보낸프레임;
  std::lock_guard 잠금(구간mu);
  구간바이트 += 바이트;
  const auto 지금 = std::chrono::steady_clock::now();
  const int64_t 구간ms =
      std::chrono::duration_cast<std::chrono::milliseconds>(지금 - 구간시작).count();
  if (구간ms >= 1000) {
    // Integer rate: 307200 bytes over 1500 ms gives 307200 × 1000 / 1500 / 1024 = 200 KB/s.
    초당KB = 구간바이트 * 1000 / 구간ms / 1024;
    구간바이트 = 0;
    구간시작 = 지금;
  }
}

void 호스트::사건(std::string_view 사건) {
  std::lock_guard 잠금(잠금_);
  상태_ = 다음상태(상태_, 사건);
}

std::string 호스트::상태값() const {
  std::lock_guard 잠금(잠금_);
  return 상태_;
}

std::string 호스트::상태줄() const {
  std::string v3문;
  if (v3 && v3->활성인가()) {
    const std::string 이름 = std::get<0>(v3->상대문());
    v3문 = v3->경로문() + (이름.empty() ? "" : " " + 이름);
  }
  return 상태줄문({상태값(), 뷰어.읽기(), 보낸프레임.load(), 현재FPS.load(), 초당KB.load(),
                   마지막입력.읽기(), v3문});
}

void 호스트::상태루프(const 문맥& ctx) {
  // do-while polls once straight away, then every 2 s until the wait reports cancellation.
  do {
    auto [답, 오] = rl->상태();
    // Only a successful 404 ends the loop; errors and other statuses are simply tried again next
    // period.
    if (!오 && 답.상태 == 404) {
      방닫힘 = true;
      return;
    }
    if (!오 && 답.상태 == 200) {
      const auto 사전 = 답.사전();
      const auto 값 = 사전.find("viewer");
      std::string 새이름 =
          값 != 사전.end() && 값->second.is_string() ? 값->second.get<std::string>() : "";
      // The swap and the returned old name come from one locked step, so each transition is seen
      // once while 상태줄 reads 뷰어 concurrently.
      const std::string 이전 = 뷰어.바꾸기(새이름);
      // Resets v3 whenever a previous viewer is replaced or leaves; a direct switch between two
      // names fires neither event below.
      if (새이름 != 이전 && !이전.empty() && v3) v3->리셋("뷰어바뀜");
      if (!새이름.empty() && 이전.empty()) {
        사건("뷰어왔다");
        콘솔줄("뷰어 접속: " + 새이름);
        기록("입장", 새이름, "");
        // The hello wait runs as its own task, capturing ctx and the name by value so it outlives
        // this iteration.
        if (v3) 작업들.시작("안녕대기", [this, ctx, 새이름] { v3->안녕대기(ctx, 새이름); });
      } else if (새이름.empty() && !이전.empty()) {
        사건("뷰어갔다");
        기록("퇴장", 이전, "");
        // Modifiers pressed through flags would otherwise stay down on the PC
        // after the helper has gone.
        입력정리();
      }
    }
  } while (ctx.기다리기(상태주기));
}

void 호스트::표시루프(const 문맥& ctx) {
  const bool 터미널 = 터미널인가();
  do {
    const std::string 줄 = 상태줄();
    // A terminal gets one line redrawn in place every second; other output gets a full line every
    // 5 s.
    if (터미널) {
      std::lock_guard 잠금(콘솔잠금);
      상태줄있음 = true;
      콘솔쓰기(제자리줄(줄));
    } else {
      콘솔줄(줄);
    }
  } while (ctx.기다리기(터미널 ? 1s : 5s));
}

void 호스트::기록(std::string_view 사건, std::string_view 상대, std::string_view 비고) {
  // An empty path turns logging off before any row is built.
  if (기록경로.empty()) return;
  std::string 상대문값 = 상대.empty() ? "-" : std::string(상대);
  std::string 끝점 = "-";
  std::string 비고문 = std::string(비고);
  std::string 경로 = "릴레이";
  int64_t 손상 = 0;
  if (v3) {
    경로 = v3->경로문();
    손상 = v3->개봉실패();
    // On the legacy path v3's peer, endpoint and summary are not used, so those fields stay "-"
    // unless the caller gave them.
    if (경로 != "레거시") {
      auto [이름, 원격, 요약] = v3->상대문();
      if (상대문값 == "-" && !이름.empty()) 상대문값 = 이름;
      끝점 = 원격;
      if (비고문.empty()) 비고문 = 요약;
    }
  }
  기록행쓰기(사건, 경로, 상대문값, 끝점, 손상, 비고문);
}

void 호스트::기록v3(std::string_view 사건, std::string_view 상대, std::string_view 끝점,
                    std::string_view 비고) {
  if (기록경로.empty()) return;
  // Unlike 기록, the path name defaults to "레거시", and v3 data only fills fields the caller left
  // empty.
  std::string 경로 = "레거시", 상대문값(상대), 끝점문(끝점), 비고문(비고);
  int64_t 손상 = 0;
  if (v3) {
    경로 = v3->경로문();
    손상 = v3->개봉실패();
    auto [이름, 원격, 요약] = v3->상대문();
    if (상대문값.empty()) 상대문값 = 이름;
    if (끝점문.empty()) 끝점문 = 원격;
    if (비고문.empty()) 비고문 = 요약;
  }
  if (상대문값.empty()) 상대문값 = "-";
  if (끝점문.empty()) 끝점문 = "-";
  기록행쓰기(사건, 경로, 상대문값, 끝점문, 손상, 비고문);
}

void 호스트::기록행쓰기(std::string_view 사건, std::string_view 경로, std::string_view 상대,
                        std::string_view 끝점, int64_t 손상, std::string_view 비고) {
  기록행 행{std::string(사건), std::string(경로), rl->방id(), 정보,          std::string(상대),
            std::string(끝점), 보낸프레임.load(), 손상,       오류수.load(), std::string(비고)};
  // A failed write is only printed to the console.
  if (오류 오 = 기록덧쓰기(기록경로, 접속기록행(행, std::chrono::system_clock::now()))) {
    콘솔줄("접속 기록 쓰기 오류: " + 오.문());
  }
}

}  // namespace kelvra

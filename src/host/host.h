// The host run: opens a room under a connection code, shows the code, sends
// the screen as v1 JPEG frames, injects the viewer's input and follows the
// room's status until the run is cancelled, then closes the room.
//
// THREADING: one 호스트 per run, shared by its tasks:
//   입력루프   polls the input channel and injects input
//   상태루프   polls the room status every 2 s (viewer in and out)
//   표시루프   redraws the status line (under 콘솔잠금)
//   캡처루프   captures, encodes and uploads frames; its end ends the run
// plus, with a v3 session, that session's own loops. Counters and text holders
// are atomic; 상태 is guarded by 잠금; nTest and the screen by 화면잠금, since the
// capture loop and the v3 frame loop may both take a screen while the v3
// session takes over; 적응 belongs to the capture task;
// cfg, rl, 정보, 기록경로 and v3 are set before the tasks start and only read.
#pragma once

#include <atomic>
#include <chrono>
#include <cstdint>
#include <memory>
#include <mutex>
#include <string>
#include <string_view>
#include <tuple>

#include "capture/capture.h"
#include "capture/image.h"
#include "common/config.h"
#include "common/context.h"
#include "common/error.h"
#include "common/tasks.h"
#include "host/adaptive.h"
#include "host/ledger.h"
#include "relay/relay.h"

namespace kelvra {

// A text that several tasks read and write.
class 글보관 {
 public:
  std::string 읽기() const {
    std::lock_guard 잠금(mu_);
    return 글_;
  }
  void 쓰기(std::string 글) {
    std::lock_guard 잠금(mu_);
    글_ = std::move(글);
  }
  // Stores 글 and returns the previous text in one step.
  std::string 바꾸기(std::string 글) {
    std::lock_guard 잠금(mu_);
    std::swap(글_, 글);
    return 글;
  }

 private:
  mutable std::mutex mu_;
  std::string 글_;  // guarded by mu_
};

// What the host run needs of a v3 session that runs beside the v1 loops.
class v3세션 {
 public:
  virtual ~v3세션() = default;
  // A v3 viewer owns the screen: the v1 capture loop stands aside.
  virtual bool 활성인가() = 0;
  // Takes an input-channel body that belongs to v3; false leaves it to v1.
  virtual bool 입력처리(바이트뷰 몸) = 0;
  virtual void 리셋(std::string_view 이유) = 0;
  // Waits for the hello of a viewer that just came (runs on a task of its own).
  virtual void 안녕대기(const 문맥& ctx, std::string 뷰어) = 0;
  // Starts the session's own loops in 묶음, each with ctx.
  virtual void 작업시작(작업묶음& 묶음, const 문맥& ctx) = 0;
  virtual void 닫기() = 0;
  virtual std::string 장부경로() = 0;
  // "직결", "릴레이" or "레거시".
  virtual std::string 경로문() = 0;
  // The peer's name, its remote address and a short summary.
  virtual std::tuple<std::string, std::string, std::string> 상대문() = 0;
  // Envelopes that failed to open.
  virtual int64_t 개봉실패() = 0;
};

struct 호스트 {
  호스트(설정 c, std::shared_ptr<릴레이> r);
  호스트(const 호스트&) = delete;
  호스트& operator=(const 호스트&) = delete;

  const 설정 cfg;
  const std::shared_ptr<릴레이> rl;
  적응품질 적응;  // capture task only
  글보관 뷰어;
  std::atomic<int64_t> 보낸프레임{0};
  글보관 마지막입력;
  std::atomic<int64_t> 현재FPS{0};
  std::atomic<int64_t> 초당KB{0};
  std::atomic<bool> 방닫힘{false};
  std::mutex 화면잠금;
  int64_t nTest = 0;  // guarded by 화면잠금
  기기정보 정보;
  std::string 기록경로;  // empty turns the connection log off
  std::atomic<int64_t> 오류수{0};
  std::unique_ptr<v3세션> v3;
  작업묶음 작업들;  // every task of the run; the run waits for all before closing

  void 사건(std::string_view 사건);
  // Counts a frame of 바이트 that went out, from the v1 loop or the v3 tick;
  // once a second or more has passed the period's bytes become 초당KB.
  void 프레임보냄(int64_t 바이트);
  std::string 상태값() const;
  std::string 상태줄() const;

  void 상태루프(const 문맥& ctx);
  void 표시루프(const 문맥& ctx);
  void 캡처루프(const 문맥& ctx);
  void 입력루프(const 문맥& ctx);
  // One v1 frame; 같은시험이미지 makes the last test image again.
  std::pair<바이트열, 오류> 프레임만들기(bool 같은시험이미지 = false);
  // The screen, or the next test image (the same one again when asked), and
  // the cursor; one caller at a time goes to the capture.
  std::pair<RGBA그림, 오류> 화면원본(bool 같은시험이미지 = false);
  // The screen or the next test image into 그림 (see 캡처해넣기).
  캡처결과 화면채우기(RGBA그림& 그림);
  커서정보 커서값();

  // Connection log rows; they never fail towards the caller.
  void 기록(std::string_view 사건, std::string_view 상대, std::string_view 비고);
  void 기록v3(std::string_view 사건, std::string_view 상대, std::string_view 끝점,
              std::string_view 비고);

 private:
  std::mutex 구간mu;
  std::chrono::steady_clock::time_point 구간시작 =
      std::chrono::steady_clock::now();  // guarded by 구간mu
  int64_t 구간바이트 = 0;                // guarded by 구간mu

  void 기록행쓰기(std::string_view 사건, std::string_view 경로, std::string_view 상대,
                  std::string_view 끝점, int64_t 손상, std::string_view 비고);

  mutable std::mutex 잠금_;
  std::string 상태_ = "대기";  // guarded by 잠금_
};

// One v1 frame: the image downscaled by 배율 and encoded as JPEG at 품질.
std::pair<바이트열, 오류> v1프레임(const RGBA그림& 원본, double 배율, int64_t 품질);

// Opens a room, trying new codes on 409 when the code was not fixed.
// Returns the client and the normal form of the code.
std::tuple<std::shared_ptr<릴레이>, std::string, 오류> 방열기재시도(const 설정& cfg);

오류 호스트실행(문맥 ctx, 설정 cfg);

}  // namespace kelvra

// The relay side of the v3 host: the relay client behind the v3중계 seam and
// the ordered uploader of the "down" blob channel.
#include "common/text.h"
#include "console/console.h"
#include "v3/v3host.h"

namespace kelvra {

using namespace std::chrono_literals;

namespace {

constexpr int 올림시도 = 20;
constexpr auto 올림재시도대기 = 300ms;

class 릴레이중계구현 : public v3중계 {
 public:
  explicit 릴레이중계구현(std::shared_ptr<릴레이> rl) : rl_(std::move(rl)) {}
  std::pair<응답, 오류> 프레임올리기(바이트뷰 봉투) override { return rl_->프레임올리기v3(봉투); }
  std::pair<응답, 오류> 블롭올리기(std::string_view 이름, 바이트뷰 봉투) override {
    return rl_->블롭올리기(이름, 봉투);
  }
  받은몸 블롭받기(std::string_view 이름, int64_t after) override {
    return rl_->블롭받기(이름, after);
  }

 private:
  const std::shared_ptr<릴레이> rl_;
};

}  // namespace

std::unique_ptr<v3중계> 릴레이중계(std::shared_ptr<릴레이> rl) {
  return std::make_unique<릴레이중계구현>(std::move(rl));
}

블롭올리개::블롭올리개(v3중계& 중계, 대기함수 대기)
    : 중계_(중계), 대기_(std::move(대기)), 실_([this] { 돌기(); }) {}

블롭올리개::~블롭올리개() {
  {
    std::lock_guard 잠금(mu_);
    멈춤_ = true;
  }
  신호_.notify_all();
  실_.join();
}

void 블롭올리개::넣기(바이트열 봉투) {
  {
    std::lock_guard 잠금(mu_);
    줄_.push_back(std::move(봉투));
  }
  신호_.notify_all();
}

void 블롭올리개::비우기() {
  std::unique_lock 잠금(mu_);
  신호_.wait(잠금, [this] { return (줄_.empty() && !일중_) || 멈춤_; });
}

void 블롭올리개::돌기() {
  std::unique_lock 잠금(mu_);
  for (;;) {
    신호_.wait(잠금, [this] { return !줄_.empty() || 멈춤_; });
    // Envelopes still waiting at the end go nowhere: the room is being closed.
    if (멈춤_) return;
    바이트열 봉투 = std::move(줄_.front());
    줄_.pop_front();
    일중_ = true;
    잠금.unlock();
    하나올리기(봉투);
    잠금.lock();
    일중_ = false;
    신호_.notify_all();
  }
}

void 블롭올리개::하나올리기(const 바이트열& 봉투) {
  for (int 시도 = 0; 시도 < 올림시도; ++시도) {
    auto [답, 오] = 중계_.블롭올리기("down", 봉투);
    if (!오 && 답.상태 == 200) return;
    if (!오 && 답.상태 != 429) {
      콘솔줄(형식("[v3] blob/down 올리기 %d", 답.상태));
      return;
    }
    {
      std::lock_guard 잠금(mu_);
      if (멈춤_) return;
    }
    대기_(올림재시도대기);
  }
}

}  // namespace kelvra

#include "common/context.h"

#include <atomic>
#include <condition_variable>
#include <mutex>
#include <vector>

namespace kelvra {

// Cancellation is a flag under the context's own mutex, and a cancelled
// context cancels its children itself. No std::stop_callback is used: with
// MinGW-w64's libstdc++ 12, removing one while another thread runs it waits on
// a semaphore that can miss its wake-up, which hangs that thread for good.
struct 문맥::상태 {
  std::optional<시계::time_point> 기한;
  std::shared_ptr<상태> 부모;  // keeps the parent alive while the child lives
  std::mutex mu;
  std::condition_variable cv;
  std::atomic<bool> 취소됨{false};          // set under mu, so no waiter misses it
  std::vector<std::weak_ptr<상태>> 자식들;  // guarded by mu
};

// One lock at a time: a parent's lock is released before its children's.
void 문맥::취소하기(const std::shared_ptr<상태>& s) {
  std::vector<std::weak_ptr<상태>> 자식들;
  {
    std::lock_guard 잠금(s->mu);
    if (s->취소됨) return;
    s->취소됨 = true;
    자식들.swap(s->자식들);
  }
  s->cv.notify_all();
  for (const auto& 약한 : 자식들) {
    if (auto 자식 = 약한.lock()) 취소하기(자식);
  }
}

문맥 문맥::새문맥() { return 문맥(std::make_shared<상태>()); }

문맥 문맥::새자식(std::optional<시계::time_point> 기한) const {
  auto 자식 = std::make_shared<상태>();
  자식->부모 = s_;
  자식->기한 = s_->기한;
  if (기한 && (!자식->기한 || *기한 < *자식->기한)) 자식->기한 = 기한;
  std::lock_guard 잠금(s_->mu);
  if (s_->취소됨) {
    자식->취소됨 = true;
  } else {
    std::erase_if(s_->자식들, [](const std::weak_ptr<상태>& 약한) { return 약한.expired(); });
    s_->자식들.push_back(자식);
  }
  return 문맥(std::move(자식));
}

문맥 문맥::자식() const { return 새자식(std::nullopt); }

문맥 문맥::기한자식(시계::time_point 시각) const { return 새자식(시각); }

문맥 문맥::시간제한자식(시계::duration 기간) const { return 새자식(시계::now() + 기간); }

void 문맥::취소() const { 취소하기(s_); }

bool 문맥::기한지났나() const { return s_->기한 && 시계::now() >= *s_->기한; }

bool 문맥::끝났나() const { return s_->취소됨 || 기한지났나(); }

std::optional<문맥::시계::time_point> 문맥::기한() const { return s_->기한; }

bool 문맥::기다리기(시계::duration 기간) const {
  const auto 지금 = 시계::now();
  // Saturate instead of overflowing for very long waits.
  auto 끝 = 기간 >= 시계::time_point::max() - 지금 ? 시계::time_point::max() : 지금 + 기간;
  if (s_->기한 && *s_->기한 < 끝) 끝 = *s_->기한;
  std::unique_lock 잠금(s_->mu);
  s_->cv.wait_until(잠금, 끝, [&] { return s_->취소됨.load(); });
  잠금.unlock();
  return !끝났나();
}

void 문맥::끝기다리기() const {
  while (!끝났나()) 기다리기(std::chrono::hours(1));
}

}  // namespace kelvra

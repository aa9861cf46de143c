#include "common/context.h"

#include <functional>

namespace kelvra {

struct 문맥::상태 {
  std::stop_source 정지;
  std::optional<시계::time_point> 기한;
  std::shared_ptr<상태> 부모;  // keeps the parent alive while the child lives
  std::optional<std::stop_callback<std::function<void()>>> 부모따라;
  std::mutex mu;
  std::condition_variable_any cv;
};

문맥 문맥::새문맥() { return 문맥(std::make_shared<상태>()); }

문맥 문맥::새자식(std::optional<시계::time_point> 기한) const {
  auto 자식 = std::make_shared<상태>();
  자식->부모 = s_;
  자식->기한 = s_->기한;
  if (기한 && (!자식->기한 || *기한 < *자식->기한)) 자식->기한 = 기한;
  // The callback runs at once when the parent is already cancelled.
  std::stop_source 자식정지 = 자식->정지;
  자식->부모따라.emplace(s_->정지.get_token(),
                         std::function<void()>([자식정지]() mutable { 자식정지.request_stop(); }));
  return 문맥(std::move(자식));
}

문맥 문맥::자식() const { return 새자식(std::nullopt); }

문맥 문맥::기한자식(시계::time_point 시각) const { return 새자식(시각); }

문맥 문맥::시간제한자식(시계::duration 기간) const { return 새자식(시계::now() + 기간); }

void 문맥::취소() const { s_->정지.request_stop(); }

bool 문맥::기한지났나() const { return s_->기한 && 시계::now() >= *s_->기한; }

bool 문맥::끝났나() const { return s_->정지.stop_requested() || 기한지났나(); }

std::optional<문맥::시계::time_point> 문맥::기한() const { return s_->기한; }

bool 문맥::기다리기(시계::duration 기간) const {
  const auto 지금 = 시계::now();
  // Saturate instead of overflowing for very long waits.
  auto 끝 = 기간 >= 시계::time_point::max() - 지금 ? 시계::time_point::max() : 지금 + 기간;
  if (s_->기한 && *s_->기한 < 끝) 끝 = *s_->기한;
  std::unique_lock 잠금(s_->mu);
  s_->cv.wait_until(잠금, s_->정지.get_token(), 끝, [] { return false; });
  return !끝났나();
}

void 문맥::끝기다리기() const {
  while (!끝났나()) 기다리기(std::chrono::hours(1));
}

std::stop_token 문맥::정지토큰() const { return s_->정지.get_token(); }

}  // namespace kelvra

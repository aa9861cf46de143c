// 문맥: the run context. Cancellable, optionally with a deadline, with children
// that end when their parent ends. Every wait in a long-running loop goes
// through 기다리기 so that cancellation ends the loop promptly.
//
// A 문맥 is a cheap shared handle: copies refer to the same context and may be
// used from any thread.
#pragma once

#include <chrono>
#include <memory>
#include <optional>

namespace kelvra {

class 문맥 {
 public:
  using 시계 = std::chrono::steady_clock;

  // A new cancellable root context without a deadline.
  static 문맥 새문맥();

  // A child that ends when this context ends or when it is cancelled itself.
  문맥 자식() const;
  // A child that also ends at 시각 (or at this context's deadline if earlier).
  문맥 기한자식(시계::time_point 시각) const;
  문맥 시간제한자식(시계::duration 기간) const;

  void 취소() const;
  // True once cancelled (here or in an ancestor) or past the deadline.
  bool 끝났나() const;
  // True when the context ended because its deadline passed.
  bool 기한지났나() const;
  std::optional<시계::time_point> 기한() const;

  // Waits for 기간 or until the context ends. Returns true when the whole
  // time passed with the context still running.
  bool 기다리기(시계::duration 기간) const;
  // Waits until the context ends.
  void 끝기다리기() const;

 private:
  struct 상태;
  static void 취소하기(const std::shared_ptr<상태>& s);
  explicit 문맥(std::shared_ptr<상태> s) : s_(std::move(s)) {}
  문맥 새자식(std::optional<시계::time_point> 기한) const;

  std::shared_ptr<상태> s_;
};

}  // namespace kelvra

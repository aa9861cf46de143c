// Objects that cost much to make, lent to one caller at a time and kept for
// the next one. It stands in for a thread_local cache: under MinGW-w64's
// emulated thread-local storage the destructor of a thread_local object can
// run after its storage was freed, when the thread ends.
#pragma once

#include <functional>
#include <memory>
#include <mutex>
#include <utility>
#include <vector>

namespace kelvra {

template <class T, class 해제 = std::default_delete<T>>
class 객체풀 {
 public:
  using 포인터 = std::unique_ptr<T, 해제>;

  // 만들기 makes a new object when none is free; it may return null, which
  // 일 is then given.
  explicit 객체풀(std::function<포인터()> 만들기) : 만들기_(std::move(만들기)) {}
  객체풀(const 객체풀&) = delete;
  객체풀& operator=(const 객체풀&) = delete;

  // Runs 일(T*) with an object that no other caller holds meanwhile, and keeps
  // the object for later callers. Any thread may call it.
  template <class 함수>
  auto 빌려쓰기(함수&& 일) {
    포인터 객체 = 꺼내기();
    if (!객체) 객체 = 만들기_();
    auto 결과 = std::forward<함수>(일)(객체.get());
    if (객체) {
      std::lock_guard 잠금(mu_);
      쉬는것_.push_back(std::move(객체));
    }
    return 결과;
  }

 private:
  포인터 꺼내기() {
    std::lock_guard 잠금(mu_);
    if (쉬는것_.empty()) return nullptr;
    포인터 객체 = std::move(쉬는것_.back());
    쉬는것_.pop_back();
    return 객체;
  }

  const std::function<포인터()> 만들기_;
  std::mutex mu_;
  std::vector<포인터> 쉬는것_;  // guarded by mu_
};

}  // namespace kelvra

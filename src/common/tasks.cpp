#include "common/tasks.h"

#include <cstdio>
#include <exception>

namespace kelvra {

void 작업묶음::시작(std::string 이름, std::function<void()> 일) {
  std::thread t([이름 = std::move(이름), 일 = std::move(일)] {
    // The top of each thread is the one place that would catch a stray exception.
    try {
      일();
    } catch (const std::exception& e) {
      std::fprintf(stderr, "작업 %s 이(가) 예외로 끝났습니다: %s\n", 이름.c_str(), e.what());
    } catch (...) {
      std::fprintf(stderr, "작업 %s 이(가) 알 수 없는 예외로 끝났습니다\n", 이름.c_str());
    }
  });
  std::lock_guard 잠금(mu_);
  스레드들_.push_back(std::move(t));
}

void 작업묶음::기다리기() {
  for (;;) {
    std::thread t;
    {
      std::lock_guard 잠금(mu_);
      if (스레드들_.empty()) return;
      t = std::move(스레드들_.back());
      스레드들_.pop_back();
    }
    if (t.joinable()) t.join();
  }
}

}  // namespace kelvra

#include "common/tasks.h"

#include <cstdio>
#include <exception>

namespace kelvra {

void 작업묶음::시작(std::string 이름, std::function<void()> 일) {
  auto 끝남 = std::make_shared<std::atomic<bool>>(false);
  std::thread t([이름 = std::move(이름), 일 = std::move(일), 끝남] {
    // The top of each thread is the one place that would catch a stray exception.
    try {
      일();
    } catch (const std::exception& e) {
      std::fprintf(stderr, "작업 %s 이(가) 예외로 끝났습니다: %s\n", 이름.c_str(), e.what());
    } catch (...) {
      std::fprintf(stderr, "작업 %s 이(가) 알 수 없는 예외로 끝났습니다\n", 이름.c_str());
    }
    *끝남 = true;
  });
  std::vector<작업> 끝난것들;
  {
    std::lock_guard 잠금(mu_);
    // A task never sees its own flag set while it runs, so none joins itself.
    std::erase_if(작업들_, [&](작업& 하나) {
      if (!*하나.끝남) return false;
      끝난것들.push_back(std::move(하나));
      return true;
    });
    작업들_.push_back({std::move(t), std::move(끝남)});
  }
  for (작업& 하나 : 끝난것들) 하나.실.join();
}

void 작업묶음::기다리기() {
  for (;;) {
    std::thread t;
    {
      std::lock_guard 잠금(mu_);
      if (작업들_.empty()) return;
      t = std::move(작업들_.back().실);
      작업들_.pop_back();
    }
    if (t.joinable()) t.join();
  }
}

size_t 작업묶음::스레드수() {
  std::lock_guard 잠금(mu_);
  return 작업들_.size();
}

}  // namespace kelvra

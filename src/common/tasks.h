// 작업묶음: starts long-running loops as threads and joins them all.
#pragma once

#include <atomic>
#include <cstddef>
#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

namespace kelvra {

class 작업묶음 {
 public:
  작업묶음() = default;
  작업묶음(const 작업묶음&) = delete;
  작업묶음& operator=(const 작업묶음&) = delete;
  ~작업묶음() { 기다리기(); }

  // Runs 일 on a new thread named 이름 (the name shows in error reports).
  // Tasks that have finished by then are joined first: a thread that is
  // never joined keeps its stack, and a group that lives for hours starts
  // short tasks (connection attempts, readers) all the time.
  void 시작(std::string 이름, std::function<void()> 일);
  // Joins every task started so far. Call from the owner's thread only.
  void 기다리기();
  // Threads started and not joined yet.
  size_t 스레드수();

 private:
  struct 작업 {
    std::thread 실;
    std::shared_ptr<std::atomic<bool>> 끝남;
  };
  std::mutex mu_;
  std::vector<작업> 작업들_;  // guarded by mu_
};

}  // namespace kelvra

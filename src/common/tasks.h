// 작업묶음: starts long-running loops as threads and joins them all.
#pragma once

#include <functional>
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
  void 시작(std::string 이름, std::function<void()> 일);
  // Joins every task started so far. Call from the owner's thread only.
  void 기다리기();

 private:
  std::mutex mu_;
  std::vector<std::thread> 스레드들_;  // guarded by mu_
};

}  // namespace kelvra

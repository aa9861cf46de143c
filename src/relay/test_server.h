// 시험서버: a scripted HTTP server on loopback for the relay client's tests.
// It answers with the prepared answers in order (200 with an empty body once
// they run out) and records every request. Prepared answers can also cut the
// body short, a fault the relay service cannot produce.
#pragma once

#include <httplib.h>

#include <deque>
#include <mutex>
#include <string>
#include <thread>
#include <utility>
#include <vector>

namespace kelvra::시험 {

struct 준비답 {
  using 머리목록 = std::vector<std::pair<std::string, std::string>>;
  준비답(int 상태_ = 200, std::string 몸_ = {}, 머리목록 머리_ = {}, bool 잘림_ = false)
      : 상태(상태_), 몸(std::move(몸_)), 머리(std::move(머리_)), 잘림(잘림_) {}
  int 상태;
  std::string 몸;
  머리목록 머리;
  bool 잘림;  // promise 몸 plus 100 bytes, then drop the connection
};

struct 받은요청 {
  std::string 방법;
  std::string 대상;  // path and query as sent
  std::string 몸;
  httplib::Headers 머리;
  int 원격포트 = 0;
};

class 시험서버 {
 public:
  시험서버();
  ~시험서버();
  시험서버(const 시험서버&) = delete;
  시험서버& operator=(const 시험서버&) = delete;

  std::string origin() const { return "http://127.0.0.1:" + std::to_string(포트_); }
  void 답넣기(std::vector<준비답> 답들);
  std::vector<받은요청> 요청들() const;

 private:
  void 처리(const httplib::Request& 요청, httplib::Response& 응답);

  httplib::Server 서버_;
  int 포트_ = 0;
  std::thread 실_;
  mutable std::mutex mu_;
  std::deque<준비답> 답들_;       // guarded by mu_
  std::vector<받은요청> 요청들_;  // guarded by mu_
};

}  // namespace kelvra::시험

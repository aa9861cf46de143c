// 고장표: status and delay faults for the next N matching requests. Exists
// only in a relay started with the test switch; the HTTP binding consults it
// before routing.
#pragma once

#include <chrono>
#include <mutex>
#include <string>
#include <string_view>
#include <vector>

namespace kelvra {

struct 고장규칙 {
  std::string 방법;  // "GET", "POST"; empty matches any
  std::string 경로;  // matches paths that contain it; empty matches any
  int 상태 = 0;      // answer with this status instead of routing; 0 routes normally
  std::chrono::milliseconds 지연{0};  // wait before answering (bounded by 최대지연)
  int 횟수 = 1;                       // matching requests it applies to
};

struct 고장결과 {
  int 상태 = 0;
  std::chrono::milliseconds 지연{0};
};

class 고장표 {
 public:
  static constexpr std::chrono::milliseconds 최대지연{30000};

  void 추가(고장규칙 규칙);
  void 비우기();
  // The first rule that matches, used up by one; {0, 0} when none matches.
  고장결과 맞추기(std::string_view 방법, std::string_view 경로);

 private:
  std::mutex mu_;
  std::vector<고장규칙> 규칙들_;  // guarded by mu_
};

}  // namespace kelvra

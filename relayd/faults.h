// 고장표: the faults a flaky relay or network shows, for the next N matching
// requests and for a bounded time. Exists only in a relay started with the
// test switch; the HTTP binding consults it at three points of each request:
// before routing (status and delay), on the body of an upload, and on the
// answer before it goes out (body changes, a connection cut mid-answer).
#pragma once

#include <chrono>
#include <cstddef>
#include <functional>
#include <mutex>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace kelvra {

// Where a rule acts.
enum class 고장단계 {
  받기전,    // before routing: 상태 instead of the answer, after 지연
  올림본문,  // the body of an upload, before the relay handles it
  답본문,    // the answer, before it goes out
};

enum class 본문변경 {
  없음,
  뒤집기,  // the byte at 위치 is complemented (nothing past the end)
  자르기,  // only the first 위치 bytes are kept
  끊기,    // 답본문 only: status and headers announce the whole body, then
           // 위치 bytes of it go out and the connection is closed
};

struct 고장규칙 {
  std::string 방법;  // "GET", "POST"; empty matches any
  std::string 경로;  // matches paths that contain it; empty matches any
  int 상태 = 0;      // 받기전: answer with this status instead of routing; 0 routes normally
  std::chrono::milliseconds 지연{0};  // 받기전: wait before answering (bounded by 최대지연)
  int 횟수 = 1;                       // matching requests it applies to (at most 최대횟수)
  고장단계 단계 = 고장단계::받기전;
  본문변경 변경 = 본문변경::없음;
  size_t 위치 = 0;
  // The rule is dropped this long after it was added, used up or not;
  // 0 means 기본기간. At most 최대기간.
  std::chrono::milliseconds 기간{0};
};

struct 고장결과 {
  int 상태 = 0;
  std::chrono::milliseconds 지연{0};
};

// What a body rule did to a body; 끊을곳 is how much of it goes out for 끊기.
struct 본문고장결과 {
  bool 걸림 = false;
  std::optional<size_t> 끊을곳;
};

class 고장표 {
 public:
  using 시각 = std::chrono::steady_clock::time_point;
  using 시계함수 = std::function<시각()>;

  static constexpr std::chrono::milliseconds 최대지연{30000};
  static constexpr int 최대횟수 = 100000;
  static constexpr std::chrono::milliseconds 기본기간{60000};
  static constexpr std::chrono::milliseconds 최대기간{3600000};

  // 시계 defaults to the steady clock; tests pass their own for expiry.
  explicit 고장표(시계함수 시계 = {});

  // Adds a rule, its count and times clamped to the bounds above.
  void 추가(고장규칙 규칙);
  void 비우기();
  // 받기전: the first live rule that matches, used up by one; {0, 0} when none.
  고장결과 맞추기(std::string_view 방법, std::string_view 경로);
  // 올림본문 or 답본문: applies to 본문 the first live rule of that stage
  // that matches, used up by one. An empty body is left alone and uses up
  // no rule: there is nothing to change or cut.
  본문고장결과 본문바꾸기(고장단계 단계, std::string_view 방법, std::string_view 경로,
                          std::string& 본문);
  // How many times rules have applied so far: lets a test see that the
  // fault it set met the traffic it was meant for.
  int64_t 적용수();

 private:
  // The first live rule of 단계 matching the request, with its count used;
  // drops expired rules. Caller holds mu_.
  std::optional<고장규칙> 꺼내기(고장단계 단계, std::string_view 방법, std::string_view 경로);

  const 시계함수 시계_;
  std::mutex mu_;
  struct 걸린규칙 {
    고장규칙 규칙;
    시각 만료;
  };
  std::vector<걸린규칙> 규칙들_;  // guarded by mu_
  int64_t 적용수_ = 0;            // guarded by mu_
};

}  // namespace kelvra

// 방관리자: the room logic of our relay service, free of HTTP. Every call
// takes the values a request carried (room id, proof header, bearer token,
// body) and returns the answer to send. One mutex guards all rooms; bodies are
// shared, immutable strings, so a download copies them outside the lock.
//
// Channels of a room:
//   frame  newest body only; after=N answers it when its number is above N,
//          so a slow viewer skips stale frames.
//   input  queue; after=N answers the oldest body above N and forgets every
//          body numbered N or below (the host has seen them): nothing is lost.
//   blob/NAME  queue per name; each blob is handed out once, then removed.
// Numbers start at 1 and increase per room and channel.
#pragma once

#include <chrono>
#include <cstdint>
#include <deque>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace kelvra {

struct 심사자 {
  std::string 아이디;
  std::string 비밀번호;
};

struct 방관리설정 {
  std::vector<심사자> 심사자들;        // reviewers who may log in; none means no login
  std::string 티어 = "local";          // the "X-Kelvra-Tier" value of every answer
  size_t 본문한도 = 8 << 20;           // largest body accepted (413 beyond)
  size_t 방한도 = 256;                 // open rooms at once (503 beyond)
  size_t 대기한도 = 64;                // waiting bodies per input or blob channel (429 beyond)
  size_t 블롭통로한도 = 8;             // blob channel names per room (429 beyond)
  size_t 전체바이트한도 = 512u << 20;  // bytes of all stored bodies together
  size_t 토큰한도 = 1024;              // live login tokens; the oldest goes first
  std::chrono::seconds 유휴만료{600};  // a room without calls for this long is removed
};

// The answer to one call. 순번 goes out as "X-Kelvra-Seq" when not negative,
// 자취 as "X-Kelvra-Trail" when not empty.
struct 답 {
  int 상태 = 200;
  std::string 본문;
  std::string 형식 = "application/json";
  int64_t 순번 = -1;
  std::string 자취;
};

enum class 통로 { 프레임, 입력 };

// One byte put into the stored copy of the next frame uploads (test faults).
struct 삽입고장 {
  std::string 방id;  // empty: any room
  size_t 위치 = 0;   // beyond the end: appended
  // Without a byte the complement of the byte at 위치 goes in (0 when
  // appended), so the change is always a plain insertion right at 위치.
  std::optional<uint8_t> 바이트;
  int 횟수 = 1;
};

class 방관리자 {
 public:
  using 시각 = std::chrono::steady_clock::time_point;
  using 시계함수 = std::function<시각()>;

  // 시계 defaults to the steady clock; tests pass their own for expiry.
  explicit 방관리자(방관리설정 설정, 시계함수 시계 = {});
  방관리자(const 방관리자&) = delete;
  방관리자& operator=(const 방관리자&) = delete;

  const 방관리설정& 설정() const { return 설정_; }

  답 로그인(std::string_view 본문);
  답 방열기(std::string_view 증명머리, std::string_view 본문);
  답 입장(std::string_view 토큰, std::string_view 증명머리, std::string_view 본문);
  답 상태(std::string_view 방id, std::string_view 증명머리);
  답 닫기(std::string_view 방id, std::string_view 증명머리);
  // 토큰 is checked for input uploads only.
  답 올리기(통로 종류, std::string_view 방id, std::string_view 증명머리, std::string_view 토큰,
            std::string 본문);
  // 뒤 is the text of the after= parameter; empty means 0.
  답 받기(통로 종류, std::string_view 방id, std::string_view 증명머리, std::string_view 뒤);
  답 블롭올리기(std::string_view 방id, std::string_view 증명머리, std::string_view 이름,
                std::string 본문);
  답 블롭받기(std::string_view 방id, std::string_view 증명머리, std::string_view 이름,
              std::string_view 뒤);

  // Test faults. 방지우기 returns false when no such room is open.
  bool 방지우기(std::string_view 방id);
  // The viewer leaves the room (its status shows no viewer until the next
  // join); false when no such room is open.
  bool 뷰어내보내기(std::string_view 방id);
  void 삽입걸기(삽입고장 고장);
  void 고장풀기();
  // What a restart loses: every room, login token and insertion.
  void 모두잊기();

  size_t 방수();
  size_t 사용바이트();

 private:
  using 내용 = std::shared_ptr<const std::string>;
  struct 보관본 {
    int64_t 순번 = 0;
    내용 본문;
  };
  struct 대기열 {
    int64_t 순번 = 0;  // last number handed out
    std::deque<보관본> 본문들;
  };
  struct 방기록 {
    std::string 증명;
    std::string 호스트;
    std::string 뷰어;
    시각 마지막사용;
    int64_t 프레임순번 = 0;
    std::optional<보관본> 프레임;
    대기열 입력;
    std::map<std::string, 대기열, std::less<>> 블롭;
  };

  using 꺼내기함수 = std::function<std::pair<내용, int64_t>(방기록&, int64_t)>;

  // The shared steps of a download: parse 뒤, find the room, take out under
  // the lock what 꺼내기 gives for it (null: nothing), answer outside the lock.
  답 꺼내어답하기(std::string_view 방id, std::string_view 증명머리, std::string_view 뒤,
                  const 꺼내기함수& 꺼내기);
  // Removes idle rooms. Caller holds mu_.
  void 만료정리(시각 지금);
  // The room for a room call, or the answer that refuses it. Caller holds mu_.
  std::pair<방기록*, std::optional<답>> 방찾기(std::string_view 방id, std::string_view 증명머리);
  bool 토큰확인(std::string_view 토큰, std::string* 아이디);
  bool 자리있나(size_t 더할바이트) const;
  void 방없애기(std::map<std::string, 방기록, std::less<>>::iterator 위치);
  std::optional<답> 본문점검(const std::string& 본문) const;
  답 대기열올리기(대기열& 열, std::string 본문);
  // Forgets input numbered 뒤 or below, then shows the oldest left.
  std::pair<내용, int64_t> 입력꺼내기(대기열& 열, int64_t 뒤);
  // Removes and returns the oldest blob numbered above 뒤.
  std::pair<내용, int64_t> 블롭꺼내기(대기열& 열, int64_t 뒤);
  std::string 삽입적용(std::string_view 방id, std::string 본문);

  const 방관리설정 설정_;
  const 시계함수 시계_;

  std::mutex mu_;
  std::map<std::string, 방기록, std::less<>> 방들_;         // guarded by mu_
  std::map<std::string, std::string, std::less<>> 토큰들_;  // token -> reviewer id; guarded by mu_
  std::deque<std::string> 토큰순서_;                        // oldest first; guarded by mu_
  std::vector<삽입고장> 삽입들_;                            // guarded by mu_
  size_t 사용바이트_ = 0;                                   // guarded by mu_
};

}  // namespace kelvra

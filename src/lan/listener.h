// LAN서버: the listening side of the direct path. Accepts TCP connections
// from private sources only, checks the handshake line against the one-time
// tokens this side handed out, answers "OK3 ...", and queues the connection.
//
// Defences: public sources are refused; at most 4 connections wait for their
// line at a time, each for 2 s; a source that fails 3 handshakes is blocked
// for 60 s. Every refusal closes the connection without a word.
//
// THREADING: one accept thread (수락루프) and one thread per accepted
// connection (처리). mu_ guards the token and block tables, the count of
// unauthenticated connections and the closed flag; proofs, reads and writes
// happen outside it. Log lines are handed to 로그 after mu_ is released.
#pragma once

#include <any>
#include <array>
#include <atomic>
#include <chrono>
#include <condition_variable>
#include <deque>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <string_view>
#include <thread>
#include <unordered_map>
#include <utility>
#include <vector>

#include "common/context.h"
#include "common/error.h"
#include "lan/direct.h"
#include "lan/endpoints.h"
#include "platform/socket.h"
#include "relay/protocol.h"

namespace kelvra {

inline constexpr auto 토큰수명 = std::chrono::seconds(120);
inline constexpr int 차단실패수 = 3;
inline constexpr auto 차단기간 = std::chrono::seconds(60);
inline constexpr int 미인증상한 = 4;
inline constexpr auto 첫줄기한 = std::chrono::seconds(2);
inline constexpr auto 응답쓰기기한 = std::chrono::seconds(5);
inline constexpr size_t 수락큐용량 = 8;

struct 수락된연결 {
  직결포인터 연결;
  std::string 토큰;
  std::any 라벨;  // what the owner attached to the token
  std::string 원격;
};

// A bounded queue whose 넣기 never blocks.
class 수락큐 {
 public:
  explicit 수락큐(size_t 용량) : 용량_(용량) {}
  // False (and nothing queued) when full.
  bool 넣기(수락된연결 항목);
  // The next entry, waiting until one comes or the context ends.
  std::optional<수락된연결> 꺼내기(const 문맥& 맥);
  std::optional<수락된연결> 바로꺼내기();
  size_t 크기();

 private:
  const size_t 용량_;
  std::mutex mu_;
  std::condition_variable 신호_;
  std::deque<수락된연결> 항목_;  // guarded by mu_
};

// The checks of a handshake line that need no token table: (token, reason),
// the reason empty when the line passed. 키 and 방 are this side's.
std::pair<std::string, std::string> 악수줄검사(std::string_view 줄, const 방키& 키,
                                               std::string_view 방);

class LAN서버 {
 public:
  using 시각 = std::chrono::steady_clock::time_point;
  using 시계함수 = std::function<시각()>;
  using 로그함수 = std::function<void(const std::string&)>;

  // What the owner may replace; tests use both.
  struct 선택 {
    시계함수 now;  // token and block times; the steady clock when empty
    // The IPv4 address a connection is judged by; its remote address when empty.
    std::function<IPv4주소(const TCP연결&)> 출발지;
  };

  ~LAN서버();
  LAN서버(const LAN서버&) = delete;
  LAN서버& operator=(const LAN서버&) = delete;

  int 포트() const { return ln_->포트(); }
  // Hands out a token for 120 s; forgets used and expired tokens first.
  void 토큰등록(const std::string& 토큰, std::any 라벨 = {});
  void 토큰전부지움();
  // Stops accepting; connections queued or being handled are left alone.
  void 닫기();
  // Authenticated connections for the owner.
  수락큐& 수락() { return 수락_; }

  // Connections between their acceptance and the end of their handshake.
  int 미인증수() const;

  // Checks a handshake line, the token table included: (token, reason).
  std::pair<std::string, std::string> 줄검증(std::string_view 줄);

 private:
  friend std::pair<std::unique_ptr<LAN서버>, 오류> LAN열기(const 방키&, std::string, bool, 로그함수,
                                                           선택);
  struct 토큰정보 {
    시각 만료;
    bool 사용 = false;
    std::any 라벨;
  };
  struct 차단상태 {
    int 실패 = 0;
    시각 해제{};  // zero while not blocked
  };
  struct 처리작업 {
    std::thread 스레드;
    std::shared_ptr<std::atomic<bool>> 끝남;
  };

  LAN서버(std::unique_ptr<TCP리스너> ln, const 방키& 키, std::string 방, bool 루프백허용,
          로그함수 로그, 선택 선);
  void 수락루프();
  void 처리(TCP연결포인터 c);
  // Both expect mu_ held; log lines go to 쌓인로그 and out after unlocking.
  void 실패기록(const std::string& 주소, const std::string& 이유,
                std::vector<std::string>& 쌓인로그);
  bool 차단중(const std::string& 주소) const;

  std::unique_ptr<TCP리스너> ln_;
  const 방키 키_;
  const std::string 방_;
  const bool 루프백허용_;
  const 시계함수 now_;
  const 로그함수 로그_;
  const std::function<IPv4주소(const TCP연결&)> 출발지_;

  mutable std::mutex mu_;
  std::unordered_map<std::string, 토큰정보> 토큰_;  // guarded by mu_
  std::unordered_map<std::string, 차단상태> 차단_;  // guarded by mu_
  int 미인증_ = 0;                                  // guarded by mu_
  bool 닫힘_ = false;                               // guarded by mu_
  std::vector<TCP연결포인터> 처리중_;               // guarded by mu_; closed when the server goes
  수락큐 수락_{수락큐용량};

  std::thread 수락스레드_;
  std::vector<처리작업> 처리작업들_;  // touched by the accept thread, then by the destructor
};

// Opens the listener on every IPv4 interface at a port of the system's choice
// and starts accepting. 로그 may be empty (messages are dropped).
std::pair<std::unique_ptr<LAN서버>, 오류> LAN열기(const 방키& 키, std::string 방, bool 루프백허용,
                                                  LAN서버::로그함수 로그 = {},
                                                  LAN서버::선택 선 = {});

}  // namespace kelvra

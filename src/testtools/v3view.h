// v3뷰어: the scripted v3 viewer of the view mode. It joins a host's room,
// says hello, follows the advertisement, rebuilds the screens, sends test
// commands and key-frame requests, keeps its own command chain and ledger,
// moves to a direct connection when one comes up, and ends with a verdict.
//
// Units: v3view_run (set-up, script, waits, state), v3view_receive (envelopes,
// screens, fingerprints, saving), v3view_chain (commands, chain, control
// messages), v3view_transport (hello, polling, heartbeat, direct connection),
// v3view_report (result line, report file, verdict).
//
// THREADING: the script runs on the caller's thread; beside it run six loops
// (프레임폴링, 블롭폴링, 확인루프, 하트비트루프, 직결루프, 재안녕루프) and the side
// tasks in 부수 (LAN accept, one per direct set-up, renewed hellos). mu
// guards every non-atomic field below it; it is never held across a relay
// request, a socket write, a ledger row or a wait (사건 alone writes its
// console line under it). Lock order: mu, then the sender's, receiver's,
// ledger's or a direct connection's own lock.
#pragma once

#include <array>
#include <atomic>
#include <chrono>
#include <cstdint>
#include <deque>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <set>
#include <string>
#include <string_view>
#include <unordered_map>
#include <utility>
#include <vector>

#include "common/bytes.h"
#include "common/config.h"
#include "common/context.h"
#include "common/error.h"
#include "common/tasks.h"
#include "lan/direct.h"
#include "lan/listener.h"
#include "relay/relay.h"
#include "v3/chainledger.h"
#include "v3/screen.h"
#include "v3/v3chain.h"
#include "v3/v3command.h"
#include "v3/v3control.h"
#include "v3/v3session.h"

namespace kelvra {

inline constexpr char 경로릴레이[] = "릴레이";
inline constexpr char 경로직결[] = "직결";
inline constexpr char 경로역방향[] = "역방향";
inline constexpr char 경로레거시[] = "레거시";
inline constexpr char 정방향[] = "정방향";
inline constexpr int 뷰어명령창 = 256;  // commands kept for resending
inline constexpr size_t 최근확인최대 = 8;

struct v3뷰어 {
  using 시계 = std::chrono::steady_clock;
  using 시각 = 시계::time_point;
  using 시계함수 = std::function<시각()>;

  // Step 6 of the set-up: the record for a relay client that is logged in and
  // joined. 지금 replaces the steady clock (tests); 맥 is the run's lifetime.
  v3뷰어(설정 cfg, std::shared_ptr<릴레이> rl, 문맥 맥, 시계함수 지금 = {});
  ~v3뷰어();
  v3뷰어(const v3뷰어&) = delete;
  v3뷰어& operator=(const v3뷰어&) = delete;

  // --- run (v3view_run.cpp)
  오류 실행(const 문맥& 맥);
  bool 대기(const 문맥& 맥, const std::function<bool()>& 조건, 시계::duration 제한);
  std::string 사건(std::string_view 사건명);
  bool 광고인가();
  std::string 경로문();
  bool 직결중();
  // Cancels the lifetime, closes the LAN listener and every direct
  // connection, and joins the side tasks. Idempotent.
  void 마무리();

  // --- receive (v3view_receive.cpp)
  void 블롭내려받기();
  void 수신처리(std::string_view 출처, 바이트뷰 봉투, int 기대종류);
  void 수신처리Opened(std::string_view 출처, const 열린봉투& 봉투);
  // A relay frame body: Base64 of an envelope, or a v1 frame that a host
  // sends until a v3 viewer is active (counted in 레거시프레임, never damage).
  void 프레임몸처리(바이트뷰 몸);
  void 광고처리(const 열린봉투& 봉투);
  void 화면처리(std::string_view 출처, const 열린봉투& 봉투);
  void 동기처리(const 열린봉투& 봉투);
  void 지문점검(const 동기& 메시지);
  void 저장();

  // --- commands and chain (v3view_chain.cpp)
  int64_t 명령보내기(const std::vector<이벤트v3>& 이벤트들);
  void 명령내보내기(int64_t n, bool 재전송중);
  void 재전송(int64_t a);
  void 호스트사슬위치(int64_t Δ, bool 재기점허용, const 사슬머리& 머리값);
  void 재기점채택(int64_t n, const 사슬값& c);
  void 반영대조(int64_t a, const 사슬머리& 머리값);
  void 재동기요청(int64_t 이유);
  // The relay answered 404 for the room: it is gone, so the run ends now
  // and its verdict says so.
  void 방없어짐();
  void 확인보내기();
  void 확인루프(const 문맥& 맥);
  void 제어내보내기(uint8_t 종류, 바이트뷰 평문);
  void 봉인내보내기(uint8_t 종류, 바이트뷰 봉투);

  // --- transports (v3view_transport.cpp)
  오류 안녕보내기();
  void 재안녕루프(const 문맥& 맥);
  void 프레임폴링(const 문맥& 맥);
  void 블롭폴링(const 문맥& 맥);
  void 하트비트루프(const 문맥& 맥);
  void 직결루프(const 문맥& 맥);
  void 직결수립(직결포인터 연결, std::string 방향);
  void 직결끊김(const 직결포인터& 연결, std::string_view 이유);

  // --- report (v3view_report.cpp)
  오류 보고(const 문맥& 맥, std::string_view 경로, bool 레거시);

  // Milliseconds since 시작 by 지금.
  int64_t 경과ms();
  // 지금 as milliseconds of the steady clock's epoch: the unit of
  // 마지막키요청 and 기준없음요청 (never 0 on a running system).
  int64_t 시계ms();

  const 설정 cfg;
  const std::shared_ptr<릴레이> rl;
  const 방키 키;
  const std::string 방;
  const 시계함수 지금;
  const std::unique_ptr<송신기> 송신;
  const std::unique_ptr<수신기> 수신;
  std::unique_ptr<LAN서버> lan;  // set during set-up, before any task starts
  const std::unique_ptr<사슬장부> 장부;
  const 신원 신원본;
  const 시각 시작;
  const 문맥 ctx;

  std::mutex mu;
  std::string 전이 = "시작";                   // guarded by mu
  직결포인터 직결;                             // guarded by mu
  std::string 직결방향;                        // guarded by mu
  std::vector<직결포인터> 열린직결;            // guarded by mu; closed by 마무리
  std::optional<광고> 광고값;                  // guarded by mu
  bool 광고확정 = false;                       // guarded by mu
  std::set<바이트16> 내챌린지;                 // guarded by mu
  바이트16 최근챌린지{};                       // guarded by mu
  스냅샷고리 링;                               // guarded by mu
  std::optional<화면상태> 현재;                // guarded by mu
  uint32_t 마지막확인보냄 = 0;                 // guarded by mu
  std::deque<uint32_t> 최근확인;               // guarded by mu; newest first
  bool 확인필요 = false;                       // guarded by mu
  int64_t 확인횟수 = 0;                        // guarded by mu
  시각 마지막안녕{};                           // guarded by mu
  int64_t 서버프레임after = 0;                 // guarded by mu
  시각 마지막프레임시각{};                     // guarded by mu
  사슬값 사슬{};                               // guarded by mu
  int64_t 보낸n = 0;                           // guarded by mu
  int64_t 스트림n = 0;                         // guarded by mu
  std::unordered_map<int64_t, 사슬값> 머리;    // guarded by mu; 0 holds the seed
  std::unordered_map<int64_t, 바이트열> 명령;  // guarded by mu
  std::unordered_map<int64_t, 시각> 송신시각;  // guarded by mu
  int64_t 확인n = 0;                           // guarded by mu
  int64_t 호스트알린n = 0;                     // guarded by mu
  std::vector<double> 지연ms;                  // guarded by mu
  std::optional<시각> 마지막재전송;            // guarded by mu
  bool 마무리됨 = false;                       // guarded by mu

  std::atomic<int64_t> 직결첫9_4{0};
  std::atomic<int64_t> 프레임수{0};
  std::atomic<int64_t> 키프레임수{0};
  std::atomic<int64_t> 받은바이트{0};
  std::atomic<int64_t> 보낸바이트{0};
  std::atomic<int64_t> 개봉실패{0};
  std::atomic<int64_t> 레거시프레임{0};
  std::atomic<int64_t> 지문검사{0};
  std::atomic<int64_t> 지문불일치{0};
  std::atomic<int64_t> 지문건너뜀{0};
  std::atomic<int64_t> 지문늦은일치{0};
  std::atomic<int64_t> 사슬검사{0};
  std::atomic<int64_t> 사슬불일치{0};
  std::atomic<int64_t> 오류수{0};
  std::atomic<int64_t> 키요청수{0};
  std::atomic<int64_t> 키응답수{0};
  std::atomic<int64_t> 마지막키요청{0};
  std::atomic<int64_t> 기준없음요청{0};
  std::atomic<bool> 방사라짐{false};

  // Seals and sends of one kind happen one after the other, so envelopes
  // leave in the order of their numbers and the host never refuses a later
  // number that overtook an earlier one. Index: kind - 7. Taken before mu.
  std::array<std::mutex, 5> 송출순서;

  // Side tasks; declared last so that they are joined before the rest goes.
  작업묶음 부수;

 private:
  // The ledger row of a chain position that matches nothing on this side.
  void 불일치행(int64_t n, const 사슬머리& 머리값);
  // Opens the first frame of a new direct connection; false closes it.
  bool 직결첫프레임(const 직결포인터& 연결, const std::string& 방향, uint8_t 종류,
                    const 열린봉투& 봉투);
};

// Every step of the view mode from the configuration on (checks, login, join,
// record, hello, advertisement or fall-back, script, verdict). The record is
// returned when one was made; it is finished (마무리) by then.
std::pair<std::unique_ptr<v3뷰어>, 오류> v3뷰어실행(설정 cfg);

// The events of test command i (the table repeats every six commands).
std::vector<이벤트v3> 시험명령(int64_t i);

// Whether the first 8 bytes of 값 are 머리값.
bool 재기점머리같음(const 사슬값& 값, const 사슬머리& 머리값);

// Nearest-rank percentile (q in 0..1) of the values; -1 for none.
double 백분위(std::vector<double> 값들, double q);

// Whether a key frame of this size and tile size is taken.
bool 키프레임크기허용(int64_t 폭, int64_t 높이, int64_t 타일);

// What the report reads from the record, at one moment.
struct 보고수치 {
  int64_t 프레임 = 0, 키프레임 = 0, 받은 = 0, 보낸 = 0, 확인n = 0, 보낸n = 0;
  double p50 = -1, p95 = -1, 초당바이트 = 0;
  int64_t 개봉실패 = 0, 지문검사 = 0, 지문불일치 = 0, 지문건너뜀 = 0, 사슬검사 = 0, 사슬불일치 = 0,
          키요청 = 0, 키응답 = 0, 오류 = 0, 레거시프레임 = 0, 지문늦은일치 = 0;
  bool 방사라짐 = false;
};

// The run's verdict: damage first, then a room the relay lost, then
// unconfirmed commands at an expired deadline, then no screen at all.
오류 판정(const 보고수치& 수치, bool 기한지남);
// The console result line.
std::string 결과줄(const 보고수치& 수치, std::string_view 경로);
// One report row with its line end; 시각문 is the RFC 3339 time.
std::string 보고행(const 보고수치& 수치, std::string_view 시각문, std::string_view 경로,
                   std::string_view 길설정);
inline constexpr char 보고머리줄[] =
    "시각|경로|장면|프레임|보낸B|받은B|B/s|지시확인p50ms|지시확인p95ms|개봉실패|지문불일치|"
    "사슬불일치|층위\n";
// Appends the row to the file, with the header first when the file is new or
// empty. Problems are ignored: the report never changes the verdict.
void 보고파일쓰기(const std::string& 파일, std::string_view 행);

}  // namespace kelvra

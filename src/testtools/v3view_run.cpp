// The view mode's set-up and script, the viewer's waits and connection state.
#include <thread>

#include "common/text.h"
#include "console/console.h"
#include "platform/system.h"
#include "testtools/runners.h"
#include "testtools/toolcommon.h"
#include "testtools/v3view.h"
#include "v3/transition.h"

namespace kelvra {
namespace {

using namespace std::chrono_literals;

// Hold below 1 gives the 90 s lifetime. The advertisement is awaited for 3 s with 300 ms polls.
// The script's waits bound each phase, and every wait polls at 50 ms.
constexpr auto 기본수명 = 90s;
constexpr auto 광고대기 = 3s;
constexpr auto 광고폴링 = 300ms;
constexpr auto 직결대기 = 30s;
constexpr auto 첫화면대기 = 20s;
constexpr auto 명령간격 = 150ms;
constexpr auto 명령확인대기 = 10s;
constexpr auto 키응답대기 = 4s;
constexpr auto 화면대기 = 20s;
constexpr auto 마지막쉼 = 500ms;
constexpr auto 대기간격 = 50ms;
constexpr int64_t 기본화면수 = 12;

// The identity the hello carries. The name follows the host name.
신원 뷰어신원() {
  신원 값;
  값.이름 = "view-" + 호스트이름();
  값.OS = "qa-view/1.1.1";
  값.버전 = "1.1.1";
  return 값;
}

// When 오 is set, 릴 is null.
struct 입장결과 {
  std::shared_ptr<릴레이> 릴;
  오류 오;
};

// Steps 1 to 5 of the set-up: checks, login and join.
입장결과 로그인입장(const 설정& cfg) {
  // The order of checks is code, reviewer environment, then the output folder. So a missing code
  // is reported before anything touches the environment or the disk.
  if (cfg.코드.empty()) return {nullptr, 오류("view 모드는 -code 가 필요합니다")};
  const auto [아이디, 비밀번호, 환경오] = 심사자환경();
  if (환경오) return {nullptr, 환경오};
  if (cfg.Out.empty()) return {nullptr, 오류("view 모드는 -out <디렉토리> 가 필요합니다")};
  if (오류 오 = 폴더만들기(cfg.Out)) return {nullptr, 오};

  auto 릴 = 릴레이만들기(cfg.Origin, cfg.코드);
  const auto [토큰, 로그인오] = 릴->로그인(아이디, 비밀번호);
  if (로그인오) return {nullptr, 감싸기("로그인 오류: ", 로그인오)};
  if (토큰.empty()) return {nullptr, 오류("로그인 실패 (토큰 없음)")};
  // Only the lengths: the credentials and the token stay off the console.
  콘솔줄(형식("로그인 티 · 아이디 길이 %zu · 비밀번호 길이 %zu · 토큰 길이 %zu", 아이디.size(),
              비밀번호.size(), 토큰.size()));

  const auto [입장, 입장오] = 릴->입장();
  if (입장오) return {nullptr, 감싸기("입장 오류: ", 입장오)};
  if (입장.상태 != 200) {
    return {nullptr, 오류(형식("입장 실패 %d %s", 입장.상태, 문자열로(입장.몸).c_str()))};
  }
  콘솔줄(형식("입장 200 · 티어 %s", 릴->티어().c_str()));
  return {std::move(릴), {}};
}

}  // namespace

// Without a clock function the real clock is used. 시작 comes from 지금(), so the elapsed time follows
// an injected clock too. 키 and 방 come from the relay and feed the sender, the receiver and the
// ledger.
v3뷰어::v3뷰어(설정 c, std::shared_ptr<릴레이> r, 문맥 맥, 시계함수 시계값)
    : cfg(std::move(c)),
      rl(std::move(r)),
      키(rl->암호키()),
      방(rl->방id()),
      지금(시계값 ? std::move(시계값) : 시계함수([] { return 시계::now(); })),
      송신(새송신기(키, 뷰어방향)),
      수신(새수신기(키, 호스트방향)),
      장부(사슬장부열기(장부디렉토리(cfg.LedgerDir, "view"), 방.substr(0, 12), "view")),
      신원본(뷰어신원()),
      시작(지금()),
      ctx(std::move(맥)),
      링(새고리(4)) {
  // The chain starts from the key and the room. Head slot 0 holds that start, and the state
  // machine takes the join event.
  사슬 = 사슬기점(키, 방);
  머리[0] = 사슬;
  전이 = 연결전이(전이, "입장");
}

v3뷰어::~v3뷰어() { 마무리(); }

// The open direct connections are swapped out under mu and closed after the lock is released. 마무리됨
// makes 직결수립 refuse any connection that arrives later. The side tasks are awaited last.
void v3뷰어::마무리() {
  ctx.취소();
  std::vector<직결포인터> 닫을것;
  {
    std::lock_guard 잠금(mu);
    마무리됨 = true;
    닫을것.swap(열린직결);
  }
  if (lan) lan->닫기();
  for (const 직결포인터& 연결 : 닫을것) 연결->닫기();
  부수.기다리기();
}

int64_t v3뷰어::경과ms() {
  return std::chrono::duration_cast<std::chrono::milliseconds>(지금() - 시작).count();
}

int64_t v3뷰어::시계ms() {
  return std::chrono::duration_cast<std::chrono::milliseconds>(지금().time_since_epoch()).count();
}

// Feeds the event into the transition table and logs only a real change of state. It returns the
// new state.
std::string v3뷰어::사건(std::string_view 사건명) {
  std::lock_guard 잠금(mu);
  std::string 새것 = 연결전이(전이, 사건명);
  if (새것 != 전이) {
    콘솔줄(형식("[v3] 연결 %s → %s (%.*s)", 전이.c_str(), 새것.c_str(),
                static_cast<int>(사건명.size()), 사건명.data()));
  }
  전이 = 새것;
  return 새것;
}

bool v3뷰어::광고인가() {
  std::lock_guard 잠금(mu);
  return 광고확정;
}

bool v3뷰어::직결중() {
  std::lock_guard 잠금(mu);
  return 직결 != nullptr;
}

// The path is legacy until the advertisement is confirmed, relay without a direct connection, and
// otherwise reverse or direct according to 직결방향.
std::string v3뷰어::경로문() {
  std::lock_guard 잠금(mu);
  if (!광고확정) return 경로레거시;
  if (!직결) return 경로릴레이;
  return 직결방향 == 경로역방향 ? 경로역방향 : 경로직결;
}

// Polls every 50 ms on the real clock, not the injected one. The check after the loop lets a
// condition met at the deadline, or after cancellation, still count.
bool v3뷰어::대기(const 문맥& 맥, const std::function<bool()>& 조건, 시계::duration 제한) {
  const auto 마감 = 시계::now() + 제한;
  while (시계::now() < 마감 && !맥.끝났나()) {
    if (조건()) return true;
    맥.기다리기(대기간격);
  }
  return 조건();
}

// Starts the six loops first, so that replies to the opening acknowledgement are already being
// polled.
오류 v3뷰어::실행(const 문맥& 맥) {
  작업묶음 고리;
  고리.시작("프레임폴링", [this, 맥] { 프레임폴링(맥); });
  고리.시작("블롭폴링", [this, 맥] { 블롭폴링(맥); });
  고리.시작("확인루프", [this, 맥] { 확인루프(맥); });
  고리.시작("하트비트루프", [this, 맥] { 하트비트루프(맥); });
  고리.시작("직결루프", [this, 맥] { 직결루프(맥); });
  고리.시작("재안녕루프", [this, 맥] { 재안녕루프(맥); });

  동기 여는확인;
  여는확인.형 = 동기확인;
  여는확인.메아리있음 = true;
  {
    std::lock_guard 잠금(mu);
    if (광고값) 여는확인.메아리 = 광고값->호스트챌린지;
  }
  // Kind 9 is the sync message. It echoes the host's challenge when an advertisement is held.
  제어내보내기(9, 동기인코드(여는확인));

  if (cfg.Path == "direct" || cfg.Path == "reverse") {
    const bool 섰나 = 대기(
        맥, [this] { return 직결중(); }, 직결대기);
    if (!섰나) 콘솔줄("[v3] 30초 안에 직결이 서지 않았습니다");
  }
  대기(
      맥, [this] { return 프레임수 > 0; }, 첫화면대기);

  for (int64_t i = 0; i < cfg.Cmds && !맥.끝났나(); ++i) {
    명령보내기(시험명령(i));
    맥.기다리기(명령간격);
  }
  대기(
      맥,
      [this] {
        std::lock_guard 잠금(mu);
        return 확인n >= 보낸n;
      },
      명령확인대기);
  if (cfg.Hook) cfg.Hook(*this);

  for (int64_t i = 0; i < cfg.KeyReq && !맥.끝났나(); ++i) {
    const int64_t 이전응답 = 키응답수;
    재동기요청(1);
    기준없음요청 = 0;  // the next request is due at once, not a second later
    대기(
        맥, [this, 이전응답] { return 키응답수 > 이전응답; }, 키응답대기);
  }
  // Frames below 1 falls back to 12.
  const int64_t 목표 = cfg.Frames >= 1 ? cfg.Frames : 기본화면수;
  대기(
      맥, [this, 목표] { return 프레임수 >= 목표; }, 화면대기);
  맥.기다리기(마지막쉼);

  // The path is read before saving and reporting, while the direct connection, if any, still
  // stands.
  const std::string 경로 = 경로문();
  저장();
  오류 판결 = 보고(맥, 경로, false);
  // Cancelling must come first: every loop runs until the context ends, so 고리.기다리기 would otherwise
  // block.
  맥.취소();
  고리.기다리기();
  return 판결;
}

std::pair<std::unique_ptr<v3뷰어>, 오류> v3뷰어실행(설정 cfg) {
  auto [릴, 입장오] = 로그인입장(cfg);
  if (입장오) return {nullptr, 입장오};

  // A Hold of 30 gives a 30 s lifetime, and 0 gives 90 s.
  const 문맥 수명 = 문맥::새문맥().시간제한자식(
      cfg.Hold >= 1
          ? std::chrono::duration_cast<v3뷰어::시계::duration>(std::chrono::seconds(cfg.Hold))
          : 기본수명);
  auto 뷰 = std::make_unique<v3뷰어>(cfg, std::move(릴), 수명);
  // Closes the viewer but still hands it back, so the caller can read its counters.
  const auto 끝내기 = [&뷰](오류 오) {
    뷰->마무리();
    return std::pair{std::move(뷰), std::move(오)};
  };

  // A listener that fails to open is not an error. The viewer then simply advertises no endpoints.
  if (cfg.Path != "relay") {
    auto [서버, 열기오] = LAN열기(뷰->키, 뷰->방, cfg.LanLoopback,
                                  [](const std::string& 문) { 콘솔줄("[직결] " + 문); });
    if (!열기오) 뷰->lan = std::move(서버);
  }
  if (오류 오 = 뷰->안녕보내기()) return 끝내기(std::move(오));

  // Polls blobs every 300 ms for up to 3 s. It skips the sleep once the advertisement has arrived.
  const auto 광고마감 = v3뷰어::시계::now() + 광고대기;
  while (!뷰->광고인가() && v3뷰어::시계::now() < 광고마감) {
    뷰->블롭내려받기();
    if (!뷰->광고인가()) std::this_thread::sleep_for(광고폴링);
  }
  if (뷰->광고인가()) {
    오류 판결 = 뷰->실행(수명);
    return 끝내기(std::move(판결));
  }

  // With no advertisement, the run reports the legacy path, closes the v3 viewer and returns the
  // legacy viewer's own verdict.
  뷰->사건("3초무광고");
  콘솔줄("[v3] 3초 안에 광고 없음 — v1 레거시로 전환 (호스트를 1.1 로 올리면 빨라집니다)");
  뷰->보고(수명, 경로레거시, true);
  뷰->마무리();
  return {std::move(뷰), 레거시뷰어실행(std::move(cfg))};
}

// The Legacy flag skips the v3 set-up entirely.
오류 뷰어실행(설정 cfg) {
  if (cfg.Legacy) return 레거시뷰어실행(std::move(cfg));
  return v3뷰어실행(std::move(cfg)).second;
}

}  // namespace kelvra

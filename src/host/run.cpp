// The host run: opens the room, shows the code, starts the v1 loops and the
// v3 session beside them, and closes everything when the run ends.
#include <chrono>

#include "capture/capture.h"
#include "common/text.h"
#include "console/console.h"
#include "host/host.h"
#include "input/inject.h"
#include "v3/v3host.h"

namespace kelvra {

namespace {

void 코드상자쓰기(std::string_view 코드) {
  for (const std::string& 줄 : {
           std::string(),
           std::string("  ┌───────────────────────────────┐"),
           std::string("  │          접 속  코 드          │"),
           std::string("  │                               │"),
           형식("  │          %s          │", 표기(코드).c_str()),
           std::string("  │                               │"),
           std::string("  └───────────────────────────────┘"),
           std::string(),
           std::string("  맥 켈브라원격지원 앱 → 코드로 도움 주기 → 이 코드 입력"),
           std::string("  그만두려면 Ctrl+C (방이 바로 지워집니다)"),
           std::string(),
       }) {
    콘솔줄(줄);
  }
}

std::string 앞뒤공백뺀(const 바이트열& 몸) {
  const std::string 문 = 문자열로(몸);
  const size_t 처음 = 문.find_first_not_of(" \t\r\n\v\f");
  if (처음 == std::string::npos) return {};
  return 문.substr(처음, 문.find_last_not_of(" \t\r\n\v\f") - 처음 + 1);
}

// Capture resources are released on every way out of the run once set up.
struct 캡처정리 {
  ~캡처정리() { 캡처종료(); }
};

}  // namespace

std::tuple<std::shared_ptr<릴레이>, std::string, 오류> 방열기재시도(const 설정& cfg) {
  for (int 시도 = 0; 시도 < 3; ++시도) {
    const std::string 코드 = cfg.코드.empty() ? 코드생성() : cfg.코드;
    auto 클라 = 릴레이만들기(cfg.Origin, 코드);
    auto [답, 오] = 클라->방열기(cfg.이름);
    if (오) return {nullptr, "", 감싸기("릴레이에 연결하지 못했습니다: ", 오)};
    if (답.상태 == 200) return {클라, 정규화(코드), 오류{}};
    if (답.상태 != 409) {
      return {nullptr, "", 오류만들기("방 열기 실패 %d %s", 답.상태, 앞뒤공백뺀(답.몸).c_str())};
    }
    if (!cfg.코드.empty()) {
      return {nullptr, "", 오류("이 코드는 이미 다른 세션에서 쓰는 중입니다 (409)")};
    }
  }
  return {nullptr, "", 오류("새 코드로 3번 시도했지만 방을 열지 못했습니다 (409)")};
}

오류 호스트실행(문맥 바깥, 설정 cfg) {
  auto [클라, 코드, 열기오류] = 방열기재시도(cfg);
  if (열기오류) return 열기오류;
  호스트 h(cfg, 클라);
  h.사건("열었다");
  h.정보 = 내기기정보();
  h.기록경로 = 접속기록경로(cfg.Log);
  코드상자쓰기(코드);

  if (오류 캡처오류 = 캡처초기화(); 캡처오류 && !cfg.시험이미지) {
    h.rl->닫기();
    return 감싸기("화면 캡처를 시작하지 못했습니다: ", 캡처오류);
  }
  const 캡처정리 정리;
  if (!cfg.시험이미지) 콘솔줄("캡처 방식: " + 캡처방식문());
  콘솔줄("이 PC: " + h.정보.이름 + " · " + h.정보.OS + " · " + h.정보.인터페이스);
  콘솔줄("접속 기록: " + h.기록경로);
  h.기록("시작", "", "");

  문맥 ctx = 바깥.자식();
  if (cfg.Hold > 0) ctx = ctx.시간제한자식(std::chrono::seconds(cfg.Hold));
  if (!cfg.Legacy) {
    h.v3 = 새v3호스트(h, cfg.LanLoopback);
    콘솔줄("v3 델타 프로토콜 사용 가능 (안녕을 보내는 앱 2.1 뷰어에게만) · 장부: " +
           h.v3->장부경로());
  }
  if (cfg.Ready) cfg.Ready(h);

  h.작업들.시작("입력루프", [&] { h.입력루프(ctx); });
  h.작업들.시작("상태루프", [&] { h.상태루프(ctx); });
  h.작업들.시작("표시루프", [&] { h.표시루프(ctx); });
  h.작업들.시작("캡처루프", [&] {
    h.캡처루프(ctx);
    ctx.취소();
  });
  if (h.v3) h.v3->작업시작(h.작업들, ctx);
  ctx.끝기다리기();
  h.작업들.기다리기();
  if (h.v3) h.v3->닫기();
  ctx.취소();
  입력정리();
  {
    std::lock_guard 잠금(콘솔잠금);
    if (상태줄있음) 콘솔쓰기("\n");
  }
  if (!h.방닫힘) {
    auto [답, 오] = h.rl->닫기();
    콘솔줄(오 ? "방 닫기 실패: " + 오.문() : 형식("방을 닫았습니다 (%d)", 답.상태));
  }
  h.사건("닫힘");
  h.기록("끝", h.뷰어.읽기(), "티어 " + h.rl->티어());
  콘솔줄(형식("끝 · 보낸 프레임 %lld · 티어 %s", static_cast<long long>(h.보낸프레임.load()),
              h.rl->티어().c_str()));
  return {};
}

}  // namespace kelvra

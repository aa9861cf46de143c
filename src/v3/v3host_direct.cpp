// The v3 host's side of the direct path: connections accepted by the LAN
// listener (forward) or dialled from the viewer's hello (reverse), their
// first frame, the reader, the heartbeat, and the fall-back to the relay.

#include "common/text.h"
#include "console/console.h"
#include "lan/endpoints.h"
#include "v3/transition.h"
#include "v3/v3host.h"

namespace kelvra {

using namespace std::chrono_literals;

namespace {

constexpr auto 다이얼기한 = 1500ms;
constexpr auto 첫틀기한 = 3s;
constexpr auto 하트비트주기 = 1s;
constexpr auto 하트비트송신 = 900ms;
constexpr auto 무수신한도 = 3s;

v3시계::duration 초(double 값) {
  return std::chrono::duration_cast<v3시계::duration>(std::chrono::duration<double>(값));
}

// The host dials only what a viewer on the same network can offer.
bool 다이얼할만한가(const 끝점& e, bool 루프백허용) {
  return 사설출발지인가(e.IP) || (루프백허용 && 루프백인가(e.IP));
}

}  // namespace

v3시계::duration v3호스트::패스대기(size_t n) {
  return 초(static_cast<double>(std::max<size_t>(n, 1)) * 1.5 + 0.5);
}

void v3호스트::직결수락루프(const 문맥& ctx) {
  if (!lan_) return;
  for (;;) {
    std::optional<수락된연결> 항목 = lan_->수락().꺼내기(ctx);
    if (!항목) return;
    const 피어포인터* 피어 = std::any_cast<피어포인터>(&항목->라벨);
    if (!피어 || !*피어) {
      항목->연결->닫기();
      continue;
    }
    곁일_.시작("직결수립",
               [this, 연결 = 항목->연결, 피어 = *피어] { 직결수립(연결, 피어, "정방향"); });
  }
}

void v3호스트::직결시도시작(const 피어포인터& 피어) {
  문맥 시도 = 문맥::새문맥();
  {
    std::lock_guard 잠금(mu);
    // A reset in between forgot the peer: nothing would cancel this attempt.
    if (피어 != 활성 && 피어 != 대기) return;
    if (시도취소) 시도취소();
    시도취소 = [시도] { 시도.취소(); };
  }
  곁일_.시작("직결시도", [this, 시도, 피어] { 시도작업(시도, 피어); });
}

void v3호스트::시도작업(const 문맥& ctx, 피어포인터 피어) {
  const size_t 내끝점수 = lan_ ? 호스트끝점들(*lan_, 루프백).size() : 0;
  for (int i = 0;; ++i) {
    if (!쉬기(ctx, 패스대기(내끝점수))) return;
    std::vector<끝점> 끝점들;
    바이트16 역토큰{};
    {
      std::lock_guard 잠금(mu);
      if (직결) return;
      끝점들 = 피어->안녕.끝점;
      역토큰 = 피어->안녕.역방향토큰;
    }
    for (const 끝점& e : 끝점정렬(끝점들, 사설IPv4목록(자기주소최대, 루프백))) {
      if (ctx.끝났나()) return;
      if (!다이얼할만한가(e, 루프백)) continue;
      auto [연결, 오] = 직결다이얼(끝점문자열(e), 키, 방, 십육진(역토큰), 다이얼기한);
      if (!오) {
        직결수립(연결, 피어, "역방향");
        return;
      }
    }
    사건("직결실패");
    if (!쉬기(ctx, 직결재시도간격(i))) return;
    사건("재시도타이머");
  }
}

bool v3호스트::첫틀확인(직결연결& 연결, v3피어& 피어, 동기& 확인, 열린봉투& 봉투) {
  연결.읽기기한(소켓시계::now() + 첫틀기한);
  auto [종류, 내용, 오] = 연결.읽기();
  연결.읽기기한(기한없음);
  if (오 || 종류 != v3동기종류) return false;
  auto [판정, 열기오] = 피어.수신->열기(내용, v3동기종류, 봉투);
  if (열기오 || 판정 != 판정티) return false;
  auto [동, 해석오] = 동기해석(봉투.평문);
  if (해석오 || 동.형 != 동기확인 || !동.메아리있음) return false;
  std::lock_guard 잠금(mu);
  if (동.메아리 != 피어.내챌린지) return false;
  확인 = 동;
  return true;
}

void v3호스트::직결수립(직결포인터 연결, 피어포인터 피어, std::string 방향) {
  {
    std::lock_guard 처리(피어->처리mu);
    동기 확인;
    열린봉투 봉투;
    if (!첫틀확인(*연결, *피어, 확인, 봉투)) {
      연결->닫기();
      return;
    }
    피어->수신->수락(봉투);
    확인처리(피어, "직결", 확인);
    // The first re-answer is written before the connection is visible, so no
    // frame or control message can overtake it there.
    std::lock_guard 순서(제어mu_);
    std::unique_lock 잠금(mu);
    if (직결) {
      잠금.unlock();
      연결->닫기();
      return;
    }
    auto 봉인결과 = 송신->봉인(v3동기종류, 재응답평문(*피어));
    if (봉인결과.오 || 연결->쓰기(v3동기종류, 봉인결과.봉투)) {
      잠금.unlock();
      연결->닫기();
      return;
    }
    직결 = 연결;
    직결피어 = 피어;
    직결마지막seq = 0;
  }
  사건("직결성공");
  콘솔줄(형식("[v3] 직결 전환 (%s) %s", 방향.c_str(), 연결->원격().c_str()));
  auto [이름, 원격, 요약] = 상대문();
  h.기록v3("직결전환", 이름, 원격, 방향 + " " + 요약);
  곁일_.시작("직결읽기", [this, 연결] { 직결읽기(연결); });
}

void v3호스트::직결읽기(직결포인터 연결) {
  for (;;) {
    auto [종류, 내용, 오] = 연결->읽기();
    if (오) {
      직결끊김(연결, "소켓 오류");
      return;
    }
    if (종류 != 하트비트종류) 수신("직결", 내용, 종류);
  }
}

void v3호스트::직결끊김(const 직결포인터& 연결, std::string_view 이유) {
  피어포인터 활성피어;
  {
    std::lock_guard 잠금(mu);
    if (연결 != 직결) {
      연결->닫기();
      return;
    }
    직결 = nullptr;
    직결피어 = nullptr;
    직결마지막seq = 0;
    활성피어 = 활성;
  }
  연결->닫기();
  사건("직결끊김");
  콘솔줄("[v3] 직결 끊김 (" + std::string(이유) + ") — 릴레이로 복귀");
  h.기록v3("릴레이폴백", "", "", 이유);
  if (활성피어) 직결시도시작(활성피어);
}

void v3호스트::하트비트한번() {
  직결포인터 연결;
  {
    std::lock_guard 잠금(mu);
    연결 = 직결;
  }
  if (!연결) return;
  const v3시각 지금값 = 지금();
  if (지금값 - 연결->마지막수신시각() > 무수신한도) {
    직결끊김(연결, "하트비트 3초 무수신");
    return;
  }
  if (지금값 - 연결->마지막송신시각() >= 하트비트송신 && 연결->쓰기(하트비트종류, 바이트로("y"))) {
    직결끊김(연결, "쓰기 오류");
  }
}

void v3호스트::하트비트루프(const 문맥& ctx) {
  while (쉬기(ctx, 하트비트주기)) 하트비트한번();
}

}  // namespace kelvra

// The v3 host session's record: set-up, connection state, reset and close,
// and the small state questions the host run asks.
#include "v3/v3host.h"

#include <cstdio>
#include <cstdlib>

#include "common/text.h"
#include "console/console.h"
#include "host/ledger.h"
#include "input/inject.h"
#include "lan/endpoints.h"
#include "v3/transition.h"
#include "v3/v3common.h"

namespace kelvra {

using namespace std::chrono_literals;

namespace {

constexpr auto 안녕기다림 = 5s;

bool 문맥대기(const 문맥& ctx, v3시계::duration 기간) { return ctx.기다리기(기간); }

}  // namespace

v3호스트::v3호스트(호스트& 주인, bool 루프백허용, v3선택 선택)
    : h(주인),
      rl(주인.rl),
      키(주인.rl->암호키()),
      방(주인.rl->방id()),
      송신(새송신기(키, 호스트방향)),
      루프백(루프백허용),
      시작(선택.now ? 선택.now() : v3시계::now()),
      신원본(기기신원(주인.정보.이름, 주인.정보.OS, 주인.정보.인터페이스, 신원판)),
      시험기록(선택.보낸상태기록함 ? std::make_unique<보낸상태기록>() : nullptr),
      링(새고리(고리용량)),
      now_(선택.now ? std::move(선택.now) : [] { return v3시계::now(); }),
      대기_(선택.대기 ? std::move(선택.대기) : 문맥대기),
      화면_(std::move(선택.화면)),
      커서_(선택.커서 ? std::move(선택.커서) : [&주인] { return 주인.커서값(); }),
      중계_(선택.중계 ? std::move(선택.중계) : 릴레이중계(주인.rl)),
      압축_(선택.압축) {
  올리개_ = std::make_unique<블롭올리개>(
      *중계_, [this](std::chrono::milliseconds 기간) { 쉬기(문맥::새문맥(), 기간); });
  if (!선택.LAN없이) {
    auto [서버, 오] =
        LAN열기(키, 방, 루프백, [](const std::string& 줄) { 콘솔줄("[직결] " + 줄); });
    if (오) {
      콘솔줄("LAN 리스너를 열지 못했습니다 (릴레이만 사용): " + 오.문());
    } else {
      lan_ = std::move(서버);
    }
  }
  장부_ = 사슬장부열기(장부디렉토리(h.cfg.LedgerDir, "host"), 방앞12(방), "host");
  전이 = 연결전이(전이, "방열림");
}

v3호스트::~v3호스트() {
  닫기();
  올리개_.reset();
}

std::unique_ptr<v3호스트> 새v3호스트(호스트& h, bool 루프백, v3선택 선택) {
  return std::unique_ptr<v3호스트>(new v3호스트(h, 루프백, std::move(선택)));
}

int64_t v3호스트::경과ms(v3시각 때) const {
  return std::chrono::duration_cast<std::chrono::milliseconds>(지금() - 때).count();
}

void v3호스트::사건(std::string_view 사건값) {
  std::string 이전, 다음;
  {
    std::lock_guard 잠금(mu);
    이전 = 전이;
    전이 = 연결전이(전이, 사건값);
    다음 = 전이;
  }
  if (이전 != 다음) {
    콘솔줄(형식("[v3] 연결 %s → %s (%s)", 이전.c_str(), 다음.c_str(), std::string(사건값).c_str()));
  }
}

std::string v3호스트::전이값() {
  std::lock_guard 잠금(mu);
  return 전이;
}

bool v3호스트::활성인가() {
  std::lock_guard 잠금(mu);
  return v3모드;
}

std::string v3호스트::경로문() {
  std::lock_guard 잠금(mu);
  if (!v3모드) return "레거시";
  return 직결 ? "직결" : "릴레이";
}

std::tuple<std::string, std::string, std::string> v3호스트::상대문() {
  std::lock_guard 잠금(mu);
  const 피어포인터& 피어 = 활성 ? 활성 : 대기;
  if (!피어) return {"", "-", ""};
  return {피어->안녕.신원.이름, 직결 ? 직결->원격() : "-",
          "상대=" + 신원인터페이스문(피어->안녕.신원)};
}

std::string v3호스트::장부경로() { return kelvra::장부경로(장부_.get()); }

피어포인터 v3호스트::에포크피어(바이트뷰 봉투) {
  if (봉투.size() < 에포크길이) return nullptr;
  에포크 값{};
  std::copy_n(봉투.begin(), 에포크길이, 값.begin());
  std::lock_guard 잠금(mu);
  for (const 피어포인터& 피어 : {활성, 대기}) {
    if (피어 && 피어->수신->배운에포크() == 값) return 피어;
  }
  return nullptr;
}

void v3호스트::뷰어상태비움() {
  확인seq = 0;
  반영번호 = 0;
  반영머리 = {};
  키프레임필요 = true;
  직전초기화 = true;
  처음 = true;
}

void v3호스트::리셋(std::string_view 이유) {
  직결포인터 연결;
  bool 모드였음 = false;
  {
    std::lock_guard 잠금(mu);
    연결 = std::move(직결);
    직결 = nullptr;
    직결피어 = nullptr;
    if (시도취소) {
      시도취소();
      시도취소 = nullptr;
    }
    모드였음 = v3모드;
    v3모드 = false;
    활성 = nullptr;
    대기 = nullptr;
    확인seq = 0;
    직결마지막seq = 0;
    마지막송신seq = 0;
    반영번호 = 0;
    키프레임필요 = true;
    직전초기화 = true;
    처음 = true;
  }
  if (연결) 연결->닫기();
  if (lan_) lan_->토큰전부지움();
  // Keys the last viewer left down must not stay down for the next one.
  입력정리();
  if (모드였음 && 이유 != "종료") {
    사건("뷰어바뀜");
    h.기록v3("레거시", "-", "-", 이유);
  }
}

void v3호스트::닫기() {
  리셋("종료");
  if (lan_) lan_->닫기();
  곁일_.기다리기();
}

void v3호스트::안녕대기(const 문맥& ctx, std::string 뷰어) {
  if (!쉬기(ctx, 안녕기다림)) return;
  if (활성인가()) return;
  const std::string 상태 = 전이값();
  if (상태 != "음" && 상태 != "시작") return;
  사건("안녕없이뷰어접속");
  콘솔줄("[v3] 안녕 없음 — v1 JPEG 레거시 모드 유지 (앱 2.0.x 뷰어)");
  h.기록v3("레거시", 뷰어, "-", "안녕 없음");
}

void v3호스트::작업시작(작업묶음& 묶음, const 문맥& ctx) {
  묶음.시작("v3폴링루프", [this, ctx] { 폴링루프(ctx); });
  묶음.시작("v3직결수락루프", [this, ctx] { 직결수락루프(ctx); });
  묶음.시작("v3하트비트루프", [this, ctx] { 하트비트루프(ctx); });
  묶음.시작("v3프레임루프", [this, ctx] { 프레임루프(ctx); });
}

void v3호스트::빨리알림() {
  {
    std::lock_guard 잠금(깨움mu_);
    빨리_ = true;
  }
  깨움신호_.notify_all();
}

}  // namespace kelvra

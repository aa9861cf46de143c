// Shared parts of the v3 host session's tests: a relay stand-in that records
// uploads, a clock that moves only when told, a scripted viewer that seals
// what a correct viewer sends, and a session around a host record.
#pragma once

#include <gtest/gtest.h>

#include <atomic>
#include <cstdio>
#include <deque>
#include <filesystem>
#include <fstream>
#include <mutex>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "console/console.h"
#include "input/inject.h"
#include "relay/base64.h"
#include "support/testsupport.h"
#include "v3/v3command.h"
#include "v3/v3host.h"

namespace kelvra::시험 {

using namespace std::chrono_literals;

// Stands in for the relay: every upload is kept in order; frame uploads
// answer with scripted statuses (200 once they run out); "up" blobs come
// from a queue, then 204, or 404 once the room is marked gone.
class 가짜중계 : public v3중계 {
 public:
  struct 블롭 {
    std::string 이름;
    바이트열 봉투;
  };

  std::pair<응답, 오류> 프레임올리기(바이트뷰 봉투) override {
    std::lock_guard 잠금(mu_);
    프레임_.emplace_back(봉투.begin(), 봉투.end());
    응답 답;
    답.상태 = 200;
    if (!프레임상태_.empty()) {
      답.상태 = 프레임상태_.front();
      프레임상태_.pop_front();
    }
    return {답, {}};
  }
  std::pair<응답, 오류> 블롭올리기(std::string_view 이름, 바이트뷰 봉투) override {
    std::lock_guard 잠금(mu_);
    블롭_.push_back({std::string(이름), 바이트열(봉투.begin(), 봉투.end())});
    응답 답;
    답.상태 = 200;
    return {답, {}};
  }
  받은몸 블롭받기(std::string_view, int64_t) override {
    std::lock_guard 잠금(mu_);
    ++받기횟수_;
    if (!올라옴_.empty()) {
      받은몸 몸{바이트열로(올라옴_.front()), 받기횟수_, {}};
      올라옴_.pop_front();
      return 몸;
    }
    if (방없음_) return {{}, -1, 상태오류(404)};
    return {{}, -1, {}};
  }

  void 프레임상태넣기(int 상태) {
    std::lock_guard 잠금(mu_);
    프레임상태_.push_back(상태);
  }
  void 올리기(바이트뷰 봉투) {
    std::lock_guard 잠금(mu_);
    올라옴_.push_back(문자열로(b64(봉투)));
  }
  void 방지움() {
    std::lock_guard 잠금(mu_);
    방없음_ = true;
  }
  std::vector<바이트열> 프레임들() const {
    std::lock_guard 잠금(mu_);
    return 프레임_;
  }
  std::vector<블롭> 블롭들() const {
    std::lock_guard 잠금(mu_);
    return 블롭_;
  }
  int64_t 받기횟수() const {
    std::lock_guard 잠금(mu_);
    return 받기횟수_;
  }

 private:
  mutable std::mutex mu_;
  std::vector<바이트열> 프레임_;
  std::vector<블롭> 블롭_;
  std::deque<int> 프레임상태_;
  std::deque<std::string> 올라옴_;
  bool 방없음_ = false;
  int64_t 받기횟수_ = 0;
};

// A clock that moves only when told; waits move it by their length.
class 가짜시계 {
 public:
  v3시각 지금() const { return 기점_ + std::chrono::nanoseconds(지남_.load()); }
  void 가기(v3시계::duration d) {
    지남_ += std::chrono::duration_cast<std::chrono::nanoseconds>(d).count();
  }

 private:
  const v3시각 기점_ = v3시계::now();
  std::atomic<int64_t> 지남_{0};
};

// Keeps every injected record.
class 기록보내개 : public 입력보내개 {
 public:
  explicit 기록보내개(std::shared_ptr<std::vector<입력기록>> 기록) : 기록_(std::move(기록)) {}
  uint16_t 스캔코드(uint16_t 가상키) override { return 가상키; }
  void 보내기(const 입력기록& 기록) override { 기록_->push_back(기록); }

 private:
  std::shared_ptr<std::vector<입력기록>> 기록_;
};

// What a correct viewer seals: hello, acknowledgements, commands, modes,
// re-requests; it opens what the host sealed for it.
class 시험뷰어 {
 public:
  시험뷰어(const 방키& 키, std::string 방, std::string 이름 = "맥북")
      : 키_(키),
        방_(std::move(방)),
        이름_(std::move(이름)),
        송신_(새송신기(키_, 뷰어방향)),
        사슬_(사슬기점(키_, 방_)) {}

  바이트열 봉인(uint8_t 종류, 바이트뷰 평문) { return 송신_->봉인(종류, 평문).봉투; }
  바이트열 안녕(std::vector<끝점> 끝점들 = {}, 바이트16 역토큰 = {}) {
    동기 d;
    d.형 = 동기안녕;
    d.앱판 = 210;
    d.끝점 = std::move(끝점들);
    d.신원.이름 = 이름_;
    d.신원.OS = "macOS";
    d.신원.버전 = "2.1.0";
    d.챌린지 = 챌린지;
    d.역방향토큰 = 역토큰;
    return 봉인(v3동기종류, 동기인코드(d));
  }
  바이트열 확인(int64_t Δ, std::optional<바이트16> 메아리 = std::nullopt) {
    동기 d;
    d.형 = 동기확인;
    d.화면순번Δ = Δ;
    d.메아리있음 = 메아리.has_value();
    if (메아리) d.메아리 = *메아리;
    return 봉인(v3동기종류, 동기인코드(d));
  }
  바이트열 재요청(int64_t 이유) {
    동기 d;
    d.형 = 동기재요청;
    d.이유 = 이유;
    return 봉인(v3동기종류, 동기인코드(d));
  }
  // A command with nΔ 1 on the viewer's chain; 틀린머리 claims a wrong head
  // (the viewer's chain then does not move).
  바이트열 명령(const std::vector<이벤트v3>& 이벤트들, bool 틀린머리 = false, int64_t nΔ = 1) {
    const 바이트열 본체 = 명령본체(이벤트들);
    const 사슬값 다음 = 사슬다음(사슬_, 본체);
    사슬머리 머리값 = 머리(다음);
    if (틀린머리) {
      머리값[0] ^= 0xFF;
    } else {
      사슬_ = 다음;
    }
    return 봉인(v3명령종류, 명령인코드(nΔ, 본체, 머리값));
  }

  // Opens an envelope the host sealed (again and again: no replay check);
  // the plaintext, or empty.
  바이트열 열기(바이트뷰 봉투) const {
    v3개봉결과 열림 = v3개봉(키_, 봉투, 호스트방향);
    return 열림.오 ? 바이트열{} : std::move(열림.봉투.평문);
  }

  바이트16 챌린지{1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15, 16};
  const 사슬값& 사슬() const { return 사슬_; }

 private:
  방키 키_;
  std::string 방_;
  std::string 이름_;
  std::unique_ptr<송신기> 송신_;
  사슬값 사슬_;
};

// Console output of the test, read back.
class 콘솔잡기 {
 public:
  콘솔잡기() : 파일_(std::tmpfile()), 이전_(콘솔출력바꾸기(파일_)) {}
  ~콘솔잡기() {
    콘솔출력바꾸기(이전_);
    std::fclose(파일_);
  }
  std::string 글() {
    std::lock_guard 잠금(콘솔잠금);
    std::fflush(파일_);
    std::rewind(파일_);
    std::string 결과;
    char 조각[4096];
    size_t n;
    while ((n = std::fread(조각, 1, sizeof 조각, 파일_)) > 0) 결과.append(조각, n);
    std::fseek(파일_, 0, SEEK_END);
    return 결과;
  }

 private:
  std::FILE* 파일_;
  std::FILE* 이전_;
};

// A session around a host record, with the fake relay, clock, waits and
// screen; injection goes to a recorder.
class V3HostTest : public testing::Test {
 protected:
  void SetUp() override {
    이전보내개_ = 입력보내개바꾸기(std::make_unique<기록보내개>(주입됨));
    만들기(false);
  }
  void TearDown() override {
    if (s) s->닫기();
    s.reset();
    h.reset();
    입력보내개바꾸기(std::move(이전보내개_));
  }

  void 만들기(bool LAN있음) {
    if (s) s->닫기();
    s.reset();
    설정 cfg;
    cfg.LedgerDir = (폴더.경로() / "장부").string();
    h = std::make_unique<호스트>(cfg, 릴레이만들기("http://127.0.0.1:9", 코드생성()));
    h->기록경로 = (폴더.경로() / "접속기록.psv").string();
    auto 중계 = std::make_unique<가짜중계>();
    릴레이 = 중계.get();
    v3선택 선택;
    선택.now = [this] { return 시계.지금(); };
    선택.대기 = [this](const 문맥& ctx, v3시계::duration d) {
      {
        std::lock_guard 잠금(대기mu);
        if (대기한도 >= 0 && static_cast<int>(대기들.size()) >= 대기한도) return false;
        대기들.push_back(d);
      }
      if (!즉시대기) return ctx.기다리기(d);
      시계.가기(d);
      return !ctx.끝났나();
    };
    선택.화면 = [this](RGBA그림& 그림) {
      std::lock_guard 잠금(화면mu);
      캡처결과 결과;
      결과.같음 = 그림.영역 == 화면.영역 && 그림.보폭 == 화면.보폭 && 그림.화소 == 화면.화소;
      if (!결과.같음) 그림 = 화면;
      return 결과;
    };
    선택.커서 = [this] {
      std::lock_guard 잠금(화면mu);
      return 커서;
    };
    선택.중계 = std::move(중계);
    선택.LAN없이 = !LAN있음;
    선택.보낸상태기록함 = true;
    s = 새v3호스트(*h, true, std::move(선택));
    뷰어 = std::make_unique<시험뷰어>(h->rl->암호키(), h->rl->방id());
  }

  // A viewer that said hello and locked with the right echo.
  void 잠근뷰어(시험뷰어& v) {
    s->수신("릴레이", v.안녕(), -1);
    s->수신("릴레이", v.확인(0, 광고받기(v).호스트챌린지), -1);
  }
  // The newest advertisement the host posted, as v opens it.
  광고 광고받기(시험뷰어& v) {
    s->블롭비우기();
    광고 결과;
    for (const auto& 블롭 : 릴레이->블롭들()) {
      const 바이트열 평문 = v.열기(블롭.봉투);
      if (평문.size() > 1 && 평문[1] == v3광고종류) 결과 = 광고해석(평문).first;
    }
    return 결과;
  }
  // Sync messages the host posted to "down" that v opens, in order.
  std::vector<동기> 동기들(시험뷰어& v) {
    s->블롭비우기();
    std::vector<동기> 결과;
    for (const auto& 블롭 : 릴레이->블롭들()) {
      const 바이트열 평문 = v.열기(블롭.봉투);
      if (평문.size() > 1 && 평문[1] == v3동기종류) 결과.push_back(동기해석(평문).first);
    }
    return 결과;
  }
  std::string 파일글(const std::filesystem::path& 경로) {
    std::ifstream 입력(경로);
    std::stringstream 글;
    글 << 입력.rdbuf();
    return 글.str();
  }
  std::string 장부글() { return 파일글(s->장부경로()); }
  std::string 접속기록글() { return 파일글(h->기록경로); }
  // Waits (10 s at most) until 조건 holds; false when it never did.
  template <class 함수>
  static bool 될때까지(함수 조건) {
    for (int i = 0; i < 1000; ++i) {
      if (조건()) return true;
      std::this_thread::sleep_for(10ms);
    }
    return 조건();
  }
  std::vector<v3시계::duration> 대기목록() {
    std::lock_guard 잠금(대기mu);
    return 대기들;
  }
  void 화면바꾸기(RGBA그림 새화면) {
    std::lock_guard 잠금(화면mu);
    화면 = std::move(새화면);
  }

  임시폴더 폴더;
  가짜시계 시계;
  std::mutex 대기mu;
  std::vector<v3시계::duration> 대기들;  // guarded by 대기mu
  // Waits return at once and move the clock; otherwise they take real time
  // (the direct-attempt task then sleeps through a short test).
  std::atomic<bool> 즉시대기{false};
  int 대기한도 = -1;  // guarded by 대기mu: waits after this many end as cancelled
  std::mutex 화면mu;
  RGBA그림 화면 = RGBA그림::새그림(100, 60);
  커서정보 커서;
  std::shared_ptr<std::vector<입력기록>> 주입됨 = std::make_shared<std::vector<입력기록>>();
  std::unique_ptr<호스트> h;
  가짜중계* 릴레이 = nullptr;
  std::unique_ptr<v3호스트> s;
  std::unique_ptr<시험뷰어> 뷰어;

 private:
  std::unique_ptr<입력보내개> 이전보내개_;
};

}  // namespace kelvra::시험

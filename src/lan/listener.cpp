/*
 * Implements the listening side of the direct path: a bounded queue of authenticated connections,
 * a table-free check of the handshake line, and the server that gates and verifies each accepted
 * TCP connection. 수락루프 runs on its own thread and starts one thread per connection running 처리,
 * reaping finished threads on each later accept. 처리 screens the source, counts the connection as
 * unauthenticated, reads and checks one line under a deadline, marks the token used, answers and
 * pushes the connection into 수락_. mu_ is held only around table and counter updates; log lines
 * gathered under it go out after release. The destructor closes the listener, joins the accept
 * thread, closes handshakes in flight, then joins every handler thread.
 */
#include "lan/listener.h"

#include <cctype>

#include "common/text.h"
#include "lan/endpoints.h"
#include "platform/crypto.h"
#include "v3/v3chain.h"

namespace kelvra {

bool 수락큐::넣기(수락된연결 항목) {
  {
    std::lock_guard 잠금(mu_);
    // A full queue refuses instead of waiting; 처리 then closes the direct connection itself.
    if (항목_.size() >= 용량_) return false;
    항목_.push_back(std::move(항목));
  }
  // The notify comes after the lock is released, so a woken 꺼내기 does not at once block on mu_
  // again.
  신호_.notify_one();
  return true;
}

std::optional<수락된연결> 수락큐::바로꺼내기() {
  std::lock_guard 잠금(mu_);
  if (항목_.empty()) return std::nullopt;
  auto 항목 = std::move(항목_.front());
  항목_.pop_front();
  return 항목;
}

size_t 수락큐::크기() {
  std::lock_guard 잠금(mu_);
  return 항목_.size();
}

std::optional<수락된연결> 수락큐::꺼내기(const 문맥& 맥) {
  std::unique_lock 잠금(mu_);
  const auto 있음 = [&] { return !항목_.empty(); };
  // Short steps notice the context's end (cancellation or deadline).
  while (!신호_.wait_for(잠금, std::chrono::milliseconds(100), 있음)) {
    if (맥.끝났나()) return std::nullopt;
  }
  auto 항목 = std::move(항목_.front());
  항목_.pop_front();
  return 항목;
}

namespace {

bool 십육진인가(std::string_view 문) {
  for (const char c : 문) {
    if (!std::isxdigit(static_cast<unsigned char>(c))) return false;
  }
  return true;
}

std::string 소문자로(std::string_view 문) {
  std::string 결과(문);
  for (char& c : 결과) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  return 결과;
}

}  // namespace

std::pair<std::string, std::string> 악수줄검사(std::string_view 줄, const 방키& 키,
                                               std::string_view 방) {
  // An extra field, another first word or a doubled blank all end here as "형식".
  const auto 칸 = 공백으로나누기(끝CR제거(줄));
  if (칸.size() != 4 || 칸[0] != "XRV3") return {"", "형식"};
  // The room is compared before any length, so a wrong room is reported even when the proof is
  // malformed.
  if (칸[1] != 방) return {"", "방 불일치"};
  const std::string_view 토큰 = 칸[2], 증명 = 칸[3];
  if (토큰.size() != 32 || 증명.size() != 64) return {"", "길이"};
  // Only the token must be hex and its case is kept, so an uppercase token passes here but misses
  // the lowercase entry in 토큰_.
  if (!십육진인가(토큰)) return {"", "토큰 형식"};
  const std::string 기대 = 악수증명(키, 방, 토큰);
  // The proof is lowercased first, so an uppercase proof matches; 상수시간같음 takes time that depends
  // only on the length.
  if (!상수시간같음(바이트로(기대), 바이트로(소문자로(증명)))) {
    return {"", "HMAC 불일치"};
  }
  return {std::string(토큰), ""};
}

LAN서버::LAN서버(std::unique_ptr<TCP리스너> ln, const 방키& 키, std::string 방, bool 루프백허용,
                 로그함수 로그, 선택 선)
    : ln_(std::move(ln)),
      키_(키),
      방_(std::move(방)),
      루프백허용_(루프백허용),
      now_(선.now ? std::move(선.now) : 시계함수([] { return std::chrono::steady_clock::now(); })),
      로그_(로그 ? std::move(로그) : 로그함수([](const std::string&) {})),
      출발지_(std::move(선.출발지)) {}

std::pair<std::unique_ptr<LAN서버>, 오류> LAN열기(const 방키& 키, std::string 방, bool 루프백허용,
                                                  LAN서버::로그함수 로그, LAN서버::선택 선) {
  auto [ln, 오] = TCP리스너::듣기();
  if (오) return {nullptr, 오};
  std::unique_ptr<LAN서버> 서버(
      new LAN서버(std::move(ln), 키, std::move(방), 루프백허용, std::move(로그), std::move(선)));
  // The thread holds a raw pointer; the destructor joins it before the object goes away.
  서버->수락스레드_ = std::thread([s = 서버.get()] { s->수락루프(); });
  return {std::move(서버), 오류()};
}

LAN서버::~LAN서버() {
  // 수락루프 ends only when 수락 reports an error, so the listener is closed before the join.
  닫기();
  if (수락스레드_.joinable()) 수락스레드_.join();
  {
    // Handshakes still running would otherwise wait out their deadlines.
    std::lock_guard 잠금(mu_);
    for (auto& c : 처리중_) c->닫기();
  }
  // With the accept thread joined, nothing else touches 처리작업들_; finished and running handlers
  // alike are joined here.
  for (auto& 작업 : 처리작업들_) 작업.스레드.join();
}

void LAN서버::닫기() {
  {
    std::lock_guard 잠금(mu_);
    닫힘_ = true;
  }
  ln_->닫기();
}

void LAN서버::토큰등록(const std::string& 토큰, std::any 라벨) {
  std::lock_guard 잠금(mu_);
  const 시각 지금 = now_();
  // Used and expired entries are purged on every registration; registering an existing token again
  // resets its expiry and its used flag.
  std::erase_if(토큰_, [&](const auto& 쌍) { return 쌍.second.사용 || 지금 > 쌍.second.만료; });
  토큰_[토큰] = 토큰정보{지금 + 토큰수명, false, std::move(라벨)};
}

int LAN서버::미인증수() const {
  std::lock_guard 잠금(mu_);
  return 미인증_;
}

void LAN서버::토큰전부지움() {
  std::lock_guard 잠금(mu_);
  토큰_.clear();
}

std::pair<std::string, std::string> LAN서버::줄검증(std::string_view 줄) {
  auto [토큰, 이유] = 악수줄검사(줄, 키_, 방_);
  if (!이유.empty()) return {"", 이유};
  std::lock_guard 잠금(mu_);
  const auto 찾음 = 토큰_.find(토큰);
  if (찾음 == 토큰_.end()) return {"", "모르는 토큰"};
  // Expiry is tested before use, so a used token that has also expired reports "토큰 만료"; 120 s
  // after registration it is still valid because the test is a strict greater-than.
  if (now_() > 찾음->second.만료) return {"", "토큰 만료"};
  if (찾음->second.사용) return {"", "토큰 재사용"};
  // Nothing is marked used here; 처리 does that under a second lock.
  return {토큰, ""};
}

void LAN서버::실패기록(const std::string& 주소, const std::string& 이유,
                       std::vector<std::string>& 쌓인로그) {
  auto& 상태 = 차단_[주소];
  const 시각 지금 = now_();
  // Once a block has run out, the whole state is reset, so counting starts again at 1.
  if (상태.해제 != 시각{} && 지금 > 상태.해제) 상태 = 차단상태{};
  ++상태.실패;
  쌓인로그.push_back(
      형식("악수 실패 %d/%d ip=%s 이유=%s", 상태.실패, 차단실패수, 주소.c_str(), 이유.c_str()));
  // The third failure sets the release time 60 s ahead and zeroes the count, so the first failure
  // after the block logs "1/3".
  if (상태.실패 >= 차단실패수) {
    상태.해제 = 지금 + 차단기간;
    상태.실패 = 0;
    쌓인로그.push_back(형식("차단 ip=%s %d초", 주소.c_str(), static_cast<int>(차단기간.count())));
  }
}

bool LAN서버::차단중(const std::string& 주소) const {
  const auto 찾음 = 차단_.find(주소);
  return 찾음 != 차단_.end() && now_() < 찾음->second.해제;
}

void LAN서버::수락루프() {
  for (;;) {
    auto [c, 오] = ln_->수락();
    if (오) return;
    // Finished handlers are joined on each accept, so the vector holds running handlers plus those
    // that ended since the last accept.
    std::erase_if(처리작업들_, [](처리작업& 작업) {
      if (!작업.끝남->load()) return false;
      작업.스레드.join();
      return true;
    });
    auto 끝남 = std::make_shared<std::atomic<bool>>(false);
    std::thread 스레드([this, c = std::move(c), 끝남]() mutable {
      처리(std::move(c));
      끝남->store(true);
    });
    처리작업들_.push_back({std::move(스레드), std::move(끝남)});
  }
}

void LAN서버::처리(TCP연결포인터 c) {
  // 주소 is the key of 차단_ and the ip in every log line of this connection.
  const auto 출발 = 출발지_ ? 출발지_(*c) : c->원격().IP;
  const std::string 주소 = 소켓주소{출발, 0}.IP문();
  // Public sources are refused before counting or block checks, so they never add to a failure
  // count.
  if (!사설출발지인가(출발) && !(루프백허용_ && 루프백인가(출발))) {
    로그_("공인 출발지 거부 ip=" + 주소);
    c->닫기();
    return;
  }
  std::vector<std::string> 쌓인로그;
  const auto 로그내기 = [&] {
    for (const auto& 줄 : 쌓인로그) 로그_(줄);
    쌓인로그.clear();
  };
  {
    std::lock_guard 잠금(mu_);
    if (닫힘_) {
      c->닫기();
      return;
    }
    // A blocked source is neither counted nor charged a failure; it only produces one log line.
    if (차단중(주소)) {
      쌓인로그.push_back("차단 중인 ip 끊음 ip=" + 주소);
    } else if (미인증_ >= 미인증상한) {
      쌓인로그.push_back("미인증 동시 상한 초과 — 끊음");
    } else {
      ++미인증_;
      // Listing the connection in 처리중_ lets the destructor close it if the server goes first.
      처리중_.push_back(c);
    }
  }
  if (!쌓인로그.empty()) {
    로그내기();
    c->닫기();
    return;
  }
  // From here on this connection counts as unauthenticated until it leaves.
  const auto 떠남 = [&](bool 닫음) {
    {
      std::lock_guard 잠금(mu_);
      --미인증_;
      std::erase(처리중_, c);
    }
    로그내기();
    if (닫음) c->닫기();
  };
  const auto 실패 = [&](const std::string& 이유) {
    {
      std::lock_guard 잠금(mu_);
      실패기록(주소, 이유, 쌓인로그);
    }
    떠남(true);
  };

  // A silent connection fails with a read time-out after 2 s and counts as a failure of its
  // source.
  c->읽기기한(소켓시계::now() + 첫줄기한);
  // This same reader is later handed to 새직결연결 rather than a new one.
  auto 읽개 = std::make_unique<버퍼읽개>(c);
  auto [줄, 읽기오] = 첫줄읽기(*읽개);
  if (읽기오) return 실패("첫 줄 " + 읽기오.문());
  auto [토큰, 이유] = 줄검증(줄);
  if (!이유.empty()) return 실패(이유);

  std::any 라벨;
  {
    std::lock_guard 잠금(mu_);
    // The token is looked up again because 토큰전부지움 may have run since 줄검증; marking it used makes
    // any later line with it fail as "토큰 재사용", and erasing 차단_ wipes this source's failure count.
    const auto 찾음 = 토큰_.find(토큰);
    if (찾음 != 토큰_.end()) {
      찾음->second.사용 = true;
      라벨 = 찾음->second.라벨;
      차단_.erase(주소);
    } else {
      토큰.clear();  // cleared by 토큰전부지움 since the check
    }
  }
  // A token cleared in between closes the connection without recording a failure.
  if (토큰.empty()) return 떠남(true);

  c->쓰기기한(소켓시계::now() + 응답쓰기기한);
  // A failed write of the answer closes the connection.
  if (c->쓰기(바이트로("OK3 " + 악수응답(키_, 방_, 토큰) + "\n"))) return 떠남(true);
  c->기한해제();
  떠남(false);
  auto 직결 = 새직결연결(c, std::move(읽개));
  // When the queue is full the authenticated connection is closed.
  if (!수락_.넣기({직결, 토큰, std::move(라벨), c->원격().문()})) 직결->닫기();
}

}  // namespace kelvra

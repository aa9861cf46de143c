/*
 * Runs a real loopback listener from LAN열기 with a fake clock injected through 선택::now and, in some
 * tests, a fake source address through 선택::출발지. Log lines arrive on server threads, so they are
 * collected under a mutex with a condition variable that the tests wait on. Tests either dial with
 * 직결다이얼 or send a raw line with 줄보내기 and read the reply; an empty reply means the server closed
 * without writing. Together they cover the accepted path, every refusal reason, token lifetime and
 * reuse, source filtering, blocking, the cap on unauthenticated connections and a full queue.
 */
#include "lan/listener.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <cctype>
#include <condition_variable>
#include <thread>

#include "common/text.h"
#include "v3/v3chain.h"

namespace kelvra {
namespace {

using namespace std::chrono_literals;

// A clock that moves only when told.
class 가짜시계 {
 public:
  // Server threads read the clock while the test advances it, so the elapsed nanoseconds are
  // atomic.
  LAN서버::시각 지금() const { return 시작_ + std::chrono::nanoseconds(지남_.load()); }
  void 가기(std::chrono::nanoseconds d) { 지남_ += d.count(); }

 private:
  const LAN서버::시각 시작_ = std::chrono::steady_clock::now();
  std::atomic<int64_t> 지남_{0};
};

// A listener on loopback with a fake clock and its log lines collected.
class LanListener : public testing::Test {
 protected:
  using 출발지함수 = std::function<IPv4주소(const TCP연결&)>;

  void 열기(bool 루프백허용, 출발지함수 출발지 = {}) {
    // Destroying the previous server first joins its threads, so none of its log lines land after
    // the clear.
    서버.reset();
    {
      std::lock_guard 잠금(mu_);
      로그_.clear();
    }
    LAN서버::선택 선;
    // Only token and block times follow this clock; socket deadlines still run on real time.
    선.now = [this] { return 시계.지금(); };
    선.출발지 = std::move(출발지);
    auto [s, 오] = LAN열기(
        키, 방, 루프백허용,
        [this](const std::string& 줄) {
          std::lock_guard 잠금(mu_);
          로그_.push_back(줄);
          신호_.notify_all();
        },
        std::move(선));
    ASSERT_FALSE(오) << 오.문();
    서버 = std::move(s);
  }

  std::string 주소() const { return "127.0.0.1:" + std::to_string(서버->포트()); }

  std::vector<std::string> 로그들() {
    std::lock_guard 잠금(mu_);
    return 로그_;
  }
  bool 로그기다리기(const std::string& 줄) {
    std::unique_lock 잠금(mu_);
    // Waits up to 5 s for an exact line and, on failure, reports every line collected.
    const bool 있음 = 신호_.wait_for(
        잠금, 5s, [&] { return std::find(로그_.begin(), 로그_.end(), 줄) != 로그_.end(); });
    if (!있음) {
      std::string 모두;
      for (const auto& l : 로그_) 모두 += "\n  " + l;
      ADD_FAILURE() << "no log line \"" << 줄 << "\" among:" << 모두;
    }
    return 있음;
  }
  bool 미인증기다리기(int n) {
    // Polls up to 500 times at 10 ms, about 5 s.
    for (int k = 0; k < 500; ++k) {
      if (서버->미인증수() == n) return true;
      std::this_thread::sleep_for(10ms);
    }
    return false;
  }

  // Everything the other side sends until it closes, or up to its first line feed.
  static std::string 끝까지읽기(TCP연결& c) {
    c.읽기기한(소켓시계::now() + 5s);
    std::string 받음;
    uint8_t 바이트;
    // Reads one byte at a time until an error (close or deadline) or a line feed.
    while (!c.읽기(std::span(&바이트, 1)).second) {
      받음 += static_cast<char>(바이트);
      if (바이트 == '\n') break;
    }
    return 받음;
  }
  // Sends one handshake line on a new connection and returns the answer ("" when refused).
  std::string 줄보내기(const std::string& 줄) {
    auto [c, 오] = 다이얼(주소(), 2s);
    EXPECT_FALSE(오) << 오.문();
    // "?" differs from the refusal result "", so a failed dial never passes as a refusal.
    if (오) return "?";
    EXPECT_FALSE(c->쓰기(바이트로(줄 + "\n")));
    return 끝까지읽기(*c);
  }

  방키 키 = kelvra::키("QRSTU23456");
  std::string 방 = kelvra::방("QRSTU23456");
  // 32 lowercase hex characters, the form 악수줄검사 accepts and 토큰_ stores.
  std::string 토큰 = "0123456789abcdef0123456789abcdef";
  가짜시계 시계;
  std::unique_ptr<LAN서버> 서버;

 private:
  std::mutex mu_;
  std::condition_variable 신호_;
  std::vector<std::string> 로그_;  // guarded by mu_
};

std::string 대문자로(std::string 문) {
  for (char& c : 문) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
  return 문;
}

TEST_F(LanListener, CorrectDialIsQueuedAndFramesFlowBothWays) {
  열기(true);
  서버->토큰등록(토큰, std::string("피어1"));
  auto [연결, 오] = 직결다이얼(주소(), 키, 방, 토큰, 2s);
  ASSERT_FALSE(오) << 오.문();
  const 바이트열 봉투(30, 0x42);
  ASSERT_FALSE(연결->쓰기(9, 봉투));

  // A 5 s context keeps a failed handshake from hanging the test.
  auto 받음 = 서버->수락().꺼내기(문맥::새문맥().시간제한자식(5s));
  ASSERT_TRUE(받음);
  EXPECT_EQ(받음->토큰, 토큰);
  EXPECT_EQ(std::any_cast<std::string>(받음->라벨), "피어1");
  EXPECT_EQ(받음->원격.rfind("127.0.0.1:", 0), 0u) << 받음->원격;
  auto [종류, 내용, 읽기오] = 받음->연결->읽기();
  ASSERT_FALSE(읽기오) << 읽기오.문();
  EXPECT_EQ(종류, 9);
  EXPECT_EQ(내용, 봉투);
  ASSERT_FALSE(받음->연결->쓰기(하트비트종류, 바이트로("y")));
  EXPECT_EQ(std::get<0>(연결->읽기()), 하트비트종류);
  // A successful handshake logs nothing.
  EXPECT_TRUE(로그들().empty());

  서버->닫기();
  // After 닫기 the listener accepts nothing, so a new dial fails.
  EXPECT_TRUE(직결다이얼(주소(), 키, 방, 토큰, 1s).second);
}

TEST_F(LanListener, UppercaseProofIsAccepted) {
  열기(true);
  서버->토큰등록(토큰);
  EXPECT_EQ(줄보내기("XRV3 " + 방 + " " + 토큰 + " " + 대문자로(악수증명(키, 방, 토큰))),
            "OK3 " + 악수응답(키, 방, 토큰) + "\n");
}

TEST_F(LanListener, EveryRefusalReason) {
  const std::string 증명 = 악수증명(키, 방, 토큰);
  const std::string 대문자토큰 = 대문자로(토큰);
  // 'z' is not hex; its proof is computed correctly so that only the hex check refuses it.
  const std::string 쓰레기토큰(32, 'z');
  struct 사례 {
    const char* 이름;
    std::string 줄;
    std::string 이유;
    std::function<void(LAN서버&, 가짜시계&)> 준비;
  };
  const auto 등록 = [&](LAN서버& s, 가짜시계&) { s.토큰등록(토큰); };
  const std::vector<사례> 사례들 = {
      {"five fields", "XRV3 " + 방 + " " + 토큰 + " " + 증명 + " x", "형식", 등록},
      {"wrong word", "XRV4 " + 방 + " " + 토큰 + " " + 증명, "형식", 등록},
      {"double blank", "XRV3  " + 방 + " " + 토큰 + " " + 증명, "형식", 등록},
      {"room before proof", "XRV3 other " + 토큰 + " " + std::string(64, '0'), "방 불일치", 등록},
      {"short token", "XRV3 " + 방 + " " + 토큰.substr(1) + " " + 증명, "길이", 등록},
      {"long proof", "XRV3 " + 방 + " " + 토큰 + " " + 증명 + "0", "길이", 등록},
      {"token not hex", "XRV3 " + 방 + " " + 쓰레기토큰 + " " + 악수증명(키, 방, 쓰레기토큰),
       "토큰 형식", 등록},
      {"bad proof", "XRV3 " + 방 + " " + 토큰 + " " + std::string(64, '0'), "HMAC 불일치", 등록},
      {"answer as proof", "XRV3 " + 방 + " " + 토큰 + " " + 악수응답(키, 방, 토큰), "HMAC 불일치",
       등록},
      {"never handed out", "XRV3 " + 방 + " " + 토큰 + " " + 증명, "모르는 토큰", nullptr},
      {"uppercase token", "XRV3 " + 방 + " " + 대문자토큰 + " " + 악수증명(키, 방, 대문자토큰),
       "모르는 토큰", 등록},
      {"all cleared", "XRV3 " + 방 + " " + 토큰 + " " + 증명, "모르는 토큰",
       [&](LAN서버& s, 가짜시계&) {
         s.토큰등록(토큰);
         // Clearing after registering leaves the token unknown.
         s.토큰전부지움();
       }},
      {"expired after 121 s", "XRV3 " + 방 + " " + 토큰 + " " + 증명, "토큰 만료",
       [&](LAN서버& s, 가짜시계& 시계) {
         s.토큰등록(토큰);
         // 121 s passes the 120 s lifetime; the next test shows 120 s still passes.
         시계.가기(121s);
       }},
      {"over-long line", std::string(201, 'X'), std::string("첫 줄 ") + 첫줄초과문, 등록},
  };
  for (const auto& c : 사례들) {
    SCOPED_TRACE(c.이름);
    // A fresh server per case keeps every failure at "1/3".
    열기(true);
    if (c.준비) c.준비(*서버, 시계);
    // Every refusal closes without writing.
    EXPECT_EQ(줄보내기(c.줄), "") << "a refusal writes nothing";
    EXPECT_TRUE(로그기다리기("악수 실패 1/3 ip=127.0.0.1 이유=" + c.이유));
  }
}

TEST_F(LanListener, TokenWorksOnceWithinItsLifetime) {
  열기(true);
  서버->토큰등록(토큰);
  // At exactly 120 s the token still works because expiry needs the clock strictly past it.
  시계.가기(120s);  // not yet after its expiry
  const std::string 줄 = "XRV3 " + 방 + " " + 토큰 + " " + 악수증명(키, 방, 토큰);
  EXPECT_EQ(줄보내기(줄).substr(0, 4), "OK3 ");
  EXPECT_EQ(줄보내기(줄), "");
  EXPECT_TRUE(로그기다리기("악수 실패 1/3 ip=127.0.0.1 이유=토큰 재사용"));
  // The next registration purges the used token: now it is unknown.
  서버->토큰등록(std::string(32, 'e'));
  EXPECT_EQ(줄보내기(줄), "");
  EXPECT_TRUE(로그기다리기("악수 실패 2/3 ip=127.0.0.1 이유=모르는 토큰"));
}

TEST_F(LanListener, SourcesThatAreNotPrivateAreRefused) {
  열기(true, [](const TCP연결&) { return IPv4주소{8, 8, 8, 8}; });
  서버->토큰등록(토큰);
  EXPECT_EQ(줄보내기("XRV3 " + 방 + " " + 토큰 + " " + 악수증명(키, 방, 토큰)), "");
  EXPECT_TRUE(로그기다리기("공인 출발지 거부 ip=8.8.8.8"));

  // A real loopback source without loopback allowed.
  열기(false);
  서버->토큰등록(토큰);
  EXPECT_EQ(줄보내기("XRV3 " + 방 + " " + 토큰 + " " + 악수증명(키, 방, 토큰)), "");
  EXPECT_TRUE(로그기다리기("공인 출발지 거부 ip=127.0.0.1"));
}

TEST_F(LanListener, ThreeFailuresBlockTheSourceForSixtySeconds) {
  열기(true, [](const TCP연결&) { return IPv4주소{10, 0, 0, 5}; });
  const std::string 나쁜줄 = "XRV3 " + 방 + " " + 토큰 + " " + std::string(64, '0');
  const std::string 좋은줄 = "XRV3 " + 방 + " " + 토큰 + " " + 악수증명(키, 방, 토큰);
  서버->토큰등록(토큰);
  // Two failures, then a success wipes the count.
  줄보내기(나쁜줄);
  줄보내기(나쁜줄);
  // The success erases the failure count, so the next three failures log 1, 2 and 3.
  EXPECT_EQ(줄보내기(좋은줄).substr(0, 4), "OK3 ");
  for (int k = 1; k <= 3; ++k) {
    줄보내기(나쁜줄);
    EXPECT_TRUE(로그기다리기(형식("악수 실패 %d/3 ip=10.0.0.5 이유=HMAC 불일치", k)));
  }
  EXPECT_TRUE(로그기다리기("차단 ip=10.0.0.5 60초"));
  const size_t 차단후 = 로그들().size();
  시계.가기(59s);
  // The token was used by the successful dial, so it is registered again.
  서버->토큰등록(토큰);
  EXPECT_EQ(줄보내기(좋은줄), "") << "even a correct line is refused while blocked";
  EXPECT_TRUE(로그기다리기("차단 중인 ip 끊음 ip=10.0.0.5"));
  // A blocked connection adds exactly one log line and no failure.
  EXPECT_EQ(로그들().size(), 차단후 + 1) << "the blocked connection counts nothing";

  // 59 s plus 2 s passes the 60 s block, so the state resets and the next failure is "1/3".
  시계.가기(2s);
  서버->토큰등록(토큰);
  줄보내기(나쁜줄);
  EXPECT_EQ(로그들().back(), "악수 실패 1/3 ip=10.0.0.5 이유=HMAC 불일치");
}

TEST_F(LanListener, FifthSilentConnectionIsClosedUntilOneTimesOut) {
  // Each connection gets its own private source so that the time-outs do not block.
  열기(true, [](const TCP연결& c) {
    // The source is built from the client's port, one byte each, so every silent connection has
    // its own address and their time-outs never reach a block.
    return IPv4주소{10, 1, static_cast<uint8_t>(c.원격().포트 >> 8),
                    static_cast<uint8_t>(c.원격().포트)};
  });
  std::vector<TCP연결포인터> 조용한;
  for (int k = 0; k < 4; ++k) 조용한.push_back(다이얼(주소(), 2s).first);
  // Four silent connections fill the cap of four.
  ASSERT_TRUE(미인증기다리기(4));
  const auto 다섯째 = 다이얼(주소(), 2s).first;
  EXPECT_TRUE(로그기다리기("미인증 동시 상한 초과 — 끊음"));
  EXPECT_TRUE(끝까지읽기(*다섯째).empty());

  // After the 2 s deadline the silent ones are dropped and room is free again.
  ASSERT_TRUE(미인증기다리기(0));
  // The client's local port is the server's remote port, so the expected address matches the one
  // 출발지 computed.
  EXPECT_TRUE(
      로그기다리기(형식("악수 실패 1/3 ip=10.1.%d.%d 이유=첫 줄 %s", 조용한[0]->로컬().포트 >> 8,
                        조용한[0]->로컬().포트 & 255, 시간초과문)));
  for (auto& c : 조용한) EXPECT_TRUE(끝까지읽기(*c).empty());
  서버->토큰등록(토큰);
  // With the count back at 0 a real dial passes again.
  EXPECT_FALSE(직결다이얼(주소(), 키, 방, 토큰, 2s).second);
}

TEST_F(LanListener, FullQueueClosesTheNewConnection) {
  열기(true);
  std::vector<직결포인터> 다이얼들;
  const auto 다이얼하기 = [&](size_t k) {
    // "%032zx" gives 32 hex digits per k, a distinct valid token for each dial.
    const std::string t = 형식("%032zx", k);
    서버->토큰등록(t);
    auto [연결, 오] = 직결다이얼(주소(), 키, 방, t, 2s);
    EXPECT_FALSE(오) << 오.문();
    return 연결;
  };
  for (size_t k = 0; k < 수락큐용량; ++k) 다이얼들.push_back(다이얼하기(k));
  // Handlers push asynchronously, so this polls until all eight are queued.
  for (int k = 0; k < 500 && 서버->수락().크기() < 수락큐용량; ++k) {
    std::this_thread::sleep_for(10ms);
  }
  ASSERT_EQ(서버->수락().크기(), 수락큐용량);

  // The ninth is answered, then closed: nobody took the first eight.
  const auto 아홉째 = 다이얼하기(수락큐용량);
  ASSERT_TRUE(아홉째);
  아홉째->읽기기한(소켓시계::now() + 5s);
  // The ninth gets "OK3", so its dial succeeds, and is then closed because the queue is full.
  EXPECT_EQ(std::get<2>(아홉째->읽기()).문(), 연결끝문);
  for (auto& d : 다이얼들) {
    d->읽기기한(소켓시계::now() + 20ms);
    // A 20 ms time-out rather than an end shows the queued connections are still open.
    EXPECT_EQ(std::get<2>(d->읽기()).문(), 시간초과문) << "the queued ones stay open";
  }
  EXPECT_EQ(서버->수락().크기(), 수락큐용량);
}

}  // namespace
}  // namespace kelvra

/*
 * Exercises frame limits, first-line reading and handshake lines, then real loopback sockets. 대본서버
 * plays the listening side with a fixed reply so the dialler's checks can be tested. 연결쌍 joins two
 * sockets as connections to test heartbeat bytes, times, closing, concurrent writers and read
 * deadlines.
 */
#include "lan/direct.h"

#include <gtest/gtest.h>

#include <future>
#include <thread>

#include "v3/v3chain.h"

namespace kelvra {
namespace {

using namespace std::chrono_literals;

// A big-endian header, the same layout 틀만들기 writes.
바이트열 틀머리(uint32_t L, uint8_t 종류) {
  return {static_cast<uint8_t>(L >> 24), static_cast<uint8_t>(L >> 16),
          static_cast<uint8_t>(L >> 8), static_cast<uint8_t>(L), 종류};
}

TEST(FrameRules, HeaderAndHeartbeatTable) {
  struct 사례 {
    uint8_t 종류;
    uint32_t L;
    uint8_t 채움;
    bool 읽힘;
  };
  // The cases sit on the boundaries: L 27 and 28, 8388608 and 8388609, kinds 6 and 13 just outside
  // 7..11, and heartbeats needing L of 1 and the byte 'y'.
  const 사례 사례들[] = {
      {7, 27, 0, false},   {7, 28, 0, true},    {7, 8388608, 0, true}, {7, 8388609, 0, false},
      {11, 28, 0, true},   {6, 28, 0, false},   {13, 28, 0, false},    {12, 1, 'y', true},
      {12, 2, 'y', false}, {12, 1, 'x', false}, {12, 0, 0, false},     {7, 0xFFFFFFFF, 0, false},
  };
  for (const auto& c : 사례들) {
    SCOPED_TRACE(testing::Message() << "kind " << int(c.종류) << " L " << c.L);
    바이트열 스트림 = 틀머리(c.L, c.종류);
    // Only sizes the reader may accept get a payload; the rest must fail on the header alone.
    if (c.L <= 봉투최대길이) 스트림.resize(스트림.size() + c.L, c.채움);
    auto 원천 = std::make_shared<메모리원천>(스트림, 1000);
    버퍼읽개 읽개(원천);
    auto [종류, 내용, 오] = 틀읽기(읽개);
    if (c.읽힘) {
      ASSERT_FALSE(오) << 오.문();
      EXPECT_EQ(종류, c.종류);
      EXPECT_EQ(내용.size(), c.L);
    } else {
      ASSERT_TRUE(오);
      EXPECT_EQ(오.문(), 틀오류문);
    }
  }
}

TEST(FrameRules, ShortStreamGivesReadError) {
  바이트열 스트림 = 틀머리(28, 9);
  // The header is valid but only 10 of its 28 payload bytes exist, so the result is a read error,
  // not a frame error.
  스트림.resize(5 + 10);
  버퍼읽개 읽개(std::make_shared<메모리원천>(스트림, 3));
  auto [종류, 내용, 오] = 틀읽기(읽개);
  ASSERT_TRUE(오);
  EXPECT_EQ(오.문(), 연결끝문);
}

TEST(FirstLine, LimitAndBytesBehind) {
  struct 사례 {
    std::string 입력;
    std::string 줄;  // expected line, or the expected error text after "!"
  };
  const std::string 가199(199, 'a'), 가200(200, 'a'), 가201(201, 'a');
  // 200 'a' then "\n" is the longest line accepted. 199 'a' with "\r\n" keeps the "\r". 200 'a'
  // with "\r\n" fails because "\r" is the 201st byte.
  const 사례 사례들[] = {
      {가200 + "\nREST", 가200},
      {가199 + "\r\nREST", 가199 + "\r"},  // the carriage return stays for the checks
      {가200 + "\r\n", std::string("!") + 첫줄초과문},
      {가201 + "\n", std::string("!") + 첫줄초과문},
      {"no end", std::string("!") + 연결끝문},
  };
  for (const auto& c : 사례들) {
    SCOPED_TRACE(c.입력.size());
    버퍼읽개 읽개(std::make_shared<메모리원천>(바이트열로(c.입력), 7));
    auto [줄, 오] = 첫줄읽기(읽개);
    if (c.줄.starts_with("!")) {
      EXPECT_EQ("!" + 오.문(), c.줄);
      continue;
    }
    ASSERT_FALSE(오) << 오.문();
    EXPECT_EQ(줄, c.줄);
    // "REST" must still be readable, which shows the line reader consumed nothing past the "\n".
    uint8_t 나머지[4];
    ASSERT_FALSE(읽개.정확히읽기(나머지));
    EXPECT_EQ(문자열로(나머지), "REST");
  }
}

TEST(HandshakeLines, RequestFormAndAnswerCheck) {
  EXPECT_EQ(악수줄("room", "tok", "pf"), "XRV3 room tok pf\n");
  const std::string 응답(64, 'a');
  const std::string 대문자(64, 'A');
  struct 사례 {
    std::string 줄;
    bool 맞음;
  };
  // A doubled blank or a trailing blank makes three fields. Trailing carriage returns are
  // stripped. Uppercase hex and a one-shorter answer fail the comparison.
  const 사례 사례들[] = {
      {"OK3 " + 응답, true},
      {"OK3 " + 응답 + "\r", true},
      {"OK3 " + 응답 + "\r\r", true},
      {"OK3 " + 대문자, false},
      {"OK3  " + 응답, false},
      {"OK3 " + 응답 + " ", false},
      {"OK2 " + 응답, false},
      {"OK3 " + 응답.substr(1), false},
      {"OK3", false},
      {"", false},
  };
  for (const auto& c : 사례들) {
    EXPECT_EQ(응답줄맞나(c.줄, 응답), c.맞음) << '"' << c.줄 << '"';
  }
}

// A loopback server that plays the listening side with a scripted answer.
class 대본서버 {
 public:
  explicit 대본서버(std::string 대답) : 대답_(std::move(대답)) {
    // Listening on port 0 and reading the port back lets the tests run in parallel without a fixed
    // port.
    auto [ln, 오] = TCP리스너::듣기(0, true);
    EXPECT_FALSE(오) << 오.문();
    ln_ = std::move(ln);
    스레드_ = std::thread([this] {
      auto [c, 오] = ln_->수락();
      if (오) return;
      c->기한(소켓시계::now() + 5s);
      버퍼읽개 읽개(c);
      받은줄_ = 첫줄읽기(읽개).first;
      // The scripted reply goes out as one write, so in the first dial test the frame travels in
      // the same bytes as the answer line.
      c->쓰기(바이트로(대답_));
      // Stay until the dialler is done so that no end of stream arrives early.
      uint8_t 바이트;
      // Blocks until the dialler closes its end or the 5 s deadline passes.
      c->읽기(std::span(&바이트, 1));
    });
  }
  // Closing the listener before joining lets a thread still waiting in 수락 return.
  ~대본서버() {
    ln_->닫기();
    if (스레드_.joinable()) 스레드_.join();
  }
  std::string 주소() const { return "127.0.0.1:" + std::to_string(ln_->포트()); }
  // Joining first guarantees the thread has finished writing 받은줄_ before it is read.
  std::string 받은줄() {
    if (스레드_.joinable()) 스레드_.join();
    return 받은줄_;
  }

 private:
  std::string 대답_;
  std::unique_ptr<TCP리스너> ln_;
  std::string 받은줄_;
  std::thread 스레드_;
};

class DirectDial : public testing::Test {
 protected:
  방키 키_ = 키("ABCDE23456");
  std::string 방_ = 방("ABCDE23456");
  std::string 토큰_ = "00112233445566778899aabbccddeeff";
  std::string 응답() const { return 악수응답(키_, 방_, 토큰_); }
};

TEST_F(DirectDial, AcceptsAnswerAndKeepsFrameBehindIt) {
  const 바이트열 봉투(40, 0x5A);
  const 바이트열 틀 = 틀만들기(9, 봉투);
  대본서버 서버("OK3 " + 응답() + "\r\n" + 문자열로(틀));
  // The dial succeeds only if the answer matches, and the following read must return the frame
  // that was already buffered behind the answer line.
  auto [연결, 오] = 직결다이얼(서버.주소(), 키_, 방_, 토큰_, 2s);
  ASSERT_FALSE(오) << 오.문();
  auto [종류, 내용, 읽기오] = 연결->읽기();
  ASSERT_FALSE(읽기오) << 읽기오.문();
  EXPECT_EQ(종류, 9);
  EXPECT_EQ(내용, 봉투);
  연결->닫기();
  // The server's line has no "\n", since 첫줄읽기 strips it.
  EXPECT_EQ(서버.받은줄(), "XRV3 " + 방_ + " " + 토큰_ + " " + 악수증명(키_, 방_, 토큰_));
}

TEST_F(DirectDial, RefusesWrongAnswers) {
  std::string 대문자 = 응답();
  for (char& c : 대문자) c = static_cast<char>(std::toupper(c));
  // Uppercase hex, a doubled blank, the proof sent in place of the answer, and a line with no OK3
  // all fail with the same error.
  for (const std::string& 대답 : {"OK3 " + 대문자 + "\n", "OK3  " + 응답() + "\n",
                                  "OK3 " + 악수증명(키_, 방_, 토큰_) + "\n", std::string("NO\n")}) {
    SCOPED_TRACE(대답);
    대본서버 서버(대답);
    auto [연결, 오] = 직결다이얼(서버.주소(), 키_, 방_, 토큰_, 2s);
    EXPECT_EQ(연결, nullptr);
    EXPECT_EQ(오.문(), OK3실패문);
  }
}

TEST_F(DirectDial, SilentListenerTimesOutAndClosedPortFails) {
  // An empty reply writes nothing and then blocks reading, so only the dial deadline can end the
  // wait.
  대본서버 서버("");  // reads the line, answers nothing
  const auto 시작 = 소켓시계::now();
  auto [연결, 오] = 직결다이얼(서버.주소(), 키_, 방_, 토큰_, 300ms);
  EXPECT_EQ(연결, nullptr);
  EXPECT_EQ(오.문(), 시간초과문);
  // The failure must not come before the full 300 ms have passed.
  EXPECT_GE(소켓시계::now() - 시작, 300ms);

  auto [ln, lo] = TCP리스너::듣기(0, true);
  const std::string 닫힌주소 = "127.0.0.1:" + std::to_string(ln->포트());
  // Dropping the listener frees the port, so dialling it must fail; which error comes back is left
  // open.
  ln.reset();
  auto [연결2, 오2] = 직결다이얼(닫힌주소, 키_, 방_, 토큰_, 1s);
  EXPECT_EQ(연결2, nullptr);
  EXPECT_TRUE(오2);
}

// Two ends of one loopback connection, each also wrapped as a 직결연결.
struct 연결쌍 {
  std::unique_ptr<TCP리스너> ln;
  TCP연결포인터 원가, 원나;
  직결포인터 가, 나;
  연결쌍() {
    ln = TCP리스너::듣기(0, true).first;
    // Dial and accept each wait for the other, so the accept runs on its own thread.
    auto 받기 = std::async(std::launch::async, [&] { return ln->수락().first; });
    원가 = 다이얼("127.0.0.1:" + std::to_string(ln->포트()), 2s).first;
    원나 = 받기.get();
    가 = 새직결연결(원가);
    나 = 새직결연결(원나);
  }
};

TEST(DirectConnection, HeartbeatBytesOnTheWireAndTimes) {
  연결쌍 쌍;
  const auto 보냄전 = 쌍.가->마지막송신시각();
  const auto 받음전 = 쌍.나->마지막수신시각();
  // The pause makes the later timestamps strictly greater than the ones taken before.
  std::this_thread::sleep_for(20ms);
  ASSERT_FALSE(쌍.가->쓰기(하트비트종류, 바이트로("y")));
  EXPECT_GT(쌍.가->마지막송신시각(), 보냄전);
  uint8_t 날것[6];
  // This reader on the raw socket takes the first frame before 나 reads anything, so 나 later sees
  // only the second heartbeat.
  버퍼읽개 읽개(쌍.원나);
  ASSERT_FALSE(읽개.정확히읽기(날것));
  // L of 1, kind 12, then the byte 'y'.
  EXPECT_EQ(바이트열(날것, 날것 + 6), (바이트열{0, 0, 0, 1, 0x0C, 0x79}));

  // A heartbeat read counts as a frame received.
  ASSERT_FALSE(쌍.가->쓰기(하트비트종류, 바이트로("y")));
  auto [종류, 내용, 오] = 쌍.나->읽기();
  ASSERT_FALSE(오) << 오.문();
  EXPECT_EQ(종류, 하트비트종류);
  EXPECT_GT(쌍.나->마지막수신시각(), 받음전);
}

TEST(DirectConnection, CloseWakesBlockedReader) {
  연결쌍 쌍;
  auto 읽기 = std::async(std::launch::async, [&] { return std::get<2>(쌍.가->읽기()); });
  // After 100 ms the read must still be blocked, with nothing to wake it yet.
  EXPECT_EQ(읽기.wait_for(100ms), std::future_status::timeout);
  쌍.가->닫기();
  ASSERT_EQ(읽기.wait_for(5s), std::future_status::ready);
  EXPECT_EQ(읽기.get().문(), 소켓닫힘문);
  // Writing after close fails.
  EXPECT_TRUE(쌍.가->쓰기(하트비트종류, 바이트로("y")));
  // The other side sees the end of the stream.
  EXPECT_EQ(std::get<2>(쌍.나->읽기()).문(), 연결끝문);
}

TEST(DirectConnection, ConcurrentWritersKeepFramesWhole) {
  연결쌍 쌍;
  constexpr int 작가수 = 4, 틀수 = 20;
  std::vector<std::thread> 작가들;
  for (int w = 0; w < 작가수; ++w) {
    작가들.emplace_back([&, w] {
      // Each writer has its own kind (7 + w) and its own size (100000 + w) filled with byte w. A
      // frame broken up by another writer would show a wrong size or a wrong byte count.
      const 바이트열 내용(100000 + w, static_cast<uint8_t>(w));
      for (int k = 0; k < 틀수; ++k) EXPECT_FALSE(쌍.가->쓰기(static_cast<uint8_t>(7 + w), 내용));
    });
  }
  // Four writers times 20 frames means 80 reads, in whatever order the writers win the lock.
  for (int k = 0; k < 작가수 * 틀수; ++k) {
    auto [종류, 내용, 오] = 쌍.나->읽기();
    ASSERT_FALSE(오) << 오.문();
    const int w = 종류 - 7;
    ASSERT_EQ(내용.size(), size_t(100000 + w));
    EXPECT_EQ(std::count(내용.begin(), 내용.end(), uint8_t(w)), 100000 + w);
  }
  for (auto& t : 작가들) t.join();
}

TEST(DirectConnection, ReadDeadlinePasses) {
  연결쌍 쌍;
  쌍.가->읽기기한(소켓시계::now() + 100ms);
  EXPECT_EQ(std::get<2>(쌍.가->읽기()).문(), 시간초과문);
  // A timed-out read leaves the connection usable: once the deadline is cleared, a heartbeat is
  // read normally.
  쌍.가->읽기기한(기한없음);
  ASSERT_FALSE(쌍.나->쓰기(하트비트종류, 바이트로("y")));
  EXPECT_FALSE(std::get<2>(쌍.가->읽기()));
}

}  // namespace
}  // namespace kelvra

// The v3 host's direct path: forward and reverse connections, the first
// frame, heartbeats, loss and reset.
#include <future>
#include <thread>

#include "lan/direct.h"
#include "lan/endpoints.h"
#include "platform/socket.h"
#include "v3/v3host_fixture.h"

namespace kelvra::시험 {
namespace {

TEST(V3DirectTiming, PassWaitGrowsWithTheEndpoints) {
  EXPECT_EQ(v3호스트::패스대기(2), 3500ms);
  EXPECT_EQ(v3호스트::패스대기(0), 2000ms);
  EXPECT_EQ(v3호스트::패스대기(1), 2000ms);
}

class V3HostDirect : public V3HostTest {
 protected:
  피어포인터 대기피어() {
    std::lock_guard 잠금(s->mu);
    return s->대기 ? s->대기 : s->활성;
  }
  // A loopback connection: the host's end goes to 직결수립 on a task, the
  // viewer's end is returned.
  직결포인터 수립시작(const 피어포인터& 피어) {
    auto ln = TCP리스너::듣기(0, true).first;
    auto 받기 = std::async(std::launch::async, [&] { return ln->수락().first; });
    직결포인터 뷰어쪽 = 새직결연결(다이얼("127.0.0.1:" + std::to_string(ln->포트()), 2s).first);
    호스트끝 = 새직결연결(받기.get());
    수립 = std::async(std::launch::async,
                      [this, 호스트쪽 = 호스트끝, 피어] { s->직결수립(호스트쪽, 피어, "정방향"); });
    return 뷰어쪽;
  }
  // Writes the opening acknowledgement that echoes 챌린지, and waits for the host.
  void 첫확인(직결연결& 연결, const 바이트16& 챌린지) {
    ASSERT_FALSE(연결.쓰기(v3동기종류, 뷰어->확인(0, 챌린지)));
    수립.get();
  }
  std::string 직결상태() {
    std::lock_guard 잠금(s->mu);
    return s->직결 ? "직결" : "없음";
  }

  std::future<void> 수립;
  직결포인터 호스트끝;  // of the last 수립시작
};

TEST_F(V3HostDirect, ForwardConnectionThroughTheListenerCarriesFramesUntilItGoesQuiet) {
  만들기(true);
  const 문맥 ctx = 문맥::새문맥();
  std::thread 수락([&] { s->직결수락루프(ctx); });
  s->수신("릴레이", 뷰어->안녕(), -1);
  const 광고 받은광고 = 광고받기(*뷰어);
  ASSERT_FALSE(받은광고.끝점.empty());
  const 끝점 루프백끝점{{127, 0, 0, 1}, 받은광고.끝점.front().포트};
  auto [연결, 오] = 직결다이얼(끝점문자열(루프백끝점), s->키, s->방, 십육진(받은광고.토큰), 2s);
  ASSERT_FALSE(오) << 오.문();
  콘솔잡기 콘솔;
  ASSERT_FALSE(연결->쓰기(v3동기종류, 뷰어->확인(0, 받은광고.호스트챌린지)));
  // The host answers with its chain position before anything else.
  auto [종류, 내용, 읽기오] = 연결->읽기();
  ASSERT_FALSE(읽기오);
  EXPECT_EQ(종류, v3동기종류);
  EXPECT_EQ(동기해석(뷰어->열기(내용)).first.형, 동기사슬위치);
  ASSERT_TRUE(될때까지([&] { return 접속기록글().find("|직결전환|") != std::string::npos; }));
  EXPECT_EQ(s->전이값(), "티");
  EXPECT_EQ(s->경로문(), "직결");
  EXPECT_EQ(std::get<0>(s->상대문()), "맥북");
  EXPECT_NE(std::get<1>(s->상대문()), "-");
  EXPECT_NE(콘솔.글().find("[v3] 직결 전환 (정방향) 127.0.0.1:"), std::string::npos);
  EXPECT_NE(접속기록글().find("|직결전환|"), std::string::npos);
  EXPECT_NE(접속기록글().find("|정방향 상대="), std::string::npos);

  // Frames now go over the connection.
  s->프레임틱(문맥::새문맥());
  auto [화면종류, 화면, 화면오] = 연결->읽기();
  ASSERT_FALSE(화면오);
  EXPECT_EQ(화면종류, v3화면종류);
  EXPECT_TRUE(릴레이->프레임들().empty());

  // Nothing from the viewer for more than 3 s: back to the relay.
  시계.가기(10s);
  s->하트비트한번();
  EXPECT_EQ(직결상태(), "없음");
  EXPECT_EQ(s->전이값(), "음");
  EXPECT_NE(콘솔.글().find("[v3] 직결 끊김 (하트비트 3초 무수신) — 릴레이로 복귀"),
            std::string::npos);
  EXPECT_NE(접속기록글().find("|릴레이폴백|"), std::string::npos);
  ctx.취소();
  수락.join();
}

TEST_F(V3HostDirect, HeartbeatOnlyOnAnIdleConnection) {
  s->수신("릴레이", 뷰어->안녕(), -1);
  const 직결포인터 연결 = 수립시작(대기피어());
  첫확인(*연결, 광고받기(*뷰어).호스트챌린지);
  ASSERT_EQ(직결상태(), "직결");
  ASSERT_FALSE(std::get<2>(연결->읽기()));  // the re-answer
  s->하트비트한번();                        // just written: nothing to send
  시계.가기(2s);
  s->하트비트한번();
  auto [종류, 내용, 오] = 연결->읽기();
  ASSERT_FALSE(오);
  EXPECT_EQ(종류, 하트비트종류);
  EXPECT_EQ(내용, 바이트열로("y"));
  EXPECT_EQ(직결상태(), "직결");
}

TEST_F(V3HostDirect, FirstFrameMustEchoTheCurrentChallenge) {
  s->수신("릴레이", 뷰어->안녕(), -1);
  const 바이트16 챌린지 = 광고받기(*뷰어).호스트챌린지;
  바이트16 다른 = 챌린지;
  다른[0] ^= 1;
  const std::vector<std::pair<std::string, std::pair<uint8_t, 바이트열>>> 표 = {
      {"heartbeat", {하트비트종류, 바이트열로("y")}},
      {"command", {v3명령종류, 뷰어->명령({})}},
      {"ack without echo", {v3동기종류, 뷰어->확인(0)}},
      {"ack with another echo", {v3동기종류, 뷰어->확인(0, 다른)}},
      {"hello", {v3동기종류, 뷰어->안녕()}},
  };
  for (const auto& [이름, 틀] : 표) {
    const 직결포인터 연결 = 수립시작(대기피어());
    ASSERT_FALSE(연결->쓰기(틀.first, 틀.second)) << 이름;
    수립.get();
    EXPECT_EQ(직결상태(), "없음") << 이름;
    EXPECT_TRUE(std::get<2>(연결->읽기())) << 이름;  // closed without a word
  }
  // After another hello, the echo of the older challenge is refused.
  s->수신("릴레이", 뷰어->안녕(), -1);
  const 바이트16 새챌린지 = 광고받기(*뷰어).호스트챌린지;
  const 직결포인터 옛 = 수립시작(대기피어());
  첫확인(*옛, 챌린지);
  EXPECT_EQ(직결상태(), "없음");
  const 직결포인터 맞음 = 수립시작(대기피어());
  첫확인(*맞음, 새챌린지);
  EXPECT_EQ(직결상태(), "직결");
  const 직결포인터 첫호스트끝 = 호스트끝;
  // A second connection while one is up is closed; the first stays.
  const 직결포인터 둘째 = 수립시작(대기피어());
  첫확인(*둘째, 새챌린지);
  EXPECT_TRUE(std::get<2>(둘째->읽기()));
  std::lock_guard 잠금(s->mu);
  EXPECT_EQ(s->직결, 첫호스트끝);
}

TEST_F(V3HostDirect, ResetClosesTheConnectionSilently) {
  s->수신("릴레이", 뷰어->안녕(), -1);
  const 직결포인터 연결 = 수립시작(대기피어());
  첫확인(*연결, 광고받기(*뷰어).호스트챌린지);
  ASSERT_EQ(s->전이값(), "티");
  콘솔잡기 콘솔;
  s->리셋("뷰어바뀜");
  s->닫기();  // waits for the reader, which meets the closed connection
  EXPECT_EQ(콘솔.글(), "[v3] 연결 티 → 레거시 (뷰어바뀜)\n");
  EXPECT_EQ(접속기록글().find("릴레이폴백"), std::string::npos);
}

TEST_F(V3HostDirect, ReverseDialUsesTheViewersToken) {
  바이트16 역토큰{};
  역토큰[5] = 9;
  auto [뷰어서버, 오] = LAN열기(s->키, s->방, true);
  ASSERT_FALSE(오) << 오.문();
  뷰어서버->토큰등록(십육진(역토큰));
  즉시대기 = true;
  s->수신("릴레이", 뷰어->안녕({{{127, 0, 0, 1}, 뷰어서버->포트()}}, 역토큰), -1);
  auto 받음 = 뷰어서버->수락().꺼내기(문맥::새문맥().시간제한자식(10s));
  ASSERT_TRUE(받음);
  콘솔잡기 콘솔;
  ASSERT_FALSE(받음->연결->쓰기(v3동기종류, 뷰어->확인(0, 광고받기(*뷰어).호스트챌린지)));
  auto [종류, 내용, 읽기오] = 받음->연결->읽기();
  ASSERT_FALSE(읽기오);
  EXPECT_EQ(종류, v3동기종류);
  s->블롭비우기();
  s->닫기();
  EXPECT_NE(콘솔.글().find("[v3] 직결 전환 (역방향) 127.0.0.1:"), std::string::npos);
}

TEST_F(V3HostDirect, PassesWithoutEndpointsFailAndRetryAtTheTablePace) {
  즉시대기 = true;
  {
    std::lock_guard 잠금(대기mu);
    대기한도 = 14;
  }
  콘솔잡기 콘솔;
  s->수신("릴레이", 뷰어->안녕(), -1);
  ASSERT_TRUE(될때까지([&] { return 대기목록().size() >= 14; }));
  s->닫기();
  const std::vector<v3시계::duration> 기대 = {2s, 3s, 2s, 3s, 2s, 3s, 2s,
                                              3s, 2s, 3s, 2s, 4s, 2s, 6s};
  EXPECT_EQ(대기목록(), 기대);
  const std::string 글 = 콘솔.글();
  size_t 실패 = 0, 재시도 = 0;
  for (size_t p = 0; (p = 글.find("(직결실패)", p)) != std::string::npos; ++p) ++실패;
  for (size_t p = 0; (p = 글.find("(재시도타이머)", p)) != std::string::npos; ++p) ++재시도;
  EXPECT_EQ(실패, 7u);
  EXPECT_EQ(재시도, 7u);
}

}  // namespace
}  // namespace kelvra::시험

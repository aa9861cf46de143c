// The v3 host session: state, reset, hello wait, receive path, control
// replies and command execution.
#include <thread>

#include "common/text.h"
#include "input/ctrlc.h"
#include "v3/v3host_fixture.h"

namespace kelvra::시험 {
namespace {

using V3HostState = V3HostTest;

TEST_F(V3HostState, StartsDormantOnTheRelay) {
  EXPECT_EQ(s->전이값(), "음");
  EXPECT_FALSE(s->활성인가());
  EXPECT_EQ(s->경로문(), "레거시");
  EXPECT_EQ(s->상대문(), std::make_tuple(std::string(), std::string("-"), std::string()));
  EXPECT_EQ(s->에포크피어(바이트열(6, 0)), nullptr);
}

TEST_F(V3HostState, EventPrintsOnlyWhenTheStateChanges) {
  콘솔잡기 콘솔;
  s->사건("직결실패");
  EXPECT_EQ(콘솔.글(), "");
  s->사건("안녕받음");
  EXPECT_EQ(콘솔.글(), "[v3] 연결 음 → 옴 (안녕받음)\n");
}

TEST_F(V3HostState, EpochPeerNeedsALearnedEpoch) {
  s->수신("릴레이", 뷰어->안녕(), -1);
  const 바이트열 다음 = 뷰어->확인(0);
  ASSERT_NE(s->에포크피어(다음), nullptr);
  EXPECT_EQ(s->에포크피어(바이트뷰(다음).first(6)), nullptr);
  // A peer whose receiver learned nothing matches nothing.
  {
    std::lock_guard 잠금(s->mu);
    s->대기 = std::make_shared<v3피어>();
    s->대기->수신 = 새수신기(h->rl->암호키(), 뷰어방향);
  }
  EXPECT_EQ(s->에포크피어(다음), nullptr);
}

TEST_F(V3HostState, ResetForShutdownIsSilentAndViewerChangeIsLogged) {
  // Without a hello nothing is raised or logged.
  s->리셋("뷰어바뀜");
  EXPECT_EQ(s->전이값(), "음");
  잠근뷰어(*뷰어);
  s->리셋("종료");
  EXPECT_FALSE(s->활성인가());
  EXPECT_EQ(s->전이값(), "옴");
  EXPECT_EQ(접속기록글().find("레거시"), std::string::npos);

  뷰어 = std::make_unique<시험뷰어>(h->rl->암호키(), h->rl->방id());
  잠근뷰어(*뷰어);
  s->리셋("뷰어바뀜");
  EXPECT_EQ(s->전이값(), "레거시");
  EXPECT_NE(접속기록글().find("|레거시|"), std::string::npos);
  std::lock_guard 잠금(s->mu);
  EXPECT_EQ(s->활성, nullptr);
  EXPECT_TRUE(s->처음 && s->키프레임필요 && s->직전초기화);
}

TEST_F(V3HostState, HelloWaitActsOnlyWithoutHelloOnTheRelay) {
  const 문맥 ctx = 문맥::새문맥();
  즉시대기 = true;
  s->안녕대기(ctx, "심사자");
  EXPECT_EQ(대기목록().front(), 5s);
  EXPECT_EQ(s->전이값(), "레거시");
  const std::string 기록 = 접속기록글();
  EXPECT_NE(기록.find("|레거시|"), std::string::npos);
  EXPECT_NE(기록.find("|심사자|-|"), std::string::npos);
  EXPECT_NE(기록.find("안녕 없음"), std::string::npos);

  // A hello in time, or a state other than "음", leaves everything alone.
  만들기(false);
  {
    std::lock_guard 잠금(s->mu);
    s->v3모드 = true;
  }
  s->안녕대기(ctx, "심사자");
  EXPECT_EQ(s->전이값(), "음");
  만들기(false);
  s->사건("재시도타이머");
  s->안녕대기(ctx, "심사자");
  EXPECT_EQ(s->전이값(), "옴");
}

using V3HostReceive = V3HostTest;

TEST_F(V3HostReceive, HelloMakesAPendingPeerAndAnAdvertisement) {
  만들기(true);
  s->수신("릴레이", 뷰어->안녕(), -1);
  EXPECT_TRUE(s->활성인가());
  EXPECT_EQ(s->전이값(), "옴");
  const 광고 첫광고 = 광고받기(*뷰어);
  EXPECT_EQ(첫광고.호스트판, 110);
  EXPECT_EQ(첫광고.메아리, 뷰어->챌린지);
  EXPECT_EQ(첫광고.신원, s->신원본);
  피어포인터 피어;
  {
    std::lock_guard 잠금(s->mu);
    피어 = s->대기;
    EXPECT_EQ(s->활성, nullptr);
  }
  ASSERT_NE(피어, nullptr);
  EXPECT_EQ(피어->내챌린지, 첫광고.호스트챌린지);
  EXPECT_EQ(피어->이름, "맥북");
  // The token opens the listener for this peer.
  const std::string 토큰 = 십육진(첫광고.토큰);
  const std::string 줄 = 악수줄(s->방, 토큰, 악수증명(s->키, s->방, 토큰));
  EXPECT_EQ(s->lan()->줄검증(줄.substr(0, 줄.size() - 1)).second, "");

  // The same epoch again: the same peer with a new challenge and advertisement.
  뷰어->챌린지[0] = 99;
  s->수신("릴레이", 뷰어->안녕(), -1);
  const 광고 둘째 = 광고받기(*뷰어);
  EXPECT_EQ(둘째.메아리, 뷰어->챌린지);
  EXPECT_NE(둘째.호스트챌린지, 첫광고.호스트챌린지);
  std::lock_guard 잠금(s->mu);
  EXPECT_EQ(s->대기, 피어);
  EXPECT_EQ(피어->내챌린지, 둘째.호스트챌린지);
}

TEST_F(V3HostReceive, OnlyAHelloOpensANewEpochAndOnlyForgeriesCount) {
  s->수신("릴레이", 뷰어->확인(1), -1);
  s->수신("릴레이", 뷰어->명령({}), -1);
  EXPECT_FALSE(s->활성인가());
  EXPECT_EQ(s->개봉실패(), 0);
  바이트열 위조 = 뷰어->안녕();
  위조.back() ^= 1;
  s->수신("릴레이", 위조, -1);
  EXPECT_FALSE(s->활성인가());
  EXPECT_EQ(s->개봉실패(), 1);
}

TEST_F(V3HostReceive, AcknowledgementLocksOnlyWithTheEcho) {
  s->수신("릴레이", 뷰어->안녕(), -1);
  const 바이트16 챌린지 = 광고받기(*뷰어).호스트챌린지;
  {
    std::lock_guard 잠금(s->mu);
    s->마지막송신seq = 5;
  }
  바이트16 틀린 = 챌린지;
  틀린[3] ^= 1;
  s->수신("릴레이", 뷰어->확인(2), -1);
  s->수신("릴레이", 뷰어->확인(2, 틀린), -1);
  {
    std::lock_guard 잠금(s->mu);
    EXPECT_EQ(s->활성, nullptr);
    EXPECT_EQ(s->확인seq, 0u);
  }
  // The right echo locks and applies the delta of the same message.
  콘솔잡기 콘솔;
  s->수신("릴레이입력", 뷰어->확인(2, 챌린지), -1);
  EXPECT_NE(콘솔.글().find("[v3] 뷰어 에포크 잠금 (메아리 일치) 원천=릴레이입력"),
            std::string::npos);
  피어포인터 피어;
  {
    std::lock_guard 잠금(s->mu);
    피어 = s->활성;
    ASSERT_NE(피어, nullptr);
    EXPECT_EQ(s->대기, nullptr);
    EXPECT_EQ(s->확인seq, 2u);
  }
  // Above the last sent frame: 확인seq stays, the peer's base moves on.
  s->수신("릴레이", 뷰어->확인(4), -1);
  std::lock_guard 잠금(s->mu);
  EXPECT_EQ(s->확인seq, 2u);
  EXPECT_EQ(피어->마지막확인, 6u);
}

TEST_F(V3HostReceive, ModeAndReRequestsFromTheLockedPeer) {
  잠근뷰어(*뷰어);
  const auto 키필요 = [&] {
    std::lock_guard 잠금(s->mu);
    const bool 값 = s->키프레임필요;
    s->키프레임필요 = false;
    return 값;
  };
  키필요();
  s->수신("릴레이", 뷰어->봉인(v3모드종류, 모드인코드(0)), -1);
  EXPECT_FALSE(키필요());
  s->수신("릴레이", 뷰어->봉인(v3모드종류, 모드인코드(1)), -1);
  EXPECT_TRUE(키필요());
  EXPECT_EQ(s->팔레트형, 1);

  s->수신("릴레이", 뷰어->명령({}), -1);
  s->수신("릴레이", 뷰어->명령({}), -1);
  s->수신("릴레이", 뷰어->재요청(3), -1);
  EXPECT_TRUE(키필요());
  s->수신("릴레이", 뷰어->재요청(3), -1);
  EXPECT_TRUE(키필요());
  s->수신("릴레이", 뷰어->재요청(7), -1);
  EXPECT_FALSE(키필요());
  EXPECT_EQ(s->통계.키프레임요청.load(), 3);
  std::vector<동기> 위치들;
  for (const 동기& d : 동기들(*뷰어)) {
    if (d.형 == 동기사슬위치) 위치들.push_back(d);
  }
  ASSERT_EQ(위치들.size(), 2u);
  EXPECT_EQ(위치들[0].반영Δ, 2);
  EXPECT_EQ(위치들[0].머리, 머리(뷰어->사슬()));
  EXPECT_EQ(위치들[1].반영Δ, 0);
}

TEST_F(V3HostReceive, InputItemsGoToV3OnlyWhenTheyCouldBeEnvelopes) {
  const 바이트열 봉투 = 뷰어->안녕();
  EXPECT_FALSE(s->입력처리(b64(봉투)));  // v3 mode off
  s->수신("릴레이", 봉투, -1);
  EXPECT_FALSE(s->입력처리(바이트로("이건 Base64 가 아님")));
  EXPECT_FALSE(s->입력처리(b64(바이트열(27, 1))));
  EXPECT_TRUE(s->입력처리(b64(바이트열(40, 1))));  // fails authentication: still v3's
  EXPECT_EQ(s->개봉실패(), 1);
  EXPECT_TRUE(s->입력처리(b64(뷰어->확인(0))));
}

TEST_F(V3HostReceive, PollLoopDrainsBodiesAndEndsOnRoomGone) {
  for (int i = 0; i < 3; ++i) 릴레이->올리기(뷰어->안녕());
  릴레이->방지움();
  s->폴링루프(문맥::새문맥());
  EXPECT_TRUE(h->방닫힘.load());
  EXPECT_EQ(릴레이->받기횟수(), 4);
  EXPECT_TRUE(s->활성인가());
}

// Fingerprints, re-answers and re-requests from several tasks leave in the
// order of their numbers, on the relay and on a direct connection.
TEST_F(V3HostReceive, ConcurrentControlMessagesLeaveInSequenceOrder) {
  const auto 보내기 = [&] {
    std::vector<std::thread> 작업들;
    for (int t = 0; t < 4; ++t) {
      작업들.emplace_back([&] {
        for (int i = 0; i < 25; ++i) s->제어보내기(v3동기종류, 동기인코드(동기{}));
      });
    }
    for (auto& 작업 : 작업들) 작업.join();
  };
  const auto 순번 = [](바이트뷰 봉투) {
    return (uint32_t{봉투[8]} << 24) | (uint32_t{봉투[9]} << 16) | (uint32_t{봉투[10]} << 8) |
           봉투[11];
  };
  보내기();
  s->블롭비우기();
  uint32_t 앞 = 0;
  for (const auto& 블롭 : 릴레이->블롭들()) {
    EXPECT_EQ(순번(블롭.봉투), 앞 + 1);
    앞 = 순번(블롭.봉투);
  }
  EXPECT_EQ(앞, 100u);

  auto ln = TCP리스너::듣기(0, true).first;
  std::thread 받기([&] {
    auto [c, 오] = ln->수락();
    std::lock_guard 잠금(s->mu);
    s->직결 = 새직결연결(c);
  });
  const 직결포인터 뷰어쪽 = 새직결연결(다이얼("127.0.0.1:" + std::to_string(ln->포트()), 2s).first);
  받기.join();
  std::thread 읽기([&] {
    for (int i = 0; i < 100; ++i) {
      auto [종류, 내용, 오] = 뷰어쪽->읽기();
      ASSERT_FALSE(오);
      EXPECT_EQ(순번(내용), 앞 + 1);
      앞 = 순번(내용);
    }
  });
  보내기();
  읽기.join();
  EXPECT_EQ(앞, 200u);
}

using V3HostCommands = V3HostTest;

이벤트v3 이동(int64_t dx, int64_t dy) { return {1, 0, dx, dy, 0, 0}; }
이벤트v3 키누름(int64_t 코드, int64_t 수정 = 0) { return {7, 0, 코드, 수정, 0, 0}; }

TEST_F(V3HostCommands, AcceptedCommandsAreInjectedRecordedAndStamped) {
  잠근뷰어(*뷰어);
  // Kind 9 events are carried only: nothing to inject, the chain still moves.
  s->수신("릴레이", 뷰어->명령({{9, 0, 1, 0, 0, 0}}), -1);
  const 사슬값 첫사슬 = 뷰어->사슬();
  EXPECT_TRUE(주입됨->empty());
  EXPECT_EQ(h->마지막입력.읽기(), "");
  {
    std::lock_guard 잠금(s->mu);
    EXPECT_EQ(s->반영번호, 1);
    EXPECT_EQ(s->반영머리, 머리(뷰어->사슬()));
  }
  s->수신("릴레이", 뷰어->명령({키누름(0), {9, 0, 0, 0, 0, 0}, 이동(3280, 3280)}), -1);
  EXPECT_FALSE(주입됨->empty());
  EXPECT_EQ(h->마지막입력.읽기(), 형식("%s ×3", 입력주입(이벤트{"move", 0.5, 0.5}).c_str()));
  // Ctrl (Control digit) + C stamps the remote Ctrl+C time.
  원격CtrlC시각 = 0;
  s->수신("릴레이", 뷰어->명령({키누름(8, 3)}), -1);
  EXPECT_TRUE(원격CtrlC직후());
  // A command already executed, sent again in a new envelope, is dropped silently.
  s->수신("릴레이", 뷰어->명령({}, false, 0), -1);
  {
    std::lock_guard 잠금(s->mu);
    EXPECT_EQ(s->반영번호, 3);
  }
  EXPECT_EQ(s->통계.받은명령.load(), 4);
  const std::string 장부 = 장부글();
  EXPECT_NE(장부.find("반영|1|"), std::string::npos);
  EXPECT_NE(장부.find("|" + 십육진(첫사슬) + "|티"), std::string::npos);
  EXPECT_EQ(장부.find("반영|4|"), std::string::npos);
}

TEST_F(V3HostCommands, CommandsOfAPeerThatIsNotLockedAreDropped) {
  s->수신("릴레이", 뷰어->안녕(), -1);
  s->수신("릴레이", 뷰어->명령({이동(10, 10)}), -1);
  EXPECT_TRUE(주입됨->empty());
  EXPECT_EQ(s->통계.받은명령.load(), 0);
}

TEST_F(V3HostCommands, GapAsksAgainAtMostEvery500ms) {
  잠근뷰어(*뷰어);
  s->수신("릴레이", 뷰어->명령({}), -1);
  for (int i = 0; i < 2; ++i) s->수신("릴레이", 뷰어->명령({}, false, 3), -1);
  시계.가기(500ms);
  s->수신("릴레이", 뷰어->명령({}, false, 3), -1);
  std::vector<동기> 요청들;
  for (const 동기& d : 동기들(*뷰어)) {
    if (d.형 == 동기재요청) 요청들.push_back(d);
  }
  ASSERT_EQ(요청들.size(), 2u);
  EXPECT_EQ(요청들[0].이유, 4);
  EXPECT_EQ(요청들[0].사슬Δ, 1);
  EXPECT_EQ(요청들[1].사슬Δ, 0);
  std::lock_guard 잠금(s->mu);
  EXPECT_EQ(s->반영번호, 1);
}

TEST_F(V3HostCommands, ThirdMismatchRebasesAndEarlyOnesAreNotCounted) {
  잠근뷰어(*뷰어);
  s->수신("릴레이", 뷰어->명령({}), -1);
  const auto 틀린명령 = [&] { s->수신("릴레이", 뷰어->명령({}, true), -1); };
  틀린명령();
  틀린명령();  // within 500 ms: neither answered nor counted
  EXPECT_EQ(s->통계.사슬불일치.load(), 1);
  시계.가기(600ms);
  틀린명령();
  콘솔잡기 콘솔;
  시계.가기(600ms);
  틀린명령();
  EXPECT_NE(콘솔.글().find("[v3] 장부 불일치 3회 — 재기점 n=1 (경고: 사람 확인 필요)"),
            std::string::npos);
  const 사슬값 재기점값 = 사슬재기점(s->키, s->방, 1);
  {
    std::lock_guard 잠금(s->mu);
    EXPECT_EQ(s->반영번호, 1);
    EXPECT_EQ(s->반영머리, 머리(재기점값));
    EXPECT_TRUE(s->키프레임필요);
  }
  시계.가기(600ms);
  틀린명령();
  EXPECT_EQ(s->통계.재기점.load(), 1);
  EXPECT_EQ(s->통계.사슬불일치.load(), 4);

  std::vector<std::string> 판정들;
  std::istringstream 줄들(장부글());
  for (std::string 줄; std::getline(줄들, 줄);) {
    if (줄.rfind("반영|2|", 0) == 0 || 줄.rfind("재기점|", 0) == 0) {
      판정들.push_back(줄.substr(0, 줄.find('|')) + 줄.substr(줄.rfind('|')));
    }
  }
  EXPECT_EQ(판정들,
            (std::vector<std::string>{"반영|옴", "반영|옴", "반영|음", "재기점|음", "반영|옴"}));
  EXPECT_NE(장부글().find("재기점|1|"), std::string::npos);
  EXPECT_NE(장부글().find("|0|-|" + 십육진(재기점값) + "|음"), std::string::npos);
  EXPECT_NE(접속기록글().find("|재기점|"), std::string::npos);
  // The rebase answer carries the new head and no advance.
  const 동기 마지막 = 동기들(*뷰어).back();
  EXPECT_EQ(마지막.형, 동기사슬위치);
  const std::vector<동기> 모두 = 동기들(*뷰어);
  EXPECT_TRUE(std::any_of(모두.begin(), 모두.end(), [&](const 동기& d) {
    return d.형 == 동기사슬위치 && d.머리 == 머리(재기점값) && d.반영Δ == 0;
  }));
}

// The fault of a second viewer with the same name inheriting the first one's
// applied number and head: the new peer starts from nothing.
TEST_F(V3HostCommands, NextViewerStartsWithoutThePreviousChainPosition) {
  잠근뷰어(*뷰어);
  s->수신("릴레이", 뷰어->명령({키누름(0)}), -1);  // a key left down
  시험뷰어 둘째(s->키, s->방, "맥북");
  둘째.챌린지[0] = 77;
  const size_t 이전주입 = 주입됨->size();
  // The screens between its hello and its lock are already its own.
  s->수신("릴레이", 둘째.안녕(), -1);
  {
    std::lock_guard 잠금(s->mu);
    EXPECT_EQ(s->반영번호, 0);
    EXPECT_EQ(s->반영머리, 사슬머리{});
  }
  잠근뷰어(둘째);
  std::lock_guard 잠금(s->mu);
  EXPECT_EQ(s->반영번호, 0);
  EXPECT_EQ(s->반영머리, 사슬머리{});
  EXPECT_EQ(s->확인seq, 0u);
  EXPECT_TRUE(s->처음 && s->키프레임필요);
  // The key the first viewer left down was released.
  EXPECT_GT(주입됨->size(), 이전주입);
}

}  // namespace
}  // namespace kelvra::시험

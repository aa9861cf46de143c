// The viewer's commands and chain as the host sees them on the input channel.
#include <fstream>
#include <sstream>

#include "testtools/v3view_testkit.h"

namespace kelvra {
namespace {

using namespace std::chrono_literals;

// One decoded command as the host sees it: the number step and the chain head.
struct 명령모습 {
  int64_t nΔ = 0;
  사슬머리 머리값{};
};

std::vector<명령모습> 명령들(const std::vector<시험::보낸메시지>& 보낸것) {
  std::vector<명령모습> 목록;
  for (const auto& m : 보낸것) {
    if (m.종류 != 8) continue;
    const 명령해석결과 해석 = 명령해석(m.평문);
    EXPECT_FALSE(해석.오) << 해석.오.문();
    목록.push_back({해석.nΔ, 해석.머리});
  }
  return 목록;
}

std::vector<동기> 동기들(const std::vector<시험::보낸메시지>& 보낸것) {
  std::vector<동기> 목록;
  for (const auto& m : 보낸것) {
    if (m.종류 != 9) continue;
    const auto [값, 오] = 동기해석(m.평문);
    EXPECT_FALSE(오) << 오.문();
    목록.push_back(값);
  }
  return 목록;
}

class ViewerChain : public 시험::뷰어시험 {
 protected:
  // The chain values the host computes for the viewer's first k test commands.
  std::vector<사슬값> 기대사슬(int k) {
    // Element 0 is the chain origin, so element k is the head after k commands.
    std::vector<사슬값> 값들{사슬기점(호스트->암호키(), 호스트->방id())};
    for (int i = 0; i < k; ++i) 값들.push_back(사슬다음(값들.back(), 명령본체(시험명령(i))));
    return 값들;
  }
  void 명령들보내기(int k) {
    for (int i = 0; i < k; ++i) 뷰->명령보내기(시험명령(i));
  }
};

TEST_F(ViewerChain, CommandsCarryTheChainAndAResendFromZeroStartsAgainAtOne) {
  광고확정하기();
  명령들보내기(3);
  const auto 값들 = 기대사슬(3);
  // Each 보낸것들() call yields only what was sent since the previous call, as the counts below show.
  const auto 처음 = 명령들(보낸것들());
  ASSERT_EQ(처음.size(), 3u);
  for (size_t k = 0; k < 3; ++k) {
    EXPECT_EQ(처음[k].nΔ, 1) << k;
    EXPECT_EQ(처음[k].머리값, 머리(값들[k + 1])) << k;
  }

  // Restarting from 0 resets the stream position, so the resent commands carry step 1 again and
  // keep the same heads.
  뷰->재전송(0);
  const auto 다시 = 명령들(보낸것들());
  ASSERT_EQ(다시.size(), 3u);
  for (size_t k = 0; k < 3; ++k) {
    EXPECT_EQ(다시[k].nΔ, 1) << k;
    EXPECT_EQ(다시[k].머리값, 처음[k].머리값) << k;
  }

  // 299 ms after the last resend is inside the 300 ms gap. One more millisecond reaches it,
  // because only a gap under 300 ms is refused.
  지금 += 299ms;
  뷰->재전송(0);
  EXPECT_TRUE(보낸것들().empty()) << "a second resend within 300 ms";
  지금 += 1ms;
  // From 1, commands 2 and 3 are resent; the first carries the head after two commands.
  뷰->재전송(1);
  const auto 셋째 = 명령들(보낸것들());
  ASSERT_EQ(셋째.size(), 2u);
  EXPECT_EQ(셋째[0].머리값, 머리(값들[2]));
  // 3 equals 보낸n, so nothing is sent and the throttle is not set.
  뷰->재전송(3);
  지금 += 1s;
  뷰->재전송(3);
  EXPECT_TRUE(보낸것들().empty()) << "nothing after the newest command";
}

TEST_F(ViewerChain, ChainPositionsResendRebaseOrCountAMismatch) {
  const 방키 키 = 호스트->암호키();  // copies: each case sets up a new host client
  const std::string 방 = 호스트->방id();
  const auto 값들 = 기대사슬(3);
  struct 경우 {
    const char* 이름;
    int64_t 형;  // 4 chain position, 3 gap notice
    사슬머리 머리값;
    int 다시보낸수;
    int64_t 불일치;
    bool 재기점;
  };
  const 사슬머리 재기점1 = 머리(사슬재기점(키, 방, 1));
  // Position reports may rebase and gap notices may not. A matching head resends commands 2 and 3,
  // the rebase value is adopted only for a position, and the rest count one mismatch.
  for (const 경우& c : std::vector<경우>{
           {"position matches", 4, 머리(값들[1]), 2, 0, false},
           {"gap notice matches", 3, 머리(값들[1]), 2, 0, false},
           {"position at the rebase value", 4, 재기점1, 2, 0, true},
           {"gap notice never rebases", 3, 재기점1, 0, 1, false},
           {"position matches nothing", 4, 사슬머리{1, 2, 3}, 0, 1, false},
       }) {
    SetUp();
    광고확정하기();
    명령들보내기(3);
    보낸것들();
    동기 위치;
    위치.형 = c.형;
    // A position carries its step in 반영Δ. A gap notice is a resync request with reason 4 and
    // carries its step in 사슬Δ.
    if (c.형 == 4) {
      위치.반영Δ = 1;
    } else {
      위치.이유 = 4;
      위치.사슬Δ = 1;
    }
    위치.머리 = c.머리값;
    뷰->동기처리(동기봉투(위치));
    const auto 다시 = 명령들(보낸것들());
    ASSERT_EQ(다시.size(), static_cast<size_t>(c.다시보낸수)) << c.이름;
    EXPECT_EQ(뷰->사슬불일치, c.불일치) << c.이름;
    const std::string 장부 = 시험::파일내용(장부경로(뷰->장부.get()));
    EXPECT_EQ(장부.find("재기점|1|") != std::string::npos, c.재기점) << c.이름 << "\n" << 장부;
    if (c.불일치 > 0) {
      EXPECT_NE(장부.find("반영|1|"), std::string::npos) << c.이름;
      EXPECT_NE(장부.find("|-|" + 십육진(c.머리값) + "|옴"), std::string::npos) << c.이름;
    }
    if (!c.재기점 || 다시.empty()) continue;
    // Adopted: later heads follow from the rebase value, and so does the next command.
    const 사슬값 c1 = 사슬재기점(키, 방, 1);
    const 사슬값 c2 = 사슬다음(c1, 명령본체(시험명령(1)));
    const 사슬값 c3 = 사슬다음(c2, 명령본체(시험명령(2)));
    // Step 1: the stream position was reset to 1, and command 2 goes first.
    EXPECT_EQ(다시[0].nΔ, 1);
    EXPECT_EQ(다시[0].머리값, 머리(c2));
    EXPECT_EQ(다시[1].머리값, 머리(c3));
    뷰->명령보내기(시험명령(3));
    const auto 넷째 = 명령들(보낸것들());
    ASSERT_EQ(넷째.size(), 1u);
    EXPECT_EQ(넷째[0].머리값, 머리(사슬다음(c3, 명령본체(시험명령(3)))));
  }
}

TEST_F(ViewerChain, OnlyTheNewest256CommandsCanBeResent) {
  명령들보내기(300);  // dropped: nothing is advertised yet
  EXPECT_TRUE(보낸것들().empty());
  {
    std::lock_guard 잠금(뷰->mu);
    // Only the newest 256 of 300 remain: 45 to 300.
    EXPECT_EQ(뷰->명령.size(), 256u);
    EXPECT_EQ(뷰->송신시각.size(), 256u);
    EXPECT_FALSE(뷰->명령.contains(44));
    EXPECT_TRUE(뷰->명령.contains(45));
  }
  광고확정하기();
  뷰->재전송(0);
  const auto 다시 = 명령들(보낸것들());
  ASSERT_EQ(다시.size(), 256u);
  // The first resent command is 45, a step of 45 from 0.
  EXPECT_EQ(다시[0].nΔ, 45);
  EXPECT_EQ(다시[1].nΔ, 1);
  // The chain advanced through all 300 commands, although none of them left.
  EXPECT_EQ(다시.back().머리값, 머리(기대사슬(300).back()));
  EXPECT_EQ(뷰->오류수, 0);
}

TEST_F(ViewerChain, ConfirmationMeasuresTheDelayOnce) {
  광고확정하기();
  명령들보내기(2);
  const auto 값들 = 기대사슬(2);
  지금 += 250ms;
  // Sent 250 ms earlier: this is the first delay.
  뷰->반영대조(1, 머리(값들[1]));
  지금 += 100ms;
  뷰->반영대조(1, 머리(값들[1]));  // confirmed before: nothing
  // The head names the command when the host counts differently.
  뷰->반영대조(7, 머리(값들[2]));
  std::lock_guard 잠금(뷰->mu);
  // Two checks: the repeat for command 1 is skipped, and the lookup by head confirms command 2 350
  // ms after it was sent.
  EXPECT_EQ(뷰->사슬검사, 2);
  EXPECT_EQ(뷰->확인n, 2);
  EXPECT_EQ(뷰->지연ms, (std::vector<double>{250.0, 350.0}));
  EXPECT_EQ(뷰->사슬불일치, 0);
}

// The relay's newest screen may still be one made for the room's previous
// viewer: its applied-command number lies beyond what this viewer sent.
TEST_F(ViewerChain, ScreenOfAnEarlierViewerIsNoMismatchButAWrongHeadIs) {
  광고확정하기();
  명령들보내기(2);
  const auto 값들 = 기대사슬(6);
  // Number 6 is past the two commands sent and its head is no rebase value, so it is ignored
  // without a check.
  뷰->반영대조(6, 머리(값들[6]));
  {
    std::lock_guard 잠금(뷰->mu);
    EXPECT_EQ(뷰->사슬검사, 0);
    EXPECT_EQ(뷰->사슬불일치, 0);
    EXPECT_EQ(뷰->확인n, 0);
  }
  // Command 2 is held under another head and no held head matches, so the check counts a mismatch.
  뷰->반영대조(2, 머리(값들[6]));
  std::lock_guard 잠금(뷰->mu);
  EXPECT_EQ(뷰->사슬검사, 1);
  EXPECT_EQ(뷰->사슬불일치, 1);
}

TEST_F(ViewerChain, AcknowledgementsEchoTheHostChallengeOnTheFirstThreeOnly) {
  광고확정하기();
  // Returns before 확인횟수 counts, so the echo still goes with the first three real acknowledgements.
  뷰->확인보내기();  // no screen yet: nothing
  for (uint32_t s : {3u, 5u, 5u, 6u, 9u}) {
    {
      std::lock_guard 잠금(뷰->mu);
      화면상태 상태;
      상태.순번 = s;
      뷰->현재 = 상태;
    }
    뷰->확인보내기();
  }
  const auto 확인들 = 동기들(보낸것들());
  ASSERT_EQ(확인들.size(), 5u);
  const std::vector<int64_t> Δ들 = {3, 2, 0, 1, 3};
  바이트16 챌린지;
  챌린지.fill(0x5a);
  for (size_t k = 0; k < 5; ++k) {
    EXPECT_EQ(확인들[k].형, 동기확인);
    EXPECT_EQ(확인들[k].화면순번Δ, Δ들[k]) << k;
    EXPECT_EQ(확인들[k].메아리있음, k < 3) << k;
    if (k < 3) {
      EXPECT_EQ(확인들[k].메아리, 챌린지) << k;
    }
  }
  std::lock_guard 잠금(뷰->mu);
  // Sequence 5 is held once, although it was acknowledged twice.
  EXPECT_EQ(뷰->최근확인, (std::deque<uint32_t>{9, 6, 5, 3}));
  EXPECT_FALSE(뷰->확인필요);
}

TEST_F(ViewerChain, MissingBaseKeyFrameRequestsComeAtMostOncePerSecond) {
  광고확정하기();
  // Of the reason-1 calls at 0, 0, 999 and 1000 ms, only the first and the last are sent. The
  // reason-2 call at 999 ms is not limited.
  뷰->재동기요청(1);
  뷰->재동기요청(1);
  지금 += 999ms;
  뷰->재동기요청(1);
  뷰->재동기요청(2);  // not limited
  지금 += 1ms;
  뷰->재동기요청(1);
  const auto 요청들 = 동기들(보낸것들());
  ASSERT_EQ(요청들.size(), 3u);
  EXPECT_EQ(요청들[0].이유, 1);
  EXPECT_EQ(요청들[1].이유, 2);
  EXPECT_EQ(요청들[2].이유, 1);
  for (const 동기& 요청 : 요청들) {
    EXPECT_EQ(요청.형, 동기재요청);
    // No command was sent, so every request carries the head of the chain origin.
    EXPECT_EQ(요청.머리, 머리(사슬기점(호스트->암호키(), 호스트->방id())));
  }
  EXPECT_EQ(뷰->키요청수, 3);
  EXPECT_NE(뷰->마지막키요청, 0);
}

TEST_F(ViewerChain, NothingLeavesBeforeAnAdvertisementAndNothingCountsAsAnError) {
  // Commands, a key-frame request and an acknowledgement all reach 봉인내보내기, which stops before the
  // relay while nothing is advertised.
  명령들보내기(2);
  뷰->재동기요청(2);
  {
    std::lock_guard 잠금(뷰->mu);
    뷰->현재 = 화면상태{};
  }
  뷰->확인보내기();
  EXPECT_TRUE(보낸것들().empty());
  EXPECT_EQ(뷰->오류수, 0);
  EXPECT_EQ(뷰->보낸바이트, 0);
}

}  // namespace
}  // namespace kelvra

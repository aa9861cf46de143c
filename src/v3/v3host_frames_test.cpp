// The v3 host's frame pipeline: key frames and deltas, spacing, holds, the
// byte budget, the direct window and the fingerprints.
#include <functional>
#include <map>
#include <random>

#include "lan/direct.h"
#include "platform/socket.h"
#include "v3/screen_palette.h"
#include "v3/screen_tiles.h"
#include "v3/v3host_fixture.h"

namespace kelvra::시험 {
namespace {

struct 받은화면 {
  uint32_t 순번 = 0;
  bool 키 = false;
  int64_t 기준Δ = 0;
  int64_t 반영Δ = 0;
};

// One of the 64 colours of palette type 0, numbered 0..63.
RGBA그림 단색(int 가로, int 세로, int 번호) {
  RGBA그림 그림 = RGBA그림::새그림(가로, 세로);
  const auto 단계 = [](int n) { return static_cast<uint8_t>(n % 4 * 85); };
  채우기(그림, {0, 0, 가로, 세로}, {단계(번호), 단계(번호 / 4), 단계(번호 / 16)});
  return 그림;
}

RGBA그림 잡음(int 가로, int 세로, uint32_t 씨앗) {
  RGBA그림 그림 = RGBA그림::새그림(가로, 세로);
  std::mt19937 난수(씨앗);
  for (uint8_t& b : 그림.화소) b = static_cast<uint8_t>(난수());
  return 그림;
}

class V3HostFrames : public V3HostTest {
 protected:
  void SetUp() override {
    V3HostTest::SetUp();
    잠근뷰어(*뷰어);
  }

  // Runs one tick after the clock moved by 지남; the frames it uploaded.
  std::vector<받은화면> 틱(v3시계::duration 지남 = 100ms) {
    시계.가기(지남);
    const size_t 앞 = 릴레이->프레임들().size();
    s->프레임틱(문맥::새문맥());
    std::vector<받은화면> 결과;
    const auto 프레임들 = 릴레이->프레임들();
    for (size_t i = 앞; i < 프레임들.size(); ++i) 결과.push_back(해석(프레임들[i]));
    return 결과;
  }
  받은화면 해석(바이트뷰 봉투) {
    v3개봉결과 열림 = v3개봉(s->키, 봉투, 호스트방향);
    EXPECT_FALSE(열림.오);
    const 화면해석결과 화면 = 화면해석(열림.봉투.평문);
    EXPECT_FALSE(화면.오) << 화면.오.문();
    return {열림.봉투.순번, 화면.머리.키프레임, 화면.머리.기준Δ, 화면.머리.반영Δ};
  }
  // Acknowledges the newest frame uploaded so far, as a viewer does.
  void 확인() {
    const auto 프레임들 = 릴레이->프레임들();
    if (!프레임들.empty()) 확인까지(해석(프레임들.back()).순번);
  }
  void 확인까지(uint32_t 순번) {
    s->수신("릴레이", 뷰어->확인(순번 - 확인한), -1);
    확인한 = 순번;
  }
  int 지문수() {
    int n = 0;
    for (const 동기& d : 동기들(*뷰어)) n += d.형 == 동기지문;
    return n;
  }
  // After the first key frame and its acknowledgement, with the fingerprint
  // and its 500 ms hold behind.
  void 첫화면확인까지() {
    ASSERT_EQ(틱().size(), 1u);
    확인();
    EXPECT_TRUE(틱().empty());
    EXPECT_EQ(지문수(), 1);
    시계.가기(500ms);
  }

  uint32_t 확인한 = 0;
};

TEST(V3Size, LongerSideAtMost1280) {
  const std::vector<std::tuple<int, int, int, int>> 표 = {
      {1920, 1080, 1280, 720},
      {1080, 1920, 720, 1280},
      {1280, 1024, 1280, 1024},
      {3000, 1, 1280, 1},
      {1, 1, 1, 1},
      {2561, 1600, 1280, 799},
  };
  for (const auto& [w, h, 가로, 세로] : 표) {
    EXPECT_EQ(v3축소크기(w, h), std::make_pair(가로, 세로)) << w << "x" << h;
  }
}

TEST_F(V3HostFrames, KeyFrameFirstThenOnlyChangesAndAppliedCommands) {
  화면바꾸기(단색(1920, 1080, 10));
  커서 = {1919, 1079, 2};
  첫화면확인까지();
  const auto 첫상태 = s->시험기록->찾기(1);
  ASSERT_TRUE(첫상태);
  EXPECT_EQ(std::make_tuple(첫상태->폭, 첫상태->높이, 첫상태->커서x, 첫상태->커서y, 첫상태->모양),
            std::make_tuple(1280, 720, 1279, 719, 2));
  EXPECT_TRUE(틱().empty());  // nothing changed

  // An executed command alone is worth a delta.
  s->수신("릴레이", 뷰어->명령({}), -1);
  const auto 델타 = 틱();
  ASSERT_EQ(델타.size(), 1u);
  EXPECT_FALSE(델타[0].키);
  EXPECT_EQ(델타[0].기준Δ, 1);
  EXPECT_EQ(델타[0].반영Δ, 1);
  EXPECT_EQ(s->통계.프레임.load(), 2);
  EXPECT_EQ(s->통계.키프레임.load(), 1);
  EXPECT_EQ(h->보낸프레임.load(), 2);
}

// An unchanged screen reuses the indices of the previous tick: cursor moves
// and executed commands still go out as deltas, and what the viewer puts
// together from them is the screen every time, also when the screen returns
// to an earlier picture or a delta goes unacknowledged.
TEST_F(V3HostFrames, UnchangedScreenStillSendsCursorAndCommandChanges) {
  const auto 그림 = [](int x) {
    RGBA그림 g = 단색(1920, 1080, 21);
    채우기(g, {x, 100, x + 300, 400}, {255, 0, 85});
    return g;
  };
  struct 단계 {
    const char* 이름;
    std::function<void()> 하기;
    size_t 프레임수;
    bool 확인함 = true;
  };
  const 단계 단계들[] = {
      {"unchanged", [] {}, 0},
      {"cursor moved",
       [&] {
         커서 = {500, 300, 1};
       },
       1},
      {"unchanged after the delta", [] {}, 0},
      {"command executed", [&] { s->수신("릴레이", 뷰어->명령({}), -1); }, 1},
      {"cursor moved, not acknowledged",
       [&] {
         커서 = {10, 20, 0};
       },
       1, false},
      {"cursor moved again",
       [&] {
         커서 = {11, 20, 0};
       },
       1},
      {"screen changed", [&] { 화면바꾸기(그림(900)); }, 1},
      {"earlier picture again", [&] { 화면바꾸기(그림(40)); }, 1},
      {"unchanged at the end", [] {}, 0},
  };
  화면바꾸기(그림(40));
  첫화면확인까지();
  // The viewer's side: every state it put together, by sequence number.
  std::map<uint32_t, 바이트열> 뷰어화면;
  size_t 읽은 = 0;
  for (const auto& 단 : 단계들) {
    SCOPED_TRACE(단.이름);
    단.하기();
    EXPECT_EQ(틱().size(), 단.프레임수);
    const auto 프레임들 = 릴레이->프레임들();
    for (; 읽은 < 프레임들.size(); ++읽은) {
      const v3개봉결과 열림 = v3개봉(s->키, 프레임들[읽은], 호스트방향);
      const 화면해석결과 화면 = 화면해석(열림.봉투.평문);
      ASSERT_FALSE(화면.오);
      const uint32_t 순번 = 열림.봉투.순번;
      const 바이트열& 기준 = 뷰어화면[순번 - static_cast<uint32_t>(화면.머리.기준Δ)];
      델타적용결과 적용 = 델타적용(기준, 화면.머리, 1280, 720, 기본타일, 64);
      ASSERT_FALSE(적용.오) << 적용.오.문();
      뷰어화면[순번] = std::move(적용.색);
    }
    std::lock_guard 잠금(화면mu);
    EXPECT_EQ(뷰어화면.rbegin()->second, 양자화(축소크기(화면, 1280, 720), 팔레트64형));
    if (단.확인함) 확인();
  }
}

TEST_F(V3HostFrames, KeyFrameRequestsWaitForTheSpacing) {
  첫화면확인까지();
  s->수신("릴레이", 뷰어->재요청(1), -1);
  std::vector<std::pair<int, bool>> 보냄;
  for (int i = 1; i <= 8; ++i) {
    화면바꾸기(단색(100, 60, i));
    for (const 받은화면& 화면 : 틱(300ms)) 보냄.push_back({i * 300, 화면.키});
    확인();
  }
  // Times count from 600 ms after the first key frame: deltas until 1500 ms
  // have passed since it, one key frame, then its fingerprint's hold and
  // deltas again.
  EXPECT_EQ(
      보냄,
      (std::vector<std::pair<int, bool>>{
          {300, false}, {600, false}, {900, true}, {1800, false}, {2100, false}, {2400, false}}));
}

TEST_F(V3HostFrames, SizeOrPaletteChangeWaitsForTheNextKeyFrame) {
  첫화면확인까지();
  s->수신("릴레이", 뷰어->봉인(v3모드종류, 모드인코드(1)), -1);
  EXPECT_TRUE(틱(100ms).empty());
  화면바꾸기(단색(90, 60, 10));
  EXPECT_TRUE(틱(500ms).empty());
  const auto 화면들 = 틱(500ms);
  ASSERT_EQ(화면들.size(), 1u);
  EXPECT_TRUE(화면들[0].키);
  EXPECT_EQ(s->시험기록->찾기(2)->팔, 1);
}

TEST_F(V3HostFrames, WithoutAcknowledgementsOnlyKeyFramesAboutEveryTwoSeconds) {
  std::vector<int64_t> 보낸때;
  int64_t ms = 0;
  for (int i = 0; i < 30; ++i) {
    화면바꾸기(단색(100, 60, i));
    for (const 받은화면& 화면 : 틱(ms == 0 ? 0ms : 250ms)) {
      EXPECT_TRUE(화면.키);
      보낸때.push_back(ms);
    }
    ms += 250;
  }
  EXPECT_EQ(보낸때, (std::vector<int64_t>{0, 2000, 4000, 6000}));
}

TEST_F(V3HostFrames, FirstFrameAfterANewViewerIsAKeyFrameWithNothingApplied) {
  s->수신("릴레이", 뷰어->명령({}), -1);
  첫화면확인까지();
  // The next viewer, whatever its name, starts clean: a key frame at once
  // that carries no applied command of the previous one.
  시험뷰어 둘째(s->키, s->방, "맥북");
  둘째.챌린지[0] = 42;
  잠근뷰어(둘째);
  const auto 화면들 = 틱(100ms);
  ASSERT_EQ(화면들.size(), 1u);
  EXPECT_TRUE(화면들[0].키);
  EXPECT_EQ(화면들[0].반영Δ, 0);
  EXPECT_EQ(s->시험기록->찾기(화면들[0].순번)->반영, 0);
}

TEST_F(V3HostFrames, BudgetGoesNegativeAfterAnOversizedFrame) {
  화면바꾸기(잡음(1280, 720, 7));
  const auto 첫 = 틱(0ms);
  ASSERT_EQ(첫.size(), 1u);
  ASSERT_GT(릴레이->프레임들()[0].size(), 153'600u);
  EXPECT_LT(s->예산, 0);
  확인();
  int 보낸틱 = -1;
  for (int i = 1; i <= 60 && 보낸틱 < 0; ++i) {
    화면바꾸기(잡음(1280, 720, 100 + i));
    if (!틱(250ms).empty()) 보낸틱 = i;
  }
  // The budget refills at 153,600 bytes a second from far below zero.
  EXPECT_GT(보낸틱, 12);
  EXPECT_EQ(해석(릴레이->프레임들().back()).순번, 2u);  // skipped ticks used no number
}

TEST_F(V3HostFrames, SendErrorsKeepTheBaseAndUseUpTheNumber) {
  첫화면확인까지();
  콘솔잡기 콘솔;
  릴레이->프레임상태넣기(500);
  화면바꾸기(단색(100, 60, 99));
  EXPECT_EQ(틱().size(), 1u);
  EXPECT_NE(콘솔.글().find("[v3] 프레임 전송 오류: 서버 500"), std::string::npos);
  EXPECT_EQ(h->오류수.load(), 1);
  {
    std::lock_guard 잠금(s->mu);
    EXPECT_EQ(s->마지막송신seq, 1u);
  }
  const auto 다음 = 틱();
  ASSERT_EQ(다음.size(), 1u);
  EXPECT_EQ(다음[0].순번, 3u);
  EXPECT_EQ(다음[0].기준Δ, 2);
  릴레이->프레임상태넣기(404);
  화면바꾸기(단색(100, 60, 5));
  틱();
  EXPECT_TRUE(h->방닫힘.load());
}

TEST_F(V3HostFrames, FingerprintWaitsForTheAcknowledgementOfItsState) {
  첫화면확인까지();
  for (int i = 0; i < 2; ++i) {
    화면바꾸기(단색(100, 60, 40 + i));
    ASSERT_EQ(틱().size(), 1u);
  }
  확인까지(2);  // 3 is the last sent
  시계.가기(10s);
  화면바꾸기(단색(100, 60, 1));
  ASSERT_EQ(틱().size(), 1u);  // state 4: fingerprint due, postponed
  EXPECT_EQ(지문수(), 1);
  확인까지(4);  // the next tick sends it and holds frames for 500 ms
  EXPECT_EQ(틱().size(), 0u);
  EXPECT_EQ(지문수(), 2);
  화면바꾸기(단색(100, 60, 2));
  EXPECT_EQ(틱(400ms).size(), 0u);
  EXPECT_EQ(틱(100ms).size(), 1u);
  const 동기 지문 = 동기들(*뷰어).back();
  EXPECT_EQ(지문.지문, 화면지문(*s->링.찾기(4)));
}

// Frames in flight on a direct connection: only those sent over it count,
// so relay frames that were never acknowledged there cannot stall it.
TEST_F(V3HostFrames, DirectWindowCountsOnlyFramesSentOverTheConnection) {
  첫화면확인까지();
  for (int i = 0; i < 5; ++i) {  // 2..6 over the relay, never acknowledged
    화면바꾸기(단색(100, 60, 50 + i));
    ASSERT_EQ(틱(0ms).size(), 1u);
  }
  auto ln = TCP리스너::듣기(0, true).first;
  std::thread 받기([&] {
    auto c = ln->수락().first;
    std::lock_guard 잠금(s->mu);
    s->직결 = 새직결연결(c);
  });
  const 직결포인터 뷰어쪽 = 새직결연결(다이얼("127.0.0.1:" + std::to_string(ln->포트()), 2s).first);
  받기.join();

  std::vector<uint32_t> 보낸;
  bool 마지막키 = false;
  const auto 직결틱 = [&](int 색) {
    화면바꾸기(단색(100, 60, 색));
    const int64_t 전 = s->통계.직결바이트.load();
    s->프레임틱(문맥::새문맥());
    if (s->통계.직결바이트.load() == 전) return;
    auto [종류, 내용, 오] = 뷰어쪽->읽기();
    ASSERT_FALSE(오);
    EXPECT_EQ(종류, v3화면종류);
    const 받은화면 받음 = 해석(내용);
    보낸.push_back(받음.순번);
    마지막키 = 받음.키;
  };
  직결틱(1);
  직결틱(2);
  EXPECT_EQ(보낸, std::vector<uint32_t>{7});
  // Acknowledged there: 7 (the viewer's last acknowledgement was 1).
  s->수신("직결", 뷰어->확인(6), -1);
  for (int 색 = 3; 색 < 10; ++색) 직결틱(색);
  EXPECT_EQ(보낸, (std::vector<uint32_t>{7, 8, 9, 10, 11}));

  // Nothing acknowledged any more (the viewer lost the thread): the window
  // holds for two seconds, then the next frame goes, the asked-for key frame.
  s->수신("직결", 뷰어->재요청(1), -1);
  시계.가기(1900ms);
  직결틱(10);
  EXPECT_EQ(보낸.size(), 5u);
  시계.가기(100ms);
  직결틱(11);
  ASSERT_EQ(보낸.size(), 6u);
  EXPECT_EQ(보낸.back(), 12u);
  EXPECT_TRUE(마지막키);
}

}  // namespace
}  // namespace kelvra::시험

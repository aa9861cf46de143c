// What the viewer does with what it receives: the advertisement, screens,
// fingerprints and relay frame bodies.
#include <filesystem>
#include <fstream>

#include "testtools/v3view_testkit.h"
#include "v3/screen_tiles.h"

namespace kelvra {
namespace {

namespace fs = std::filesystem;

class ViewerReceive : public 시험::뷰어시험 {
 protected:
  // The state the viewer rebuilds from 키프레임(색).
  static 화면상태 한색화면(uint8_t 색) {
    // 16 x 16 with tile 8: 256 bytes, all one colour.
    화면상태 상태;
    상태.폭 = 16;
    상태.높이 = 16;
    상태.타일 = 8;
    상태.색.assign(256, 색);
    return 상태;
  }
  // Receives a one-colour key frame as screen 순번 and acknowledges it at once, so it enters 최근확인.
  void 화면과확인(uint32_t 순번, uint8_t 색) {
    뷰->화면처리(경로릴레이, 화면봉투(순번, 키프레임(색)));
    뷰->확인보내기();
  }
  void 지문받기(const 화면상태& 상태, int64_t 화면순번Δ = 0) {
    동기 지문;
    지문.형 = 동기지문;
    지문.화면순번Δ = 화면순번Δ;
    지문.지문 = 화면지문(상태);
    뷰->동기처리(동기봉투(지문));
  }
};

TEST_F(ViewerReceive, KeyFrameSizeLimits) {
  struct 경우 {
    int64_t 폭, 높이, 타일;
    bool 허용;
  };
  for (const 경우& c : std::vector<경우>{
           {8, 8, 4, true},
           {8192, 8192, 256, true},
           {7, 100, 8, false},
           {100, 7, 8, false},
           {8193, 8, 8, false},
           {8, 8193, 8, false},
           {16, 16, 3, false},
           {16, 16, 257, false},
       }) {
    EXPECT_EQ(키프레임크기허용(c.폭, c.높이, c.타일), c.허용)
        << c.폭 << "x" << c.높이 << "/" << c.타일;
  }
  // The same limits on real messages.
  uint32_t 순번 = 0;
  // 화면처리 is called directly, so no advertisement is needed; only the 8 x 8 / 4 frame is taken.
  for (const auto& [폭, 높이, 타일, 허용] : std::vector<std::tuple<int, int, int, bool>>{
           {7, 100, 8, false}, {16, 16, 3, false}, {16, 16, 257, false}, {8, 8, 4, true}}) {
    const int64_t 전 = 뷰->오류수;
    뷰->화면처리(경로릴레이, 화면봉투(++순번, 키프레임(1, 폭, 높이, 타일)));
    EXPECT_EQ(뷰->오류수 - 전, 허용 ? 0 : 1) << 폭 << "x" << 높이 << "/" << 타일;
  }
  EXPECT_EQ(뷰->프레임수, 1);
  EXPECT_EQ(뷰->키프레임수, 1);
}

TEST_F(ViewerReceive, DeltaWhoseBaseLeftTheRingAsksForAKeyFrame) {
  광고확정하기();
  // Key frames 1 to 5, each filled with its own number.
  for (uint32_t s = 1; s <= 5; ++s)
    뷰->화면처리(경로릴레이, 화면봉투(s, 키프레임(static_cast<uint8_t>(s))));
  const 바이트열 기준(256, 1), 새것(256, 9);
  화면머리 머리;
  머리.기준Δ = 5;  // screen 1: no longer held
  const 바이트열 멀리 = 델타인코드(기준, 새것, 16, 16, 8, 머리, 64, false).메시지;
  뷰->화면처리(경로릴레이, 화면봉투(6, 멀리));
  EXPECT_EQ(뷰->프레임수, 5);
  // The missing base gives one reason-1 request and no frame.
  EXPECT_EQ(뷰->키요청수, 1);
  const auto 보낸것 = 보낸것들();
  ASSERT_EQ(보낸것.size(), 1u);
  EXPECT_EQ(동기해석(보낸것[0].평문).first.이유, 1);

  머리.기준Δ = 1;  // screen 5
  // Encoded against screen 5's colours, all 5, into a screen of 9s.
  const 바이트열 가까이 = 델타인코드(바이트열(256, 5), 새것, 16, 16, 8, 머리, 64, false).메시지;
  뷰->화면처리(경로릴레이, 화면봉투(6, 가까이));
  EXPECT_EQ(뷰->프레임수, 6);
  std::lock_guard 잠금(뷰->mu);
  ASSERT_TRUE(뷰->현재);
  EXPECT_EQ(뷰->현재->순번, 6u);
  EXPECT_EQ(뷰->현재->색, 새것);
  EXPECT_TRUE(뷰->확인필요);
}

TEST_F(ViewerReceive, FingerprintsOfOlderAcknowledgedScreensAreLateNotWrong) {
  광고확정하기();
  화면과확인(1, 1);
  화면과확인(2, 2);
  struct 경우 {
    const char* 이름;
    화면상태 상태;
    int64_t 화면순번Δ;
    int64_t 검사, 늦은일치, 불일치, 건너뜀;
  };
  // Counts accumulate across cases. Screens 1 and 2 were acknowledged, so the last acknowledged is
  // 2. Fingerprint 1 at step 0 misses screen 2 but matches the older screen 1. Step 100 names no
  // held screen, so it is skipped without a check.
  for (const 경우& c : std::vector<경우>{
           {"newest acknowledged", 한색화면(2), 0, 1, 0, 0, 0},
           {"older acknowledged, read late", 한색화면(1), 0, 2, 1, 0, 0},
           {"no screen like it", 한색화면(3), 0, 3, 1, 1, 0},
           {"screen no longer held", 한색화면(2), 100, 3, 1, 1, 1},
       }) {
    지문받기(c.상태, c.화면순번Δ);
    EXPECT_EQ(뷰->지문검사, c.검사) << c.이름;
    EXPECT_EQ(뷰->지문늦은일치, c.늦은일치) << c.이름;
    EXPECT_EQ(뷰->지문불일치, c.불일치) << c.이름;
    EXPECT_EQ(뷰->지문건너뜀, c.건너뜀) << c.이름;
  }
  EXPECT_EQ(뷰->키요청수, 1) << "only the mismatch asks for a key frame";
}

TEST_F(ViewerReceive, RelayFrameBodies) {
  const 방키& 키 = 호스트->암호키();
  // A sender under another key, to make envelopes the viewer cannot open.
  송신기 남의송신(kelvra::키("ZZZZZZZZZZ"), 호스트방향);
  송신기 호스트송신(키, 호스트방향);
  struct 경우 {
    const char* 이름;
    바이트열 몸;
    int64_t 레거시, 개봉실패, 오류;
  };
  const auto 바이트 = [](const std::pair<바이트열, 오류>& 봉인결과) { return 봉인결과.first; };
  // A v1 body that opens under the room key is legacy; under another key, v1 or v3, it is a failed
  // opening. A valid screen before any advertisement is dropped uncounted, and Base64 of a short
  // body fails with an error other than authentication.
  for (const 경우& c : std::vector<경우>{
           {"v1 frame under the room key", 바이트(봉인(바이트로("jpeg"), 키)), 1, 0, 0},
           {"v1 frame under another key", 바이트(봉인(바이트로("jpeg"), kelvra::키("ZZZZZZZZZZ"))),
            0, 1, 0},
           {"v3 envelope under another key", b64(남의송신.봉인(7, 키프레임(1)).봉투), 0, 1, 0},
           {"v3 screen before any advertisement", b64(호스트송신.봉인(7, 키프레임(1)).봉투), 0, 0,
            0},
           {"Base64 of a short envelope", b64(바이트로("short")), 0, 0, 1},
       }) {
    SetUp();
    뷰->프레임몸처리(c.몸);
    EXPECT_EQ(뷰->레거시프레임, c.레거시) << c.이름;
    EXPECT_EQ(뷰->개봉실패, c.개봉실패) << c.이름;
    EXPECT_EQ(뷰->오류수, c.오류) << c.이름;
    EXPECT_EQ(뷰->프레임수, 0) << c.이름;
  }
}

TEST_F(ViewerReceive, HelloAdvertisementAndTheScreensBeforeIt) {
  송신기 호스트송신(호스트->암호키(), 호스트방향);
  const 바이트열 이른화면 = 호스트송신.봉인(7, 키프레임(4)).봉투;
  // Before any advertisement the screen is opened but not accepted, so the same copy can be taken
  // later.
  뷰->수신처리(경로릴레이, 이른화면, -1);  // dropped unaccepted

  광고 남의것;
  남의것.메아리.fill(7);
  뷰->수신처리(경로릴레이, 호스트송신.봉인(10, 광고인코드(남의것)).봉투, -1);
  EXPECT_EQ(뷰->오류수, 1) << "an advertisement that answers no hello of this viewer";
  EXPECT_FALSE(뷰->광고인가());
  EXPECT_EQ(뷰->경로문(), 경로레거시);

  // 안녕보내기 reports no error. The host then reads the hello from the 'up' blob and opens it in the
  // viewer's direction.
  ASSERT_FALSE(뷰->안녕보내기());
  const 받은몸 안녕몸 = 호스트->블롭받기("up", 0);
  ASSERT_FALSE(안녕몸.오);
  const v3개봉결과 안녕 = v3개봉(호스트->암호키(), b64풀기(안녕몸.몸).first, 뷰어방향);
  ASSERT_FALSE(안녕.오);
  const auto [안녕값, 해석오] = 동기해석(안녕.봉투.평문);
  ASSERT_FALSE(해석오);
  EXPECT_EQ(안녕값.형, 동기안녕);
  EXPECT_EQ(안녕값.앱판, 210);
  EXPECT_TRUE(안녕값.끝점.empty()) << "no LAN listener, no endpoints";
  EXPECT_EQ(안녕값.신원.OS, "qa-view/1.1.1");

  광고 답;
  답.호스트판 = 210;
  // The answer echoes the hello's challenge, which makes it valid.
  답.메아리 = 안녕값.챌린지;
  답.신원.이름 = "pc";
  ASSERT_EQ(호스트->블롭올리기("down", 호스트송신.봉인(10, 광고인코드(답)).봉투).first.상태, 200);
  // The advertisement arrives through the 'down' blob and switches the path to the relay.
  뷰->블롭내려받기();
  EXPECT_TRUE(뷰->광고인가());
  EXPECT_EQ(뷰->경로문(), 경로릴레이);
  {
    std::lock_guard 잠금(뷰->mu);
    EXPECT_EQ(뷰->전이, "옴");
  }
  뷰->수신처리(경로릴레이, 이른화면, -1);
  EXPECT_EQ(뷰->프레임수, 1) << "the early copy is taken once advertised";
  // The refused replay is the second error, after the foreign advertisement; neither one is a
  // failed opening.
  뷰->수신처리(경로릴레이, 이른화면, -1);
  EXPECT_EQ(뷰->프레임수, 1) << "a replay is refused";
  EXPECT_EQ(뷰->오류수, 2);
  EXPECT_EQ(뷰->개봉실패, 0);
}

TEST_F(ViewerReceive, SavesTheNewestScreenAsPng) {
  const fs::path 파일 = fs::path(뷰->cfg.Out) / "v3-최종.png";
  뷰->저장();
  EXPECT_FALSE(fs::exists(파일)) << "no screen, no file";
  뷰->화면처리(경로릴레이, 화면봉투(2, 키프레임(3, 24, 10, 8)));
  뷰->화면처리(경로릴레이, 화면봉투(1, 키프레임(5, 8, 8, 4)));  // older: not the newest
  뷰->저장();
  std::ifstream 입력(파일, std::ios::binary);
  const std::string 내용((std::istreambuf_iterator<char>(입력)), std::istreambuf_iterator<char>());
  ASSERT_GT(내용.size(), 24u);
  // Bytes 1 to 3 of the PNG signature spell PNG. The IHDR chunk holds the width at offset 16 and
  // the height at offset 20, big-endian.
  EXPECT_EQ(내용.substr(1, 3), "PNG");
  const auto 빅엔디안 = [&](size_t at) {
    return (static_cast<uint8_t>(내용[at]) << 24) | (static_cast<uint8_t>(내용[at + 1]) << 16) |
           (static_cast<uint8_t>(내용[at + 2]) << 8) | static_cast<uint8_t>(내용[at + 3]);
  };
  // 24 x 10 is screen 2, the newest, not the 8 x 8 screen 1 that arrived later.
  EXPECT_EQ(빅엔디안(16), 24);
  EXPECT_EQ(빅엔디안(20), 10);
}

}  // namespace
}  // namespace kelvra

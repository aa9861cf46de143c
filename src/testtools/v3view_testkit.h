// A viewer record joined to a room of our relay service on loopback, with
// the test in the host's seat: it reads what the viewer sends from the input
// channel and opens it. The viewer's clock is the test's.
#pragma once

#include <gtest/gtest.h>

#include <filesystem>
#include <memory>
#include <vector>

#include "relay/base64.h"
#include "relayd/server.h"
#include "support/testsupport.h"
#include "testtools/v3view.h"
#include "v3/screen_codec.h"

namespace kelvra::시험 {

inline constexpr char 시험코드[] = "ABCDE-FGHIJ";

struct 보낸메시지 {
  uint8_t 종류 = 0;
  uint32_t 순번 = 0;
  바이트열 평문;
};

class 뷰어시험 : public ::testing::Test {
 protected:
  void SetUp() override {
    // Clients go before their relay, or its stop waits out their kept-alive connections.
    뷰.reset();
    호스트.reset();
    서버설정 s;
    s.방.심사자들 = {{"rev", "pw"}};
    s.방.대기한도 = 1024;  // room for a whole window of resent commands
    relay = std::make_unique<실행중릴레이>(s);
    ASSERT_NE(relay->서버(), nullptr) << relay->시작오류().문();
    호스트 = 릴레이만들기(relay->origin(), 시험코드);
    ASSERT_EQ(호스트->방열기("pc").first.상태, 200);
    auto 릴 = 릴레이만들기(relay->origin(), 시험코드);
    ASSERT_FALSE(릴->로그인("rev", "pw").first.empty());
    ASSERT_EQ(릴->입장().first.상태, 200);
    // A folder per set-up, so a test that sets up again starts a new ledger.
    const auto 자리 = 폴더.경로() / std::to_string(++회차);
    입력커서 = 0;
    설정 cfg;
    cfg.Out = (자리 / "out").string();
    cfg.LedgerDir = (자리 / "ledger").string();
    std::filesystem::create_directories(cfg.Out);
    뷰 = std::make_unique<v3뷰어>(cfg, 릴, 문맥::새문맥(), [this] { return 지금; });
  }

  // As if the host had answered this viewer's hello.
  void 광고확정하기() {
    std::lock_guard 잠금(뷰->mu);
    광고 값;
    값.호스트챌린지.fill(0x5a);
    뷰->광고값 = 값;
    뷰->광고확정 = true;
  }

  // Everything the viewer uploaded to the input channel since the last call, opened.
  std::vector<보낸메시지> 보낸것들() {
    std::vector<보낸메시지> 목록;
    for (;;) {
      const 받은몸 받음 = 호스트->입력원본받기(입력커서);
      EXPECT_FALSE(받음.오) << 받음.오.문();
      if (받음.오 || 받음.몸.empty()) return 목록;
      입력커서 = 받음.순번;
      const auto [봉투, 됨] = b64풀기(받음.몸);
      EXPECT_TRUE(됨);
      const v3개봉결과 열림 = v3개봉(호스트->암호키(), 봉투, 뷰어방향);
      EXPECT_FALSE(열림.오) << 열림.오.문();
      목록.push_back({열림.봉투.종류, 열림.봉투.순번, 열림.봉투.평문});
    }
  }

  // A screen message as the host's receiver path hands it over.
  static 열린봉투 화면봉투(uint32_t 순번, const 바이트열& 평문) {
    열린봉투 봉투;
    봉투.종류 = 7;
    봉투.순번 = 순번;
    봉투.평문 = 평문;
    return 봉투;
  }
  static 열린봉투 동기봉투(const 동기& 메시지) {
    열린봉투 봉투;
    봉투.종류 = 9;
    봉투.평문 = 동기인코드(메시지);
    return 봉투;
  }
  // A key frame of a 16 x 16 screen in one colour index.
  static 바이트열 키프레임(uint8_t 색, int 폭 = 16, int 높이 = 16, int 타일 = 8) {
    화면머리 머리;
    머리.타일크기 = 타일;
    const 바이트열 색들(static_cast<size_t>(폭) * static_cast<size_t>(높이), 색);
    return 키프레임인코드(색들, 폭, 높이, false, 머리).메시지;
  }

  임시폴더 폴더;
  std::unique_ptr<실행중릴레이> relay;
  std::shared_ptr<릴레이> 호스트;
  int64_t 입력커서 = 0;
  int 회차 = 0;
  v3뷰어::시각 지금 = v3뷰어::시각(std::chrono::hours(1000));
  std::unique_ptr<v3뷰어> 뷰;
};

}  // namespace kelvra::시험

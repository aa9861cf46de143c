// The host process with the test image speaks v3 over our relay service on
// loopback: a scripted viewer in the test says hello, locks with the echo,
// receives a key frame, sends one command and sees it applied in a delta.
#include <gtest/gtest.h>

#include <csignal>
#include <fstream>
#include <sstream>
#include <thread>

#include "relay/base64.h"
#include "relay/protocol.h"
#include "relay/relay.h"
#include "relayd/server.h"
#include "support/testsupport.h"
#include "v3/screen_codec.h"
#include "v3/v3command.h"
#include "v3/v3control.h"
#include "v3/v3session.h"

namespace kelvra {
namespace {

namespace fs = std::filesystem;
using namespace std::chrono_literals;

constexpr char 코드[] = "KLMNP-QRSTU";

// Runs 일 until it gives a value or 20 s passed.
template <class 함수>
auto 될때까지(함수 일) -> decltype(일()) {
  for (int i = 0; i < 400; ++i) {
    if (auto 값 = 일()) return 값;
    std::this_thread::sleep_for(50ms);
  }
  return 일();
}

class V3HostProcess : public ::testing::Test {
 protected:
  void SetUp() override {
    서버설정 s;
    s.방.심사자들 = {{"rev", "pw"}};
    relay = std::make_unique<실행중릴레이>(s);
    ASSERT_NE(relay->서버(), nullptr) << relay->시작오류().문();
  }

  // The next v3 screen on the frame channel (v1 frames are skipped).
  std::optional<std::pair<uint32_t, 화면머리>> 다음화면(릴레이& 뷰어) {
    return 될때까지([&]() -> std::optional<std::pair<uint32_t, 화면머리>> {
      auto [몸, 순번, 오] = 뷰어.프레임원본받기(프레임after);
      if (오 || 순번 < 0) return std::nullopt;
      프레임after = 순번;
      auto [바이트, 됨] = b64풀기(몸);
      const v3개봉결과 열림 = v3개봉(뷰어.암호키(), 바이트, 호스트방향);
      if (!됨 || 열림.오 || 열림.봉투.종류 != v3화면종류) return std::nullopt;
      화면머리 머리 = 화면해석(열림.봉투.평문).머리;
      머리.화소 = {};
      return std::make_pair(열림.봉투.순번, 머리);
    });
  }

  시험::임시폴더 폴더;
  std::unique_ptr<실행중릴레이> relay;
  int64_t 프레임after = 0;
};

TEST_F(V3HostProcess, HelloKeyFrameCommandAndAppliedDelta) {
  const fs::path 장부 = 폴더.경로() / "장부";
  시험::배경프로세스 호스트({시험::빌드경로("src/entry/kelvra-remote-host").string(), "-origin",
                             relay->origin(), "-test-image", "-code", 코드, "-log",
                             (폴더.경로() / "접속기록.psv").string(), "-ledger-dir", 장부.string()},
                            {"DISPLAY="});
  ASSERT_NE(호스트.줄기다리기("v3 델타 프로토콜 사용 가능"), "")
      << 호스트.표준출력() << 호스트.표준오류();

  auto 뷰어 = 릴레이만들기(relay->origin(), 코드);
  ASSERT_FALSE(뷰어->로그인("rev", "pw").first.empty());
  ASSERT_EQ(뷰어->입장().first.상태, 200);
  송신기 봉인기(뷰어->암호키(), 뷰어방향);

  동기 안녕;
  안녕.형 = 동기안녕;
  안녕.앱판 = 210;
  안녕.신원.이름 = "시험맥";
  안녕.챌린지[0] = 7;
  ASSERT_EQ(뷰어->블롭올리기("up", 봉인기.봉인(v3동기종류, 동기인코드(안녕)).봉투).first.상태, 200);
  // The advertisement echoes the challenge; the acknowledgement echoes the host's.
  auto 광고바이트 = 될때까지([&]() -> std::optional<광고> {
    auto [몸, 순번, 오] = 뷰어->블롭받기("down", 0);
    if (오 || 순번 < 0) return std::nullopt;
    auto [바이트, 됨] = b64풀기(몸);
    const v3개봉결과 열림 = v3개봉(뷰어->암호키(), 바이트, 호스트방향);
    if (!됨 || 열림.오 || 열림.봉투.종류 != v3광고종류) return std::nullopt;
    return 광고해석(열림.봉투.평문).first;
  });
  ASSERT_TRUE(광고바이트);
  EXPECT_EQ(광고바이트->메아리, 안녕.챌린지);
  동기 확인;
  확인.메아리있음 = true;
  확인.메아리 = 광고바이트->호스트챌린지;
  ASSERT_EQ(뷰어->입력올리기v3(봉인기.봉인(v3동기종류, 동기인코드(확인)).봉투).first.상태, 200);

  auto 첫화면 = 다음화면(*뷰어);
  ASSERT_TRUE(첫화면);
  EXPECT_TRUE(첫화면->second.키프레임);
  EXPECT_EQ(첫화면->second.폭Δ, 1280);

  // Acknowledge it, then send one command on the viewer's chain.
  확인 = {};
  확인.화면순번Δ = 첫화면->first;
  ASSERT_EQ(뷰어->입력올리기v3(봉인기.봉인(v3동기종류, 동기인코드(확인)).봉투).first.상태, 200);
  const std::vector<이벤트v3> 이벤트들 = {{1, 0, 100, 100, 0, 0}};
  const 바이트열 본체 = 명령본체(이벤트들);
  const 사슬값 사슬 = 사슬다음(사슬기점(뷰어->암호키(), 뷰어->방id()), 본체);
  ASSERT_EQ(
      뷰어->입력올리기v3(봉인기.봉인(v3명령종류, 명령인코드(1, 본체, 머리(사슬))).봉투).first.상태,
      200);
  auto 반영화면 = 될때까지([&]() -> std::optional<화면머리> {
    auto 화면 = 다음화면(*뷰어);
    if (화면 && 화면->second.반영Δ == 1) return 화면->second;
    return std::nullopt;
  });
  ASSERT_TRUE(반영화면);
  EXPECT_EQ(반영화면->반영머리, 머리(사슬));

  호스트.신호보내기(SIGINT);
  EXPECT_EQ(호스트.끝기다리기(), 0) << 호스트.표준출력() << 호스트.표준오류();
  const std::string 출력 = 호스트.표준출력();
  EXPECT_NE(출력.find("[v3] 안녕 받음: 앱판 210 상대 시험맥 — 델타 화면 시작"), std::string::npos);
  EXPECT_NE(출력.find("[v3] 뷰어 에포크 잠금 (메아리 일치) 원천=릴레이입력"), std::string::npos);
  std::string 장부글;
  for (const auto& 파일 : fs::directory_iterator(장부)) {
    std::ifstream 입력(파일.path());
    std::stringstream 글;
    글 << 입력.rdbuf();
    장부글 += 글.str();
  }
  EXPECT_NE(장부글.find("반영|1|"), std::string::npos);
  EXPECT_NE(장부글.find(십육진(사슬) + "|티"), std::string::npos);
}

}  // namespace
}  // namespace kelvra

// The relay client against a flaky relay: our relay service with its fault
// controls, set over HTTP as a test script would, on loopback. Shows which
// faults the client's retries ride out and which reach its caller as errors.
#include <gtest/gtest.h>

#include <chrono>
#include <string>
#include <thread>

#include "relay/relay.h"
#include "relay/test_helpers.h"
#include "relayd/server.h"

namespace kelvra {
namespace {

using json = nlohmann::json;
using std::chrono::milliseconds;
using 시험::대기기록;

constexpr char 시험코드[] = "QRSTU-VWXYZ";

서버설정 시험설정() {
  서버설정 s;
  s.방.심사자들 = {{"reviewer", "secret"}};
  s.시험고장 = true;
  return s;
}

class FlakyRelay : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(relay_.서버()) << relay_.시작오류().문();
    호스트_ = 릴레이만들기(relay_.origin(), 시험코드, 대기_.선택());
    ASSERT_EQ(호스트_->방열기("host").first.상태, 200);
  }

  // Posts a fault control; the relay's status, or -1 when it did not answer.
  int 걸기(std::string_view 길, const json& 몸) {
    const auto [답, 오] = 제어_->요청("POST", 길, 바이트열로(몸.dump()), true, false, false);
    return 오 ? -1 : 답.상태;
  }
  std::string 방경로(std::string_view 끝) const {
    return "/api/room/" + 호스트_->방id() + "/" + std::string(끝);
  }
  size_t 기다린횟수() const { return 대기_.기록->size(); }

  실행중릴레이 relay_{시험설정()};
  std::shared_ptr<릴레이> 제어_ = 릴레이만들기(relay_.origin(), 시험코드);
  대기기록 대기_;  // the host's retry waits, recorded instead of slept
  std::shared_ptr<릴레이> 호스트_;
};

TEST_F(FlakyRelay, GatewayBurstsAreRetriedAndTheThirdIsTheAnswer) {
  struct 경우 {
    int 상태;
    int 횟수;
    int 답;
    size_t 기다림;
  };
  for (const 경우& c : {경우{502, 1, 200, 1}, 경우{503, 2, 200, 2}, 경우{504, 3, 504, 2}}) {
    SCOPED_TRACE(testing::Message() << c.상태 << " x" << c.횟수);
    대기_.기록->clear();
    ASSERT_EQ(걸기("/_test/fault", {{"path", "/status"}, {"status", c.상태}, {"count", c.횟수}}),
              200);
    const auto [답, 오] = 호스트_->상태();
    EXPECT_FALSE(오) << 오.문();
    EXPECT_EQ(답.상태, c.답);
    EXPECT_EQ(기다린횟수(), c.기다림);
  }
  // A burst on one path leaves the others alone.
  대기_.기록->clear();
  ASSERT_EQ(걸기("/_test/fault", {{"path", "/frame"}, {"status", 503}, {"count", 3}}), 200);
  EXPECT_EQ(호스트_->상태().first.상태, 200);
  EXPECT_EQ(기다린횟수(), 0u);
}

TEST_F(FlakyRelay, ALostRoomIsA404ThatIsNotRetried) {
  // A single 404 for the room: the caller sees it at once, the room lives on.
  ASSERT_EQ(걸기("/_test/fault", {{"path", 방경로("input")}, {"status", 404}}), 200);
  const 받은몸 잃음 = 호스트_->입력원본받기(0);
  EXPECT_TRUE(잃음.오.상태인가(404)) << 잃음.오.문();
  EXPECT_FALSE(호스트_->입력원본받기(0).오);

  ASSERT_EQ(걸기("/_test/delete", {{"room", 호스트_->방id()}}), 200);
  EXPECT_EQ(호스트_->상태().first.상태, 404);
  EXPECT_TRUE(호스트_->입력원본받기(0).오.상태인가(404));
  EXPECT_EQ(호스트_->프레임원본받기(0).오.문(), "서버 404");
  EXPECT_EQ(호스트_->프레임올리기(바이트로("frame")).first.상태, 404);
  EXPECT_EQ(기다린횟수(), 0u);
  EXPECT_EQ(호스트_->방열기("host").first.상태, 200) << "the room can be opened again";
}

TEST_F(FlakyRelay, DelayedAnswersArriveOrTimeOutAndAreRetried) {
  ASSERT_EQ(걸기("/_test/fault", {{"path", "/status"}, {"delay_ms", 100}}), 200);
  EXPECT_EQ(호스트_->상태().first.상태, 200);
  EXPECT_EQ(기다린횟수(), 0u);

  // Longer than the client's time-out: the attempt fails, the retry answers.
  릴레이선택 짧게 = 대기_.선택();
  짧게.시간제한 = milliseconds(200);
  const auto 조급 = 릴레이만들기(relay_.origin(), 시험코드, 짧게);
  ASSERT_EQ(걸기("/_test/fault", {{"path", "/status"}, {"delay_ms", 3000}}), 200);
  EXPECT_EQ(조급->상태().first.상태, 200);
  EXPECT_EQ(기다린횟수(), 1u);
}

TEST_F(FlakyRelay, AnswersCutMidwayAreRetried) {
  ASSERT_EQ(호스트_->프레임올리기(바이트로("a frame of some length")).first.상태, 200);
  const 받은몸 온전 = 호스트_->프레임원본받기(0);
  ASSERT_FALSE(온전.오) << 온전.오.문();

  ASSERT_EQ(걸기("/_test/cut", {{"method", "GET"}, {"path", "/frame"}, {"at", 5}}), 200);
  const 받은몸 다시 = 호스트_->프레임원본받기(0);
  EXPECT_FALSE(다시.오) << 다시.오.문();
  EXPECT_EQ(다시.몸, 온전.몸);
  EXPECT_EQ(기다린횟수(), 1u);

  대기_.기록->clear();
  ASSERT_EQ(걸기("/_test/cut", {{"path", "/frame"}, {"count", 3}}), 200);
  const 받은몸 끊김 = 호스트_->프레임원본받기(0);
  EXPECT_TRUE(끊김.오);
  EXPECT_TRUE(끊김.몸.empty());
  EXPECT_EQ(기다린횟수(), 2u);

  // Empty answers (204) have nothing to cut and do not use the rule up; the
  // cut answer of an upload makes the client send it again, so the relay
  // holds it twice.
  대기_.기록->clear();
  ASSERT_EQ(걸기("/_test/cut", {{"path", "/input"}}), 200);
  EXPECT_EQ(호스트_->입력원본받기(0).순번, -1);
  대기기록 뷰어대기;
  const auto 뷰어 = 릴레이만들기(relay_.origin(), 시험코드, 뷰어대기.선택());
  ASSERT_FALSE(뷰어->로그인("reviewer", "secret").first.empty());
  ASSERT_EQ(뷰어->입력올리기(바이트로("click")).first.상태, 200);
  EXPECT_EQ(뷰어대기.기록->size(), 1u);
  const 받은몸 첫 = 호스트_->입력원본받기(0);
  const 받은몸 둘 = 호스트_->입력원본받기(첫.순번);
  EXPECT_EQ(첫.순번, 1);
  EXPECT_EQ(둘.순번, 2);
  EXPECT_EQ(문자열로(개봉(둘.몸, 호스트_->암호키()).first), "click");
}

TEST_F(FlakyRelay, AlteredBodiesPassTheClientAndFailToOpen) {
  for (const char* 쪽 : {"upload", "download"}) {
    for (const char* 동작 : {"flip", "truncate"}) {
      SCOPED_TRACE(testing::Message() << 쪽 << " " << 동작);
      ASSERT_EQ(걸기("/_test/body", {{"method", std::string(쪽) == "upload" ? "POST" : "GET"},
                                     {"side", 쪽},
                                     {"action", 동작},
                                     {"path", "/frame"},
                                     {"offset", 30}}),
                200);
      const auto [올림, 올림오] = 호스트_->프레임올리기(바이트로("the frame"));
      ASSERT_EQ(올림.상태, 200);
      const 받은몸 받음 = 호스트_->프레임원본받기(0);
      ASSERT_FALSE(받음.오) << 받음.오.문();
      EXPECT_EQ(받음.순번, 올림.순번());
      EXPECT_EQ(받음.몸.size() == 30, std::string(동작) == "truncate");
      EXPECT_EQ(개봉(받음.몸, 호스트_->암호키()).second.종류(), 오류종류::인증실패);
    }
  }
  EXPECT_EQ(기다린횟수(), 0u);
  ASSERT_EQ(호스트_->프레임올리기(바이트로("clean")).first.상태, 200);
  EXPECT_EQ(문자열로(개봉(호스트_->프레임원본받기(0).몸, 호스트_->암호키()).first), "clean");
}

TEST_F(FlakyRelay, ARestartForgetsRoomsAndServesAgainOnTheSamePort) {
  const auto 뷰어 = 릴레이만들기(relay_.origin(), 시험코드);
  ASSERT_FALSE(뷰어->로그인("reviewer", "secret").first.empty());
  ASSERT_EQ(뷰어->입장().first.상태, 200);

  ASSERT_EQ(걸기("/_test/restart", {{"down_ms", 300}}), 200);
  // While it is down, every attempt fails to connect.
  const auto [내려감, 내려감오] = 호스트_->상태();
  EXPECT_TRUE(내려감오);
  EXPECT_EQ(기다린횟수(), 2u);

  int 상태 = 0;
  for (int i = 0; i < 300 && 상태 == 0; ++i) {
    std::this_thread::sleep_for(milliseconds(50));
    상태 = 호스트_->상태().first.상태;
  }
  EXPECT_EQ(상태, 404) << "the room is gone";
  EXPECT_EQ(뷰어->입장().first.상태, 401) << "so is the login";
  EXPECT_EQ(호스트_->방열기("host").first.상태, 200);
  ASSERT_FALSE(뷰어->로그인("reviewer", "secret").first.empty());
  EXPECT_EQ(뷰어->입장().first.상태, 200);
  EXPECT_EQ(걸기("/_test/restart", {{"down_ms", -1}}), 400);
}

}  // namespace
}  // namespace kelvra

// The relay client against our relay service over real HTTP and HTTPS on
// loopback: room flows, login and bearer rules, downloads, retries with real
// waits, and certificate checks.
#include <gtest/gtest.h>

#include <chrono>
#include <optional>

#include "relay/base64.h"
#include "relay/relay.h"
#include "relay/test_helpers.h"
#include "relayd/server.h"
#include "relayd/testcert.h"
#include "support/testsupport.h"

namespace kelvra {
namespace {

using std::chrono::milliseconds;
using 시험::대기기록;
using 시험::환경바꿈;

constexpr char 시험코드[] = "QRSTU-VWXYZ";

서버설정 시험설정() {
  서버설정 s;
  s.방.심사자들 = {{"reviewer", "secret"}};
  s.방.티어 = "lab";
  s.시험고장 = true;
  return s;
}

class RelayService : public ::testing::Test {
 protected:
  void SetUp() override { ASSERT_TRUE(relay_.서버()) << relay_.시작오류().문(); }
  void 고장(std::string 방법, std::string 경로, int 상태, int 횟수) {
    relay_.서버()->고장들().추가({std::move(방법), std::move(경로), 상태, milliseconds(0), 횟수});
  }
  std::shared_ptr<릴레이> 열린방(릴레이선택 선택 = {}) {
    auto r = 릴레이만들기(relay_.origin() + "///", 시험코드, std::move(선택));
    const auto [답, 오] = r->방열기("A&B");
    EXPECT_FALSE(오) << 오.문();
    EXPECT_EQ(답.상태, 200);
    return r;
  }

  실행중릴레이 relay_{시험설정()};
};

// A host opens the room, a viewer logs in, joins and trades frames and input.
TEST_F(RelayService, HostAndViewerFlow) {
  const auto 호스트 = 열린방();
  EXPECT_EQ(호스트->티어(), "lab");
  EXPECT_EQ(호스트->방열기("A&B").first.상태, 409);

  const auto 뷰어 = 릴레이만들기(relay_.origin() + "/", "qrstuvwxyz");
  EXPECT_EQ(뷰어->입장().first.상태, 401);  // no token, no bearer header
  const auto [거절, 거절오] = 뷰어->로그인("reviewer", "wrong");
  EXPECT_EQ(거절, "");
  EXPECT_FALSE(거절오);
  EXPECT_EQ(뷰어->토큰(), "");
  const auto [토큰, 오] = 뷰어->로그인("reviewer", "secret");
  ASSERT_FALSE(오) << 오.문();
  ASSERT_FALSE(토큰.empty());
  EXPECT_EQ(뷰어->입장().first.상태, 200);

  // The host name went out as A\u0026B and came back as A&B.
  auto 사전 = 호스트->상태().first.사전();
  EXPECT_EQ(사전["host"], "A&B");
  EXPECT_EQ(사전["viewer"], "reviewer");

  // Frames: the newest above after; nothing newer gives 204.
  ASSERT_EQ(호스트->프레임올리기(바이트로("frame 1")).first.상태, 200);
  ASSERT_EQ(호스트->프레임올리기(바이트로("frame 2")).first.상태, 200);
  auto [봉인본, 순번, 받기오] = 뷰어->프레임원본받기(0);
  ASSERT_FALSE(받기오) << 받기오.문();
  EXPECT_EQ(순번, 2);
  EXPECT_EQ(문자열로(개봉(봉인본, 뷰어->암호키()).first), "frame 2");
  const 받은몸 없음 = 뷰어->프레임원본받기(순번);
  EXPECT_TRUE(없음.몸.empty());
  EXPECT_EQ(없음.순번, -1);
  EXPECT_FALSE(없음.오);

  // Input: the bearer header reaches the relay, bodies come in order.
  ASSERT_EQ(뷰어->입력올리기(바이트로("key a")).first.상태, 200);
  ASSERT_EQ(뷰어->입력올리기v3(바이트로("key b")).first.상태, 200);
  const 받은몸 첫 = 호스트->입력원본받기(0);
  EXPECT_EQ(문자열로(개봉(첫.몸, 호스트->암호키()).first), "key a");
  const 받은몸 둘 = 호스트->입력원본받기(첫.순번);
  EXPECT_GT(둘.순번, 첫.순번);
  EXPECT_EQ(b64풀기(둘.몸).first, 바이트열로("key b"));
  EXPECT_EQ(호스트->입력원본받기(둘.순번).순번, -1);

  // Blobs: each handed out once, in order, then 204.
  for (const char* 몸 : {"one", "two"})
    ASSERT_EQ(뷰어->블롭올리기("up", 바이트로(몸)).first.상태, 200);
  for (const char* 기대 : {"one", "two"}) {
    const 받은몸 블롭 = 호스트->블롭받기("up", 0);
    ASSERT_FALSE(블롭.오) << 블롭.오.문();
    EXPECT_EQ(b64풀기(블롭.몸).first, 바이트열로(기대));
  }
  EXPECT_TRUE(호스트->블롭받기("up", 0).몸.empty());
}

TEST_F(RelayService, ClosedRoomGivesStatusErrors) {
  const auto r = 열린방();
  ASSERT_EQ(r->닫기().first.상태, 200);
  EXPECT_EQ(r->상태().first.상태, 404);

  const 받은몸 블롭 = r->블롭받기("down", 0);
  EXPECT_TRUE(블롭.오.상태인가(404));
  EXPECT_EQ(블롭.오.문(), "서버 404");
  const 받은몸 입력 = r->입력원본받기(0);
  EXPECT_TRUE(입력.오.상태인가(404));
  const 받은몸 프레임 = r->프레임원본받기(0);
  EXPECT_EQ(프레임.오.문(), "서버 404");
  EXPECT_FALSE(프레임.오.상태인가(404));  // a plain error: callers cannot test the status
  for (const 받은몸* b : {&블롭, &입력, &프레임}) {
    EXPECT_TRUE(b->몸.empty());
    EXPECT_EQ(b->순번, -1);
  }
}

TEST_F(RelayService, RetriedStatusesAndRecordedWaits) {
  대기기록 대기;
  const auto r = 열린방(대기.선택());

  고장("GET", "/status", 503, 3);
  const auto [셋째, 오] = r->상태();
  EXPECT_FALSE(오) << 오.문();
  EXPECT_EQ(셋째.상태, 503);  // the third 503 is an answer
  EXPECT_EQ(*대기.기록, (std::vector<milliseconds>{milliseconds(400), milliseconds(800)}));

  대기.기록->clear();
  고장("GET", "/status", 404, 1);
  EXPECT_EQ(r->상태().first.상태, 404);
  EXPECT_TRUE(대기.기록->empty());
  EXPECT_EQ(r->상태().first.상태, 200);  // the 404 was not retried: the fault was used once

  // An answer of 200 without "X-Kelvra-Seq" still hands out its body.
  고장("GET", "/frame", 200, 1);
  const 받은몸 받음 = r->프레임원본받기(0);
  EXPECT_FALSE(받음.오);
  EXPECT_FALSE(받음.몸.empty());
  EXPECT_EQ(받음.순번, -1);
}

// One real wait: 503 then 200 returns after at least 400 ms.
TEST_F(RelayService, RealWaitBeforeSecondAttempt) {
  const auto r = 열린방();
  고장("GET", "/status", 503, 1);
  const auto 시작 = std::chrono::steady_clock::now();
  const auto [답, 오] = r->상태();
  const auto 걸림 = std::chrono::steady_clock::now() - 시작;
  EXPECT_FALSE(오);
  EXPECT_EQ(답.상태, 200);
  EXPECT_GE(걸림, milliseconds(400));
  EXPECT_LT(걸림, std::chrono::seconds(10));
}

// The time-out bounds each attempt; a relay that does not answer in time is a
// transport error, retried like one.
TEST_F(RelayService, SlowAnswerTimesOutEachAttempt) {
  대기기록 대기;
  릴레이선택 선택 = 대기.선택();
  선택.시간제한 = milliseconds(200);
  const auto r = 열린방(선택);
  relay_.서버()->고장들().추가({"GET", "/status", 0, milliseconds(20000), 3});
  const auto 시작 = std::chrono::steady_clock::now();
  const auto [답, 오] = r->상태();
  EXPECT_TRUE(오);
  EXPECT_EQ(답.상태, 0);
  EXPECT_EQ(대기.기록->size(), 2u);
  EXPECT_LT(std::chrono::steady_clock::now() - 시작, std::chrono::seconds(10));
}

TEST(RelayServiceTls, SelfSignedRefusedUnlessTrustedThroughSslCertFile) {
  시험::임시폴더 폴더;
  const 자체서명 인증 = 자체서명만들기(폴더.경로());
  ASSERT_FALSE(인증.오) << 인증.오.문();
  서버설정 s = 시험설정();
  s.인증서 = 인증.인증서.string();
  s.개인키 = 인증.개인키.string();
  실행중릴레이 relay(s);
  ASSERT_TRUE(relay.서버()) << relay.시작오류().문();
  ASSERT_TRUE(relay.origin().starts_with("https://")) << relay.origin();

  {
    // By default only the system trust store counts, and it lacks our CA.
    환경바꿈 기본("SSL_CERT_FILE", std::nullopt);
    대기기록 대기;
    const auto r = 릴레이만들기(relay.origin(), 시험코드, 대기.선택());
    const auto [답, 오] = r->방열기("host");
    EXPECT_TRUE(오);
    EXPECT_EQ(답.상태, 0);
    EXPECT_EQ(대기.기록->size(), 2u);  // a TLS failure is a transport error
  }
  {
    환경바꿈 믿음("SSL_CERT_FILE", 인증.인증서.string());
    const auto r = 릴레이만들기(relay.origin(), 시험코드);
    const auto [답, 오] = r->방열기("host");
    EXPECT_FALSE(오) << 오.문();
    EXPECT_EQ(답.상태, 200);
    EXPECT_EQ(r->티어(), "lab");
  }
}

}  // namespace
}  // namespace kelvra

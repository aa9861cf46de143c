// The legacy view mode as a process against our relay service on loopback,
// with the test in the host's seat through the relay client.
#include <gtest/gtest.h>

#include <atomic>
#include <fstream>
#include <sstream>
#include <thread>

#include "relay/protocol.h"
#include "relay/relay.h"
#include "relayd/server.h"
#include "support/testsupport.h"

namespace kelvra {
namespace {

namespace fs = std::filesystem;
using namespace std::chrono_literals;

constexpr char 코드[] = "ABCDE-FGHIJ";
// Every view-mode run prints 배너 first; a run stopped by a precondition prints only 배너 followed by
// 엔터.
const std::string 배너 = "켈브라원격지원 윈도우 호스트 1.1.1 (linux/amd64)\n";
const std::string 엔터 = "\nEnter 를 누르면 닫힙니다";

class ViewerProcess : public ::testing::Test {
 protected:
  void SetUp() override {
    서버설정 s;
    s.방.심사자들 = {{"rev", "pw"}};
    s.시험고장 = true;
    // Counts every request the relay answers, and separately the successful frame GETs. The tests
    // use the second count to know how many frames the viewer has fetched.
    s.관찰 = [this](std::string_view 방법, std::string_view 경로, int 상태) {
      ++요청수;
      if (방법 == "GET" && 경로.ends_with("/frame") && 상태 == 200) ++프레임답수;
    };
    relay = std::make_unique<실행중릴레이>(s);
    ASSERT_NE(relay->서버(), nullptr) << relay->시작오류().문();
  }

  // Puts the binary, -mode view and this relay's origin in front of 인자. The default environment
  // carries the login that SetUp registered.
  std::unique_ptr<시험::배경프로세스> 뷰어(std::vector<std::string> 인자,
                                           std::vector<std::string> 환경 = {
                                               "KELVRA_REVIEW_ID=rev", "KELVRA_REVIEW_PW=pw"}) {
    인자.insert(인자.begin(), {시험::빌드경로("src/entry/kelvra-remote-host").string(), "-mode",
                               "view", "-origin", relay->origin()});
    return std::make_unique<시험::배경프로세스>(인자, 환경);
  }

  // Waits until 조건 holds; false after 10 s.
  template <class F>
  static bool 될때까지(F 조건) {
    // 1000 tries of 10 ms each give the 10 s limit.
    for (int i = 0; i < 1000; ++i) {
      if (조건()) return true;
      std::this_thread::sleep_for(10ms);
    }
    return false;
  }

  시험::임시폴더 폴더;
  std::unique_ptr<실행중릴레이> relay;
  // These counters are atomic because the relay's callback updates them while the test thread
  // polls them.
  std::atomic<int> 요청수{0}, 프레임답수{0};
};

// Each case leaves out one precondition. A missing -code is reported before a missing login, even
// when both are missing. A missing login is reported before a missing -out. -legacy does not skip
// the -out check.
TEST_F(ViewerProcess, PreconditionsInOrderBeforeAnyRequest) {
  const std::string 코드없음 = "오류: view 모드는 -code 가 필요합니다\n";
  const std::string 환경없음 = "오류: 환경변수 KELVRA_REVIEW_ID / KELVRA_REVIEW_PW 가 필요합니다\n";
  const std::string 출력없음 = "오류: view 모드는 -out <디렉토리> 가 필요합니다\n";
  const std::string 나갈곳 = (폴더.경로() / "out").string();
  struct 경우 {
    std::vector<std::string> 인자;
    std::vector<std::string> 환경;
    std::string 표준오류;
  };
  for (const 경우& c : std::vector<경우>{
           {{}, {"KELVRA_REVIEW_ID=", "KELVRA_REVIEW_PW="}, 코드없음},
           {{"-out", 나갈곳}, {"KELVRA_REVIEW_ID=rev", "KELVRA_REVIEW_PW=pw"}, 코드없음},
           {{"-code", 코드}, {"KELVRA_REVIEW_ID=", "KELVRA_REVIEW_PW="}, 환경없음},
           {{"-code", 코드, "-out", 나갈곳},
            {"KELVRA_REVIEW_ID=rev", "KELVRA_REVIEW_PW="},
            환경없음},
           {{"-code", 코드, "-out", 나갈곳},
            {"KELVRA_REVIEW_ID=", "KELVRA_REVIEW_PW=pw"},
            환경없음},
           {{"-code", 코드}, {"KELVRA_REVIEW_ID=rev", "KELVRA_REVIEW_PW=pw"}, 출력없음},
           {{"-code", 코드, "-legacy"}, {"KELVRA_REVIEW_ID=rev", "KELVRA_REVIEW_PW=pw"}, 출력없음},
       }) {
    auto p = 뷰어(c.인자, c.환경);
    EXPECT_EQ(p->끝기다리기(), 1) << c.표준오류;
    EXPECT_EQ(p->표준오류(), c.표준오류);
    EXPECT_EQ(p->표준출력(), 배너 + 엔터);
  }
  // Zero requests shows every check runs before the relay is contacted, and no output folder is
  // created.
  EXPECT_EQ(요청수, 0) << "no request before the preconditions hold";
  EXPECT_FALSE(fs::exists(나갈곳));
}

TEST_F(ViewerProcess, SavesFramesReportsDamageAndSendsOneInput) {
  auto 호스트 = 릴레이만들기(relay->origin(), 코드);
  ASSERT_EQ(호스트->방열기("pc").first.상태, 200);
  const fs::path 나갈곳 = 폴더.경로() / "a" / "b";
  auto p = 뷰어({"-code", 코드, "-out", 나갈곳.string(), "-frames", "0", "-legacy"});

  // Waits until the relay's status names "rev" as viewer, so later uploads meet a viewer already
  // in the room.
  ASSERT_TRUE(될때까지([&] {
    const auto [답, 오] = 호스트->상태();
    return !오 && 답.사전().contains("viewer") && 답.사전()["viewer"] == "rev";
  })) << p->표준출력();
  // A body sealed under another code's key: damaged, and the same body again
  // on the second fetch, so the viewer moves past it.
  const auto [남의것, 봉인오] = 봉인(바이트로("x"), 키("ZZZZZZZZZZ"));
  ASSERT_FALSE(봉인오);
  ASSERT_EQ(호스트->원본올리기(남의것).first.상태, 200);
  // Two successful frame answers mean the damaged body was fetched and then fetched again.
  ASSERT_TRUE(될때까지([&] { return 프레임답수 >= 2; }));
  // Each frame waits until the viewer fetched the last one, so none is skipped.
  for (int k = 1; k <= 3; ++k) {
    ASSERT_EQ(호스트->프레임올리기(바이트로("jpeg-" + std::to_string(k))).first.상태, 200);
    ASSERT_TRUE(될때까지([&] { return 프레임답수 >= 2 + k; })) << k;
  }
  ASSERT_EQ(p->끝기다리기(), 0) << p->표준오류();

  for (int k = 1; k <= 3; ++k) {
    std::ifstream 파일(나갈곳 / ("frame-" + std::to_string(k) + ".jpg"), std::ios::binary);
    std::stringstream 내용;
    내용 << 파일.rdbuf();
    EXPECT_EQ(내용.str(), "jpeg-" + std::to_string(k));
  }
  EXPECT_FALSE(fs::exists(나갈곳 / "frame-4.jpg"));

  std::vector<std::string> 줄들;
  std::istringstream 출력(p->표준출력());
  for (std::string 줄; std::getline(출력, 줄);) 줄들.push_back(줄);
  ASSERT_EQ(줄들.size(), 10u) << p->표준출력();
  EXPECT_EQ(줄들[1], "로그인 티 · 아이디 길이 3 · 비밀번호 길이 2 · 토큰 길이 64");
  EXPECT_EQ(줄들[2], "입장 200 · 티어 local");
  EXPECT_EQ(줄들[3], "손상 프레임 seq=1 크기=29 · 재수신 seq=1 크기=29 같은본문=true 재개봉=실패");
  for (int k = 1; k <= 3; ++k) {
    // The seq is k+1 because seq 1 went to the damaged body, and "jpeg-k" is 6 bytes.
    const std::string 앞 =
        "프레임 " + std::to_string(k) + " 저장 seq=" + std::to_string(k + 1) + " 6B 경과ms=";
    EXPECT_EQ(줄들[static_cast<size_t>(3 + k)].substr(0, 앞.size()), 앞);
  }
  EXPECT_EQ(줄들[7], "프레임 수신 3 · 손상 1");
  EXPECT_EQ(줄들[8], "입력 올리기 200 {\"seq\":1}");
  // frame 4 counts the damaged body plus the three saved frames.
  EXPECT_EQ(줄들[9], "상태 200 {\"frame\":4,\"host\":\"pc\",\"input\":1,\"viewer\":\"rev\"}");

  // Reads inputs from the start: exactly one, seq 1, and once opened with the room key it is a
  // single move to the centre (0.5, 0.5).
  const auto [입력, 순번, 받기오] = 호스트->입력원본받기(0);
  ASSERT_FALSE(받기오);
  EXPECT_EQ(순번, 1);
  const auto [평문, 개봉오] = 개봉(입력, 호스트->암호키());
  ASSERT_FALSE(개봉오);
  EXPECT_EQ(문자열로(평문), R"([{"t":"move","x":0.5,"y":0.5}])");
}

// Each case gets a new host client on the same code and expects exit status 1 with exactly the
// given stderr.
TEST_F(ViewerProcess, FailuresOfTheRelayCalls) {
  struct 경우 {
    const char* 이름;
    bool 방열기;
    std::vector<고장규칙> 고장들;
    std::vector<std::string> 환경;
    std::string 표준오류;
  };
  const std::vector<std::string> 심사자 = {"KELVRA_REVIEW_ID=rev", "KELVRA_REVIEW_PW=pw"};
  for (const 경우& c : std::vector<경우>{
           {"refused login",
            true,
            {},
            {"KELVRA_REVIEW_ID=rev", "KELVRA_REVIEW_PW=no"},
            "오류: 로그인 실패 (토큰 없음)\n"},
           {"no such room",
            false,
            {},
            심사자,
            "오류: 입장 실패 404 {\"error\":\"방이 없습니다\"}\n"},
           {"frame download fails",
            true,
            {{"GET", "/frame", 500, {}, 1}},
            심사자,
            "오류: 프레임 받기 오류: 서버 500\n"},
       }) {
    auto 호스트 = 릴레이만들기(relay->origin(), 코드);
    // "no such room" opens no room, so the viewer's entry gets 404.
    if (c.방열기) {
      ASSERT_EQ(호스트->방열기("pc").first.상태, 200) << c.이름;
    }
    for (const 고장규칙& 규칙 : c.고장들) relay->서버()->고장들().추가(규칙);
    auto p = 뷰어({"-code", 코드, "-out", 폴더.경로().string()}, c.환경);
    EXPECT_EQ(p->끝기다리기(), 1) << c.이름;
    EXPECT_EQ(p->표준오류(), c.표준오류) << c.이름;
    // Closes the room so that the next case starts without it. The "no such room" case needs this,
    // since it follows a case that opened the room.
    if (c.방열기) 호스트->닫기();
  }
}

}  // namespace
}  // namespace kelvra

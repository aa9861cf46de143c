// v3 runs through a flaky relay: our relay service in this process with its
// fault controls, the host on the test image and the scripted viewer as
// processes. A fault goes in once the host has locked onto the viewer, so
// that it meets the run's own traffic: screens, commands and control blobs.
#include <gtest/gtest.h>
#include <signal.h>

#include <functional>
#include <string>
#include <thread>

#include "support/v3run.h"
#include "testtools/runners.h"
#include "testtools/v3view.h"

namespace kelvra {
namespace {

using namespace std::chrono_literals;
using 시험::V3Run;

constexpr char 잠금줄[] = "[v3] 뷰어 에포크 잠금";
const std::vector<std::string> 대본 = {"-cmds", "6", "-keyreq", "2", "-frames", "8"};

고장규칙 규칙(std::string 방법, std::string 경로, int 횟수) {
  고장규칙 r;
  r.방법 = std::move(방법);
  r.경로 = std::move(경로);
  r.횟수 = 횟수;
  r.기간 = 30s;
  return r;
}

고장규칙 상태고장(std::string 방법, std::string 경로, int 상태, int 횟수 = 2) {
  고장규칙 r = 규칙(std::move(방법), std::move(경로), 횟수);
  r.상태 = 상태;
  return r;
}

고장규칙 지연고장(std::chrono::milliseconds 지연, int 횟수) {
  고장규칙 r = 규칙("", "", 횟수);
  r.지연 = 지연;
  return r;
}

고장규칙 본문고장(고장단계 단계, 본문변경 변경, std::string 방법, std::string 경로, size_t 위치,
                  int 횟수 = 1) {
  고장규칙 r = 규칙(std::move(방법), std::move(경로), 횟수);
  r.단계 = 단계;
  r.변경 = 변경;
  r.위치 = 위치;
  return r;
}

고장규칙 끊기(std::string 방법, std::string 경로, size_t 위치, int 횟수 = 2) {
  return 본문고장(고장단계::답본문, 본문변경::끊기, std::move(방법), std::move(경로), 위치, 횟수);
}

// Runs 고장 on a side thread once the host has locked onto the viewer.
class 고장주입 {
 public:
  고장주입(시험::배경프로세스& 호스트, std::function<void()> 고장)
      : 실_([&호스트, 고장 = std::move(고장), this] {
          if (호스트.줄기다리기(잠금줄, 40).empty()) return;
          고장();
          걸림_ = true;
        }) {}
  ~고장주입() { 기다리기(); }
  // True once the fault went in.
  bool 기다리기() {
    if (실_.joinable()) 실_.join();
    return 걸림_;
  }

 private:
  bool 걸림_ = false;
  std::thread 실_;
};

struct 고장경우 {
  std::string 이름;
  std::string 경로;  // the viewer's -path
  고장규칙 고장;
};
// Test logs name the case, not the bytes of the record.
void PrintTo(const 고장경우& c, std::ostream* os) { *os << c.이름; }

// One viewer run with the case's fault going in once the host has locked onto
// the viewer; 호스트 is the host of that run.
class V3FaultRun : public V3Run, public ::testing::WithParamInterface<고장경우> {
 protected:
  시험::실행결과 고장속실행(const std::vector<std::string>& 대본) {
    호스트 = 호스트시작({});
    고장주입 주입(*호스트, [&] { relay->서버()->고장들().추가(GetParam().고장); });
    auto r = 뷰어(GetParam().경로, 1, 대본);
    EXPECT_TRUE(주입.기다리기()) << 호스트->표준출력();
    EXPECT_GE(relay->서버()->고장들().적용수(), 1) << "the fault met the run's traffic";
    return r;
  }
  // Ctrl+C ends the host cleanly.
  void 호스트끝내기() {
    호스트->신호보내기(SIGINT);
    EXPECT_EQ(호스트->끝기다리기(20), 0) << 호스트->표준출력() << 호스트->표준오류();
  }

  std::unique_ptr<시험::배경프로세스> 호스트;
};

class V3Faults : public V3FaultRun {};

// Status bursts, slow answers, answers cut mid-body and upload bodies that
// reach the host altered: the run still succeeds, every command is confirmed
// exactly once, and both ledgers hold the same rows.
TEST_P(V3Faults, RunSucceedsWithEveryCommandConfirmedOnce) {
  const auto r = 고장속실행(대본);
  ASSERT_EQ(r.상태, 0) << r.표준출력 << r.표준오류;
  EXPECT_NE(r.표준출력.find(" · 명령 6/6 확인 · "), std::string::npos) << r.표준출력;
  EXPECT_NE(r.표준출력.find("검사 0불일치 · 키프레임"), std::string::npos) << r.표준출력;
  호스트끝내기();
  const auto 비교 = 장부비교(1);
  EXPECT_EQ(비교.상태, 0) << 비교.표준출력 << 비교.표준오류;
}

INSTANTIATE_TEST_SUITE_P(
    EveryKind, V3Faults,
    ::testing::Values(
        고장경우{"ScreenPoll503", "relay", 상태고장("GET", "/frame", 503)},
        고장경우{"ScreenUpload502", "relay", 상태고장("POST", "/frame", 502)},
        고장경우{"CommandUpload504", "relay", 상태고장("POST", "/input", 504)},
        고장경우{"BlobBurst503", "relay", 상태고장("", "/blob", 503)},
        고장경우{"BlobBurstOnDirect502", "direct", 상태고장("", "/blob", 502, 4)},
        고장경우{"SlowAnswers", "relay", 지연고장(1500ms, 4)},
        고장경우{"SlowAnswersOnDirect", "direct", 지연고장(1500ms, 4)},
        고장경우{"ScreenAnswerCut", "relay", 끊기("GET", "/frame", 5)},
        고장경우{"CommandUploadAnswerCut", "relay", 끊기("POST", "/input", 0)},
        고장경우{"BlobUploadAnswerCut", "relay", 끊기("POST", "/blob", 0)},
        고장경우{"CommandUploadFlipped", "relay",
                 본문고장(고장단계::올림본문, 본문변경::뒤집기, "POST", "/input", 40)},
        고장경우{"ControlUploadTruncated", "relay",
                 본문고장(고장단계::올림본문, 본문변경::자르기, "POST", "/blob", 30)}),
    [](const auto& info) { return info.param.이름; });

class V3Damage : public V3FaultRun {};

// Screen bodies altered or truncated on their way through the relay fail the
// viewer's run as damage. Stored screens are altered from the lock on: the
// relay keeps only the latest, so one altered screen can be replaced unseen.
TEST_P(V3Damage, RunFailsAsDamage) {
  const auto r = 고장속실행({"-cmds", "2", "-keyreq", "0", "-frames", "8", "-hold", "10"});
  EXPECT_EQ(r.상태, 1) << r.표준출력;
  EXPECT_NE(r.표준오류.find("오류: 손상 감지: "), std::string::npos) << r.표준오류;
  호스트끝내기();
}

INSTANTIATE_TEST_SUITE_P(
    EveryKind, V3Damage,
    ::testing::Values(
        고장경우{"DownloadFlipped", "relay",
                 본문고장(고장단계::답본문, 본문변경::뒤집기, "GET", "/frame", 40)},
        고장경우{"DownloadTruncated", "relay",
                 본문고장(고장단계::답본문, 본문변경::자르기, "GET", "/frame", 100)},
        고장경우{"UploadFlipped", "relay",
                 본문고장(고장단계::올림본문, 본문변경::뒤집기, "POST", "/frame", 40, 100000)},
        고장경우{"UploadTruncated", "relay",
                 본문고장(고장단계::올림본문, 본문변경::자르기, "POST", "/frame", 100, 100000)}),
    [](const auto& info) { return info.param.이름; });

struct 방잃음경우 {
  std::string 이름;
  std::string 경로;
  std::function<void(릴레이서버&)> 고장;
};
void PrintTo(const 방잃음경우& c, std::ostream* os) { *os << c.이름; }

class V3RoomLost : public V3Run, public ::testing::WithParamInterface<방잃음경우> {};

// The room goes while the run is under way: the host says so and ends by
// itself with status 0, and the viewer ends with the same error instead of
// waiting out its script.
TEST_P(V3RoomLost, HostAndViewerEndWithTheRoomGone) {
  const 방잃음경우& c = GetParam();
  auto 호스트 = 호스트시작({});
  고장주입 주입(*호스트, [&] { c.고장(*relay->서버()); });
  const auto r = 뷰어(c.경로, 1, {"-cmds", "6", "-keyreq", "2", "-frames", "1000"});
  ASSERT_TRUE(주입.기다리기()) << 호스트->표준출력();
  EXPECT_EQ(r.상태, 1) << r.표준출력;
  EXPECT_NE(r.표준오류.find("오류: 방이 닫혔습니다 (서버 404)"), std::string::npos) << r.표준오류;
  EXPECT_FALSE(호스트->줄기다리기("방이 닫혔습니다 (서버 404)", 30).empty()) << 호스트->표준출력();
  EXPECT_EQ(호스트->끝기다리기(30), 0) << 호스트->표준출력() << 호스트->표준오류();
  EXPECT_EQ(호스트->표준출력().find("방을 닫았습니다"), std::string::npos)
      << "a lost room is not closed again";
}

INSTANTIATE_TEST_SUITE_P(
    EveryKind, V3RoomLost,
    ::testing::Values(방잃음경우{"Deleted", "relay",
                                 [](릴레이서버& s) { s.방들().방지우기(시험::시험방아이디()); }},
                      방잃음경우{"DeletedOnDirect", "direct",
                                 [](릴레이서버& s) { s.방들().방지우기(시험::시험방아이디()); }},
                      방잃음경우{"Answers404", "relay",
                                 [](릴레이서버& s) {
                                   s.고장들().추가(상태고장(
                                       "", "/api/room/" + 시험::시험방아이디() + "/", 404, 100000));
                                 }},
                      방잃음경우{"RelayRestarted", "relay",
                                 [](릴레이서버& s) { ASSERT_TRUE(s.다시시작(1000ms)); }}),
    [](const auto& info) { return info.param.이름; });

// The X server the host captures and injects into goes away in the middle of
// a run: the host reports the lost display for the commands that follow and
// lives on until Ctrl+C.
TEST_F(V3Run, HostLivesOnWhenItsXServerGoes) {
  auto 화면 = std::make_unique<시험::가상화면>(640, 480);
  if (!화면->시작됨()) GTEST_SKIP() << "Xvfb is not available";
  auto 호스트 = 호스트시작({}, true);
  설정 cfg = 뷰어설정("relay", 1);
  cfg.Hold = 8;
  cfg.Cmds = 1;
  cfg.KeyReq = 0;
  cfg.Frames = 1;
  cfg.Hook = [&](v3뷰어& v) {
    화면.reset();
    for (int i = 1; i <= 3; ++i) {
      v.명령보내기(시험명령(i));
      std::this_thread::sleep_for(150ms);
    }
  };
  뷰어실행(cfg);  // its verdict does not matter: no screen comes any more
  EXPECT_FALSE(호스트->줄기다리기("입력 주입 오류: X 연결 끊김", 10).empty())
      << 호스트->표준출력() << 호스트->표준오류();
  EXPECT_EQ(호스트->끝기다리기(2), -1) << 호스트->표준출력() << 호스트->표준오류();
  호스트->신호보내기(SIGINT);
  EXPECT_EQ(호스트->끝기다리기(20), 0) << 호스트->표준출력() << 호스트->표준오류();
}

}  // namespace
}  // namespace kelvra

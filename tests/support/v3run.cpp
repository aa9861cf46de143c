/*
 * Runs the v3 end-to-end fixture. SetUp starts an in-process relay with one reviewer login
 * ("rev"/"pw") and its test faults enabled, and every helper reads `relay->origin()`, so SetUp
 * must run first. 호스트시작 and 뷰어 launch the kelvra-remote-host binary as host or as view-mode
 * process against that relay, with 시험코드 and paths inside the fixture's temporary folder. 뷰어설정
 * gives the same view options for an in-process run. 장부비교 then feeds both sides' ledger files to
 * kelvra-ledgercmp.
 */
#include "support/v3run.h"

#include <stdlib.h>

#include <sstream>

#include "relay/protocol.h"

namespace kelvra::시험 {

namespace fs = std::filesystem;

// getline drops the trailing empty piece, so "a\nb\n" gives two lines and "" gives none.
std::vector<std::string> 줄들(const std::string& 글) {
  std::vector<std::string> 결과;
  std::stringstream s(글);
  for (std::string 줄; std::getline(s, 줄);) 결과.push_back(줄);
  return 결과;
}

// Counts every entry and keeps the last one, so the result is a path only when exactly one entry
// exists; zero or two entries give an empty path.
fs::path 장부파일(const fs::path& 폴더) {
  fs::path 찾음;
  int n = 0;
  // A folder that was never created returns empty here instead of reaching directory_iterator,
  // which throws on a missing path.
  if (!fs::exists(폴더)) return {};
  for (const auto& 항목 : fs::directory_iterator(폴더)) {
    찾음 = 항목.path();
    ++n;
  }
  return n == 1 ? 찾음 : fs::path();
}

void V3Run::SetUp() {
  서버설정 s;
  s.방.심사자들 = {{"rev", "pw"}};
  s.시험고장 = true;
  relay = std::make_unique<실행중릴레이>(s);
  ASSERT_NE(relay->서버(), nullptr) << relay->시작오류().문();
}

// The fixed options go in front of the caller's 인자, so the caller's options come after them. A
// headless host also gets -test-image and an empty DISPLAY.
std::unique_ptr<배경프로세스> V3Run::호스트시작(std::vector<std::string> 인자, bool 화면있음) {
  인자.insert(인자.begin(),
              {빌드경로("src/entry/kelvra-remote-host").string(), "-origin", relay->origin(),
               "-code", 시험코드, "-lan-loopback", "-log", (폴더.경로() / "접속기록.psv").string(),
               "-ledger-dir", 호스트장부().string()});
  if (!화면있음) 인자.push_back("-test-image");
  std::vector<std::string> 환경;
  if (!화면있음) 환경.push_back("DISPLAY=");
  auto 호스트 = std::make_unique<배경프로세스>(인자, 환경);
  EXPECT_FALSE(호스트->줄기다리기("접속 기록: ").empty()) << 호스트->표준오류();
  return 호스트;
}

실행결과 V3Run::뷰어(const std::string& 경로, int 회차, std::vector<std::string> 더) {
  std::vector<std::string> 인자 = {빌드경로("src/entry/kelvra-remote-host").string(),
                                   "-mode",
                                   "view",
                                   "-origin",
                                   relay->origin(),
                                   "-code",
                                   시험코드,
                                   "-path",
                                   경로,
                                   "-lan-loopback",
                                   "-out",
                                   (폴더.경로() / "out").string(),
                                   "-report",
                                   보고경로().string(),
                                   "-ledger-dir",
                                   뷰어장부(회차).string(),
                                   "-hold",
                                   "60"};
  인자.insert(인자.end(), 더.begin(), 더.end());
  // The login matches the reviewer that SetUp registered on the relay.
  배경프로세스 p(인자, {"KELVRA_REVIEW_ID=rev", "KELVRA_REVIEW_PW=pw"});
  실행결과 r;
  // The 90 s wait is longer than the 60 s -hold, so a run that holds fully still ends inside the
  // wait.
  r.상태 = p.끝기다리기(90);
  r.표준출력 = p.표준출력();
  r.표준오류 = p.표준오류();
  return r;
}

// Overwrites any earlier values, and they stay set in this process after the test.
설정 V3Run::뷰어설정(const std::string& 경로, int 회차) {
  ::setenv("KELVRA_REVIEW_ID", "rev", 1);
  ::setenv("KELVRA_REVIEW_PW", "pw", 1);
  설정 cfg;
  cfg.모드 = "view";
  cfg.Origin = relay->origin();
  cfg.코드 = 시험코드;
  cfg.Path = 경로;
  cfg.LanLoopback = true;
  cfg.Out = (폴더.경로() / "out").string();
  cfg.Report = 보고경로().string();
  cfg.LedgerDir = 뷰어장부(회차).string();
  cfg.Hold = 60;
  return cfg;
}

// Each ledger folder must hold exactly one file; otherwise 장부파일 passes an empty path to the tool.
실행결과 V3Run::장부비교(int 회차) {
  return 실행하기({빌드경로("tools/kelvra-ledgercmp").string(), 장부파일(호스트장부()).string(),
                   장부파일(뷰어장부(회차)).string()});
}

std::string 시험방아이디() { return 방(시험코드); }

}  // namespace kelvra::시험

// Runs the built program as a process and checks its exit status and output.
#include <gtest/gtest.h>

#include "support/testsupport.h"

namespace kelvra {
namespace {

using 시험::실행결과;

// Puts the built host's path in front as argv[0], so each test passes only its options; 입력 goes to
// standard input, which is closed after it.
실행결과 호스트(std::vector<std::string> 인자, const std::string& 입력 = "") {
  인자.insert(인자.begin(), 시험::빌드경로("src/entry/kelvra-remote-host").string());
  return 시험::실행하기(인자, 입력);
}

const std::string 배너 = "켈브라원격지원 윈도우 호스트 1.1.1 (linux/amd64)\n";
const std::string 엔터 = "\nEnter 를 누르면 닫힙니다";

TEST(EntryProcess, VersionPrintsOnlyTheVersionLine) {
  // Each list must print only the version line and exit 0, even when a -code or -mode that would
  // otherwise be checked comes before -version.
  for (const auto& 인자 : std::vector<std::vector<std::string>>{
           {"-version"}, {"-code", "ABCDEFGHI1", "-version"}, {"-mode", "HOST", "-version"}}) {
    const auto r = 호스트(인자);
    EXPECT_EQ(r.상태, 0);
    EXPECT_EQ(r.표준출력, "kelvra-remote-host 1.1.1\n");
    EXPECT_EQ(r.표준오류, "");
  }
}

TEST(EntryProcess, HelpAndBadOptions) {
  const auto 도움 = 호스트({"-h"});
  EXPECT_EQ(도움.상태, 0);
  EXPECT_NE(도움.표준출력.find("-fps int"), std::string::npos);

  // An unknown flag and a non-numeric -fps both end with status 2 and the usage text on standard
  // error, with nothing on standard output.
  for (const auto& 인자 : std::vector<std::vector<std::string>>{{"-bogus"}, {"-fps", "x"}}) {
    const auto r = 호스트(인자);
    EXPECT_EQ(r.상태, 2);
    EXPECT_EQ(r.표준출력, "");
    EXPECT_NE(r.표준오류.find("사용법:"), std::string::npos);
    EXPECT_NE(r.표준오류.find("-quality int"), std::string::npos);
  }
}

TEST(EntryProcess, InvalidCodeWaitsForEnterThenFails) {
  const std::string 문 = "오류: -code 는 알파벳 A-Z 와 숫자 2-7 로 된 10자여야 합니다\n";
  // "ABCDEFGHI1" has 10 characters but ends in 1, outside 2-7; "ABCDE" is too short. Both fail the
  // same check.
  for (const std::string 코드 : {"ABCDEFGHI1", "ABCDE"}) {
    // Closed standard input must not hang the wait.
    const auto r = 호스트({"-code", 코드, "-fps", "1"});
    EXPECT_EQ(r.상태, 1);
    EXPECT_EQ(r.표준오류, 문);
    EXPECT_EQ(r.표준출력, 엔터) << "no banner before the code check";
  }
  // With a newline on standard input, the wait ends on Enter and the run still fails with 1.
  EXPECT_EQ(호스트({"-code", "ABCDEFGHI1"}, "\n").상태, 1);
}

TEST(EntryProcess, UnknownModeIsQuoted) {
  // The lower-case, hyphenated code passes the check because the banner is printed. -fps 1 and
  // -scale 7 give no message, so the only error is the quoted mode.
  const auto r = 호스트({"-mode", "HOST", "-code", "abcde-fghij", "-fps", "1", "-scale", "7"});
  EXPECT_EQ(r.상태, 1);
  EXPECT_EQ(r.표준출력, 배너 + 엔터) << "the banner comes first, values are forced silently";
  EXPECT_EQ(r.표준오류, "오류: 알 수 없는 -mode \"HOST\"\n");
}

}  // namespace
}  // namespace kelvra

// The probe mode as a process against our relay service on loopback, with
// the relay's fault controls standing in for a relay that damages bodies.
#include <gtest/gtest.h>

#include <atomic>
#include <cctype>
#include <sstream>

#include "relayd/server.h"
#include "support/testsupport.h"

namespace kelvra {
namespace {

// Credentials for the account that SetUp gives the relay; tests override them to exercise login
// failures.
const std::vector<std::string> 심사자 = {"KELVRA_REVIEW_ID=rev", "KELVRA_REVIEW_PW=pw"};

class ProbeProcess : public ::testing::Test {
 protected:
  void SetUp() override {
    서버설정 s;
    s.방.심사자들 = {{"rev", "pw"}};
    s.시험고장 = true;
    // Counts each request the relay handles, so a case can prove that the probe never contacted
    // it.
    s.관찰 = [this](std::string_view, std::string_view, int) { ++요청수; };
    relay = std::make_unique<실행중릴레이>(s);
    ASSERT_NE(relay->서버(), nullptr) << relay->시작오류().문();
  }

  struct 결과 {
    int 상태;
    std::vector<std::string> 줄들;  // standard output after the banner
    std::string 표준오류;
  };

  // Runs probe mode against this relay and collects its status, standard error, and every line of
  // standard output after the first.
  결과 탐침(std::vector<std::string> 인자, const std::vector<std::string>& 환경 = 심사자) {
    인자.insert(인자.begin(), {시험::빌드경로("src/entry/kelvra-remote-host").string(), "-mode",
                               "probe", "-origin", relay->origin()});
    시험::배경프로세스 p(인자, 환경);
    결과 r{p.끝기다리기(60), {}, p.표준오류()};
    std::istringstream 출력(p.표준출력());
    std::string 줄;
    std::getline(출력, 줄);  // the banner
    while (std::getline(출력, 줄)) r.줄들.push_back(줄);
    return r;
  }

  std::unique_ptr<실행중릴레이> relay;
  // Written by 관찰 and reset and read by the test between runs.
  std::atomic<int> 요청수{0};
};

// Whether 줄 has the shape of 틀, where "{n}" stands for one or more decimal
// digits and "{hh}" for two lower-case hexadecimal digits.
bool 모양맞음(std::string_view 줄, std::string_view 틀) {
  // Walks the pattern and the line together: a placeholder consumes its digits from the line and
  // its own text from the pattern, and any other character must match exactly.
  while (!틀.empty()) {
    if (틀.starts_with("{n}")) {
      size_t n = 0;
      while (n < 줄.size() && std::isdigit(static_cast<unsigned char>(줄[n]))) ++n;
      if (n == 0) return false;
      줄.remove_prefix(n), 틀.remove_prefix(3);
    } else if (틀.starts_with("{hh}")) {
      // "{hh}" rejects upper-case digits: "0a" matches, "0A" does not.
      if (줄.size() < 2 || !std::isxdigit(static_cast<unsigned char>(줄[0])) ||
          !std::isxdigit(static_cast<unsigned char>(줄[1])) || std::isupper(줄[0]) ||
          std::isupper(줄[1])) {
        return false;
      }
      줄.remove_prefix(2), 틀.remove_prefix(4);
    } else {
      if (줄.empty() || 줄[0] != 틀[0]) return false;
      줄.remove_prefix(1), 틀.remove_prefix(1);
    }
  }
  // The line must be used up as well, so trailing text fails; "12ms" matches "{n}ms", but "12msx"
  // does not.
  return 줄.empty();
}

// A match line; 순번 is the relay's number of the body.
std::string 일치줄(int 번호, int 크기, int 순번 = 0) {
  // A 순번 of 0 means the relay's number equals 번호. 일치줄(2, 1000, 1) is for a second body that the
  // relay numbered 1 because the first upload was refused.
  return "#" + std::to_string(번호) + " 일치 " + std::to_string(크기) +
         "B 올리기 {n}ms 응답[relayd frame seq=" + std::to_string(순번 ? 순번 : 번호) +
         " stored=" + std::to_string(크기) + " local]";
}

TEST_F(ProbeProcess, CleanRelayReportsNoDamage) {
  const 결과 r = 탐침({});
  ASSERT_EQ(r.상태, 0) << r.표준오류;
  // A start line, one line per body (8), and an end line.
  ASSERT_EQ(r.줄들.size(), 10u);
  EXPECT_EQ(r.줄들[0], "탐침 시작 · 본문 118195B × 8 · 티어 local");
  for (int i = 1; i <= 8; ++i) {
    EXPECT_TRUE(모양맞음(r.줄들[static_cast<size_t>(i)], 일치줄(i, 118195)))
        << r.줄들[static_cast<size_t>(i)];
  }
  EXPECT_EQ(r.줄들[9], "탐침 끝 · 손상 0/8");
  EXPECT_EQ(relay->서버()->방들().방수(), 0u) << "the probe closes its room";
}

TEST_F(ProbeProcess, ByteInsertedAtAChunkBoundaryIsFound) {
  // The expected line: the stored body is one byte longer, 118196 bytes, and the first difference
  // is at offset 4096, with {hh} standing for the byte found there.
  relay->서버()->방들().삽입걸기({"", 4096, std::nullopt, 1});
  const 결과 r = 탐침({});
  ASSERT_EQ(r.상태, 0) << r.표준오류;
  ASSERT_EQ(r.줄들.size(), 10u);
  EXPECT_TRUE(모양맞음(r.줄들[1],
                       "#1 손상 원본 118195B → 저장 118196B (+1) 끼어든 수 1 · 4095/4096 배수 1 · "
                       "처음 4096({hh})  응답[relayd frame seq=1 stored=118196 local]"))
      << r.줄들[1];
  // Only body 1 is damaged; every later body must match.
  for (int i = 2; i <= 8; ++i) {
    EXPECT_TRUE(모양맞음(r.줄들[static_cast<size_t>(i)], 일치줄(i, 118195)))
        << r.줄들[static_cast<size_t>(i)];
  }
  EXPECT_EQ(r.줄들[9], "탐침 끝 · 손상 1/8");
}

TEST_F(ProbeProcess, FailuresBeforeAndDuringTheRun) {
  struct 경우 {
    const char* 이름;
    std::vector<고장규칙> 고장들;
    std::vector<std::string> 환경;
    int 상태;
    std::string 표준오류;           // whole, when the run fails
    std::vector<std::string> 줄들;  // whole output after the start line otherwise
    bool 요청없음 = false;
  };
  // Two-body runs of 1000-byte bodies; the failing cases compare standard error whole, and the
  // others compare the lines after the start line.
  const std::vector<경우> 경우들 = {
      {"no credentials",
       {},
       {"KELVRA_REVIEW_ID=rev", "KELVRA_REVIEW_PW="},
       1,
       "오류: 환경변수 KELVRA_REVIEW_ID / KELVRA_REVIEW_PW 가 필요합니다\n",
       {},
       true},
      {"refused login",
       {},
       {"KELVRA_REVIEW_ID=rev", "KELVRA_REVIEW_PW=wrong"},
       1,
       "오류: 로그인 실패: <nil>\n",
       {}},
      {"room refused",
       {{"POST", "/api/room/open", 500, {}, 1}},
       심사자,
       1,
       "오류: 방 열기 실패: <nil> 500\n",
       {}},
      {"join refused",
       {{"POST", "/api/room/join", 403, {}, 1}},
       심사자,
       1,
       "오류: 입장 실패: <nil> 403\n",
       {}},
      {"one upload refused",
       {{"POST", "/frame", 500, {}, 1}},
       심사자,
       0,
       "",
       {"#1 올리기 실패 <nil> 500", 일치줄(2, 1000, 1), "탐침 끝 · 손상 0/2"}},
      {"one body never comes back",
       {{"GET", "/frame", 500, {}, 20}},
       심사자,
       0,
       "",
       {"#1 되받기 실패 서버 500", 일치줄(2, 1000), "탐침 끝 · 손상 0/2"}},
  };
  // Each case's rules are added just before its run and cleared after it, so no case sees
  // another's faults.
  for (const 경우& c : 경우들) {
    for (const 고장규칙& 규칙 : c.고장들) relay->서버()->고장들().추가(규칙);
    요청수 = 0;
    const 결과 r = 탐침({"-frames", "2", "-probe-size", "1000"}, c.환경);
    EXPECT_EQ(r.상태, c.상태) << c.이름;
    EXPECT_EQ(r.표준오류, c.표준오류) << c.이름;
    if (c.상태 == 0) {
      // One extra line for the start line, which is checked on its own below.
      ASSERT_EQ(r.줄들.size(), c.줄들.size() + 1) << c.이름;
      EXPECT_EQ(r.줄들[0], "탐침 시작 · 본문 1000B × 2 · 티어 local") << c.이름;
      for (size_t k = 0; k < c.줄들.size(); ++k) {
        EXPECT_TRUE(모양맞음(r.줄들[k + 1], c.줄들[k])) << c.이름 << ": " << r.줄들[k + 1];
      }
    }
    // Only the case with an empty password expects no request, so the credentials must be checked
    // before any contact with the relay.
    if (c.요청없음) {
      EXPECT_EQ(요청수, 0) << c.이름;
    }
    // Every case, including the failures after the room opened, must leave no room behind.
    EXPECT_EQ(relay->서버()->방들().방수(), 0u)
        << c.이름 << ": the room is closed on every way out";
    relay->서버()->고장들().비우기();
  }
}

}  // namespace
}  // namespace kelvra

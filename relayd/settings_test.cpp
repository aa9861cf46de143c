// Flags over the settings file, reviewers from the file and the environment.
#include "relayd/settings.h"

#include <gtest/gtest.h>

#include <fstream>

#include "support/testsupport.h"

namespace kelvra {
namespace {

// Returns null for every name, so no reviewer comes from the environment.
const char* 빈환경(const char*) { return nullptr; }

TEST(RelaySettings, FlagsAndListenAddresses) {
  struct 경우 {
    std::vector<std::string> 인자;
    std::string 주소;
    int 포트;
    bool 실패;
  };
  // "--listen" works like "-listen", ":0" means loopback, and brackets are stripped from IPv6; a
  // missing port, 65536, a non-number, a flag without a value, -idle 0 (below its minimum of 1)
  // and an unknown flag all fail.
  for (const 경우& c : std::vector<경우>{
           {{}, "127.0.0.1", 0, false},
           {{"-listen", "127.0.0.1:8080"}, "127.0.0.1", 8080, false},
           {{"--listen", ":0"}, "127.0.0.1", 0, false},
           {{"-listen", "[::1]:443"}, "::1", 443, false},
           {{"-listen", "127.0.0.1"}, "", 0, true},
           {{"-listen", "127.0.0.1:65536"}, "", 0, true},
           {{"-listen", "127.0.0.1:x"}, "", 0, true},
           {{"-listen"}, "", 0, true},
           {{"-idle", "0"}, "", 0, true},
           {{"-bogus", "1"}, "", 0, true},
       }) {
    const 릴레이설정결과 r = 릴레이설정읽기(c.인자, 빈환경);
    EXPECT_EQ(static_cast<bool>(r.오), c.실패) << ::testing::PrintToString(c.인자);
    if (c.실패) continue;
    EXPECT_EQ(r.설정.주소, c.주소);
    EXPECT_EQ(r.설정.포트, c.포트);
  }
  // Every value flag together, plus -test-faults, which takes no value.
  const auto r = 릴레이설정읽기({"-cert", "c.pem", "-key", "k.pem", "-tier", "t", "-max-body",
                                 "1000", "-idle", "5", "-test-faults"},
                                빈환경);
  ASSERT_FALSE(r.오);
  EXPECT_EQ(r.설정.인증서, "c.pem");
  EXPECT_EQ(r.설정.개인키, "k.pem");
  EXPECT_EQ(r.설정.방.티어, "t");
  EXPECT_EQ(r.설정.방.본문한도, 1000u);
  EXPECT_EQ(r.설정.방.유휴만료, std::chrono::seconds(5));
  EXPECT_TRUE(r.설정.시험고장);
  // Reviewers exist only when the file or the environment supplies them.
  EXPECT_TRUE(r.설정.방.심사자들.empty()) << "no built-in reviewer";
  EXPECT_TRUE(릴레이설정읽기({"-h"}, 빈환경).도움말);
}

TEST(RelaySettings, FileThenFlagsThenEnvironment) {
  시험::임시폴더 폴더;
  const auto 파일 = (폴더.경로() / "relay.json").string();
  std::ofstream(파일) << R"({"listen":"127.0.0.1:9000","tier":"file","maxRooms":3,
    "reviewers":[{"id":"a","password":"1"}]})";
  // Supplies reviewer "b" with password "2"; any other name is unset.
  const auto 환경 = [](const char* 이름) -> const char* {
    const std::string n = 이름;
    return n == "KELVRA_REVIEW_ID" ? "b" : n == "KELVRA_REVIEW_PW" ? "2" : nullptr;
  };
  // -tier comes before -config, yet the flag wins because every file is read before any flag is
  // applied.
  const auto r = 릴레이설정읽기({"-tier", "flag", "-config", 파일}, 환경);
  ASSERT_FALSE(r.오) << r.오.문();
  EXPECT_EQ(r.설정.포트, 9000);
  EXPECT_EQ(r.설정.방.티어, "flag") << "a flag wins wherever it stands";
  EXPECT_EQ(r.설정.방.방한도, 3u);
  // The file's reviewer comes first and the environment's second.
  ASSERT_EQ(r.설정.방.심사자들.size(), 2u);
  EXPECT_EQ(r.설정.방.심사자들[0].아이디, "a");
  EXPECT_EQ(r.설정.방.심사자들[1].비밀번호, "2");

  // A reviewer without a password makes the file invalid, as does a file that cannot be opened.
  std::ofstream(파일) << R"({"reviewers":[{"id":"a"}]})";
  EXPECT_TRUE(릴레이설정읽기({"-config", 파일}, 빈환경).오);
  EXPECT_TRUE(릴레이설정읽기({"-config", 파일 + ".missing"}, 빈환경).오);
}

}  // namespace
}  // namespace kelvra

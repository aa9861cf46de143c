// kelvra-ledgercmp as a process, on ledgers written by the ledger writer.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <functional>
#include <sstream>

#include "support/testsupport.h"
#include "v3/chainledger.h"
#include "v3/v3chain.h"
#include "v3/v3command.h"

namespace kelvra {
namespace {

namespace fs = std::filesystem;

// Every expected report begins with this room prefix.
constexpr char 방앞[] = "ab12cd34ef56";

struct 명령값 {
  바이트열 본체;
  사슬값 값;
};

// The first k commands of a run and the chain after each.
std::vector<명령값> 명령들(int k, const 사슬값& 기점) {
  std::vector<명령값> 목록;
  사슬값 값 = 기점;
  for (int i = 1; i <= k; ++i) {
    // Each body is built from i, so bodies differ per number, and each chain value continues from
    // the previous one, starting at 기점.
    바이트열 본체 = 명령본체(std::vector<이벤트v3>{{1, i, i, -i}});
    값 = 사슬다음(값, 본체);
    목록.push_back({본체, 값});
  }
  return 목록;
}

// Time is written as 10·n. A null command gives length 0 and hash "-", as in rebase rows. The
// returned text is what the reports echo as a row.
std::string 행(std::string_view 구분, int64_t n, const 명령값* c, const 사슬값& 값,
               std::string_view 판정 = "티") {
  return 장부행(구분, n, 10 * n, c ? static_cast<int64_t>(c->본체.size()) : 0,
                c ? c해시16(c->본체) : "-", 십육진(값), 판정);
}

class LedgerCompare : public ::testing::Test {
 protected:
  // Writes the rows of both sides with the ledger writer; returns the paths.
  std::pair<fs::path, fs::path> 장부들(const std::vector<std::string>& 호스트행,
                                       const std::vector<std::string>& 뷰어행,
                                       std::string_view 뷰어방 = 방앞) {
    // Each call gets a fresh numbered folder, so no two cases share files.
    const fs::path 자리 = 폴더.경로() / std::to_string(++회차);
    auto 호스트 = 사슬장부열기((자리 / "h").string(), 방앞, "host");
    for (const auto& 줄 : 호스트행) 호스트->쓰기(줄);
    auto 뷰어 = 사슬장부열기((자리 / "v").string(), std::string(뷰어방), "view");
    for (const auto& 줄 : 뷰어행) 뷰어->쓰기(줄);
    return {호스트->경로값(), 뷰어->경로값()};
  }

  시험::실행결과 비교(const std::vector<std::string>& 인자) {
    std::vector<std::string> 명령 = {시험::빌드경로("tools/kelvra-ledgercmp").string()};
    명령.insert(명령.end(), 인자.begin(), 인자.end());
    return 시험::실행하기(명령);
  }

  시험::임시폴더 폴더;
  int 회차 = 0;
  const 사슬값 기점 = 사슬기점(방키{1, 2, 3}, "ab12cd34ef56aa");
  // These are commands 1–3 of one run from 기점; c[i] is command i+1.
  const std::vector<명령값> c = 명령들(3, 기점);
};

TEST_F(LedgerCompare, AgreementAndTheFirstDivergence) {
  const 사슬값 재기점1 = 사슬재기점(방키{1, 2, 3}, "ab12cd34ef56aa", 1);
  // These are the chain values of commands 2 and 3 recomputed from the rebase at 1.
  const 사슬값 새2 = 사슬다음(재기점1, c[1].본체), 새3 = 사슬다음(새2, c[2].본체);
  // This is an earlier run whose chain values differ from those in c.
  const std::vector<명령값> 이전실행 = 명령들(2, 재기점1);
  const std::vector<std::string> 호스트 = {
      행("반영", 1, &c[0], c[0].값), 행("반영", 2, &c[1], c[1].값), 행("반영", 3, &c[2], c[2].값)};
  const std::vector<std::string> 뷰어 = {
      행("보냄", 1, &c[0], c[0].값), 행("보냄", 2, &c[1], c[1].값), 행("보냄", 3, &c[2], c[2].값),
      행("반영", 3, &c[2], c[2].값)};
  struct 경우 {
    const char* 이름;
    std::vector<std::string> 호스트, 뷰어;
    int 상태;
    std::string 출력;
  };
  // In "rebase on both", n=2 matches despite the old chain value in 보냄 2, because the viewer's
  // rebase row comes after it. In the last case, the second 보냄 1 starts the newest run and drops
  // the 이전실행 rows.
  for (const 경우& k : std::vector<경우>{
           {"clean run", 호스트, 뷰어, 0, "방 ab12cd34ef56 · 명령 3개 중 3개 일치\n"},
           {"host row missing",
            {호스트[0], 호스트[1]},
            뷰어,
            1,
            "방 ab12cd34ef56 · 명령 3개 중 2개 일치\n"
            "첫 불일치 n=3: 호스트에 반영 행이 없습니다\n"
            "  호스트: (없음)\n"
            "  뷰어 6행: " +
                뷰어[3] + "\n"},
           {"viewer row missing",
            호스트,
            {뷰어[1], 뷰어[2]},
            1,
            "방 ab12cd34ef56 · 명령 3개 중 2개 일치\n"
            "첫 불일치 n=1: 뷰어에 보냄 행이 없습니다\n"
            "  호스트 3행: " +
                호스트[0] +
                "\n"
                "  뷰어: (없음)\n"},
           {"different body",
            {호스트[0], 행("반영", 2, &c[2], c[1].값), 호스트[2]},
            뷰어,
            1,
            "방 ab12cd34ef56 · 명령 3개 중 2개 일치\n"
            "첫 불일치 n=2: 명령 본문이 다릅니다\n"
            "  호스트 4행: " +
                행("반영", 2, &c[2], c[1].값) +
                "\n"
                "  뷰어 4행: " +
                뷰어[1] + "\n"},
           {"host recorded a mismatch",
            {호스트[0], 행("반영", 2, &c[1], 사슬값{7}, "옴"), 호스트[2]},
            뷰어,
            1,
            "방 ab12cd34ef56 · 명령 3개 중 2개 일치\n"
            "첫 불일치 n=2: 호스트가 머리 불일치로 기록했습니다\n"
            "  호스트 4행: " +
                행("반영", 2, &c[1], 사슬값{7}, "옴") +
                "\n"
                "  뷰어 4행: " +
                뷰어[1] + "\n"},
           {"rebase on the host only",
            {호스트[0], 행("재기점", 1, nullptr, 재기점1, "음"), 호스트[1], 호스트[2]},
            뷰어,
            1,
            "방 ab12cd34ef56 · 명령 3개 중 2개 일치\n"
            "첫 불일치 n=1: 재기점이 호스트에만 있습니다\n"
            "  호스트 4행: " +
                행("재기점", 1, nullptr, 재기점1, "음") +
                "\n"
                "  뷰어 3행: " +
                뷰어[0] + "\n"},
           {"rebase on both; the sent values of later commands are outdated",
            {호스트[0], 행("재기점", 1, nullptr, 재기점1, "음"), 행("반영", 2, &c[1], 새2),
             행("반영", 3, &c[2], 새3)},
            {뷰어[0], 뷰어[1], 뷰어[2], 행("재기점", 1, nullptr, 재기점1, "음"),
             행("반영", 3, &c[2], 새3)},
            0,
            "방 ab12cd34ef56 · 명령 3개 중 3개 일치\n"},
           {"an earlier run in the same file is left out",
            호스트,
            {행("보냄", 1, &이전실행[0], 이전실행[0].값),
             행("보냄", 2, &이전실행[1], 이전실행[1].값), 뷰어[0], 뷰어[1], 뷰어[2]},
            0,
            "방 ab12cd34ef56 · 명령 3개 중 3개 일치\n"},
       }) {
    const auto [h, v] = 장부들(k.호스트, k.뷰어);
    const auto 결과 = 비교({h.string(), v.string()});
    EXPECT_EQ(결과.상태, k.상태) << k.이름 << "\n" << 결과.표준오류;
    EXPECT_EQ(결과.표준출력, k.출력) << k.이름;
    // A divergence goes only to stdout; stderr stays empty even with status 1.
    EXPECT_EQ(결과.표준오류, "") << k.이름;
  }
}

TEST_F(LedgerCompare, OneAlteredRowIsNamed) {
  const auto [h, v] = 장부들(
      {행("반영", 1, &c[0], c[0].값), 행("반영", 2, &c[1], c[1].값), 행("반영", 3, &c[2], c[2].값)},
      {행("보냄", 1, &c[0], c[0].값), 행("보냄", 2, &c[1], c[1].값),
       행("보냄", 3, &c[2], c[2].값)});
  std::string 내용 = 시험::파일내용(h);
  const std::string 원래 = 십육진(c[1].값);
  std::string 바뀐 = 원래;
  // The tenth character always changes, while length and hash still agree and no rebase excuses
  // the difference, so n=2 fails on its chain value.
  바뀐[10] = 바뀐[10] == '0' ? '1' : '0';
  내용.replace(내용.find(원래), 원래.size(), 바뀐);
  std::ofstream(h, std::ios::binary | std::ios::trunc) << 내용;

  const auto 결과 = 비교({h.string(), v.string()});
  EXPECT_EQ(결과.상태, 1);
  // The expected row is spelled out in column order, with time 20 and the altered chain value.
  EXPECT_EQ(결과.표준출력,
            "방 ab12cd34ef56 · 명령 3개 중 2개 일치\n"
            "첫 불일치 n=2: 사슬 값이 다릅니다\n"
            "  호스트 4행: 반영|2|20|" +
                std::to_string(c[1].본체.size()) + "|" + c해시16(c[1].본체) + "|" + 바뀐 +
                "|티\n"
                "  뷰어 4행: " +
                행("보냄", 2, &c[1], c[1].값) + "\n");
}

TEST_F(LedgerCompare, BadInputGetsOneLineAndStatusTwo) {
  const auto [h, v] = 장부들({행("반영", 1, &c[0], c[0].값)}, {행("보냄", 1, &c[0], c[0].값)});
  // These are empty ledgers of another room; only the viewer path is used.
  const auto [h2, 남의방] = 장부들({}, {}, "ffffffffffff");
  const fs::path 낯선 = 폴더.경로() / "낯선.png";
  std::ofstream(낯선, std::ios::binary) << std::string("\x89PNG\r\n\x1a\n\0\0", 10);
  const fs::path 깨진 = 폴더.경로() / "깨진.psv";
  std::ofstream(깨진) << 시험::파일내용(h) << "반영|2|x|0|-|00|티\n";
  const fs::path 빈 = 폴더.경로() / "빈.psv";
  // The file's single empty line fails the header test.
  std::ofstream(빈).close();
  struct 경우 {
    std::vector<std::string> 인자;
    std::string 표준오류;
  };
  const std::string 앞 = "kelvra-ledgercmp: ";
  for (const 경우& k : std::vector<경우>{
           {{h.string()}, "사용법: kelvra-ledgercmp HOST_LEDGER VIEW_LEDGER\n"},
           {{(폴더.경로() / "없음.psv").string(), v.string()},
            앞 + (폴더.경로() / "없음.psv").string() + ": 읽을 수 없는 파일입니다\n"},
           {{폴더.경로().string(), v.string()},
            앞 + 폴더.경로().string() + ": 읽을 수 없는 파일입니다\n"},
           {{낯선.string(), v.string()},
            앞 + 낯선.string() + ": 장부 파일이 아닙니다 (첫 줄이 장부 머리줄이 아님)\n"},
           {{빈.string(), v.string()},
            앞 + 빈.string() + ": 장부 파일이 아닙니다 (첫 줄이 장부 머리줄이 아님)\n"},
           {{깨진.string(), v.string()}, 앞 + 깨진.string() + ": 4행: 행 형식 오류\n"},
           {{v.string(), h.string()}, 앞 + v.string() + ": host 장부가 아닙니다 (역할 view)\n"},
           {{h.string(), 남의방.string()}, 앞 + "방이 다릅니다 (ab12cd34ef56 / ffffffffffff)\n"},
       }) {
    const auto 결과 = 비교(k.인자);
    // Every bad input ends with status 2 and leaves stdout empty.
    EXPECT_EQ(결과.상태, 2) << k.표준오류;
    EXPECT_EQ(결과.표준오류, k.표준오류);
    EXPECT_EQ(결과.표준출력, "");
  }
}

}  // namespace
}  // namespace kelvra

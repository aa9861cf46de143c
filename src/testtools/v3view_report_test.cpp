// The viewer's verdict, its figures and its report file.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <sstream>

#include "support/testsupport.h"
#include "testtools/v3view.h"

namespace kelvra {
namespace {

// Nearest rank means the ceil(q·n)-th smallest value, and q 0 gives the smallest. For example, 21
// values at q 0.95 give 19.95, which rounds up to rank 20, while 20 values give exactly rank 19.
// An empty list must give -1.
TEST(Percentile, NearestRank) {
  std::vector<double> 스물;
  for (int i = 20; i >= 1; --i) 스물.push_back(i);  // unsorted on purpose
  std::vector<double> 스물하나 = 스물;
  스물하나.push_back(21);
  struct 경우 {
    std::vector<double> 값들;
    double q, 기대;
  };
  for (const 경우& c : std::vector<경우>{
           {{}, 0.5, -1},
           {{}, 0.95, -1},
           {{7.5}, 0.5, 7.5},
           {{4, 1, 3, 2}, 0.5, 2},
           {{4, 1, 3, 2}, 0.95, 4},
           {{4, 1, 3, 2}, 0, 1},
           {{4, 1, 3, 2}, 1, 4},
           {스물, 0.95, 19},
           {스물하나, 0.95, 20},
           {스물, 0.5, 10},
       }) {
    EXPECT_EQ(백분위(c.값들, c.q), c.기대) << c.값들.size() << " values, q " << c.q;
  }
}

// The cases fix an order of precedence. Damage counts win over everything, even a closed room or
// no screen. A closed room wins over no screen. Missing confirmations fail the run only once the
// deadline has passed, and no screen wins over them even then.
TEST(Verdict, DamageThenDeadlineThenNoScreen) {
  const auto 수치 = [](int64_t 프레임, int64_t 개봉, int64_t 지문, int64_t 사슬, int64_t 확인,
                       int64_t 보낸) {
    보고수치 수;
    수.프레임 = 프레임;
    수.개봉실패 = 개봉;
    수.지문불일치 = 지문;
    수.사슬불일치 = 사슬;
    수.확인n = 확인;
    수.보낸n = 보낸;
    return 수;
  };
  const auto 방없음 = [](보고수치 수) {
    수.방사라짐 = true;
    return 수;
  };
  struct 경우 {
    const char* 이름;
    보고수치 수;
    bool 기한지남;
    std::string 기대;  // empty: success
  };
  for (const 경우& c : std::vector<경우>{
           {"clean", 수치(12, 0, 0, 0, 6, 6), false, ""},
           {"one open failure", 수치(12, 1, 0, 0, 6, 6), false,
            "손상 감지: 개봉실패 1 지문불일치 0 사슬불일치 0"},
           {"fingerprint mismatch", 수치(12, 0, 2, 0, 6, 6), false,
            "손상 감지: 개봉실패 0 지문불일치 2 사슬불일치 0"},
           {"chain mismatch", 수치(12, 0, 0, 1, 6, 6), false,
            "손상 감지: 개봉실패 0 지문불일치 0 사슬불일치 1"},
           {"damage before no screen", 수치(0, 1, 0, 0, 0, 0), false,
            "손상 감지: 개봉실패 1 지문불일치 0 사슬불일치 0"},
           {"unconfirmed at the deadline", 수치(12, 0, 0, 0, 4, 6), true, "명령 확인 4/6 (마감)"},
           {"unconfirmed before the deadline", 수치(12, 0, 0, 0, 4, 6), false, ""},
           {"confirmed at the deadline", 수치(12, 0, 0, 0, 6, 6), true, ""},
           {"no screen", 수치(0, 0, 0, 0, 0, 0), false, "프레임을 하나도 받지 못했습니다"},
           {"room gone", 방없음(수치(12, 0, 0, 0, 6, 6)), false, "방이 닫혔습니다 (서버 404)"},
           {"room gone before any screen", 방없음(수치(0, 0, 0, 0, 0, 0)), false,
            "방이 닫혔습니다 (서버 404)"},
           {"damage before room gone", 방없음(수치(12, 1, 0, 0, 6, 6)), false,
            "손상 감지: 개봉실패 1 지문불일치 0 사슬불일치 0"},
           {"no screen at the deadline", 수치(0, 0, 0, 0, 0, 3), true,
            "프레임을 하나도 받지 못했습니다"},
       }) {
    // A null error means success, which the table writes as an empty message.
    const 오류 오 = 판정(c.수, c.기한지남);
    EXPECT_EQ(오 ? 오.문() : "", c.기대) << c.이름;
  }
}

// With no delay samples recorded, both delay figures must print as -1.0ms. Only lengths and counts
// appear in the line.
TEST(ReportLine, ShowsEveryFigureAndNoDelayAsMinusOne) {
  보고수치 수;
  수.프레임 = 12;
  수.키프레임 = 2;
  수.받은 = 3000;
  수.보낸 = 400;
  수.확인n = 5;
  수.보낸n = 6;
  수.지문검사 = 3;
  수.지문건너뜀 = 1;
  수.사슬검사 = 5;
  수.키요청 = 1;
  수.키응답 = 1;
  EXPECT_EQ(결과줄(수, "직결"),
            "v3 결과 · 경로 직결 · 프레임 12(키 2) · 받은 3000B · 보낸 400B · 명령 5/6 확인 · 지연 "
            "p50 -1.0ms p95 -1.0ms · 개봉실패 0 · 지문 3검사 0불일치(건너뜀 1) · 사슬 5검사 "
            "0불일치 · 키프레임 요청 1 응답 1 · 오류 0");
  // A nonzero legacy frame count adds two more fields after the error count.
  수.레거시프레임 = 7;
  EXPECT_TRUE(결과줄(수, "직결").ends_with(" · 오류 0 · 레거시프레임 7 · 늦은지문일치 0"));
  // 3000 bytes in 0.001 s is 3,000,000 per second, which appears as 3000000 in the row. 12.25
  // prints as 12.2 with one decimal, and the path "direct" becomes "qa-view-direct".
  수.초당바이트 = 3000.0 / 0.001;
  수.p50 = 12.25;
  수.p95 = 40.0;
  EXPECT_EQ(
      보고행(수, "2025-03-01T09:30:00+09:00", "직결", "direct"),
      "2025-03-01T09:30:00+09:00|직결|qa-view-direct|12|400|3000|3000000|12.2|40.0|0|0|0|옴\n");
}

// The missing parent folders a/b are created, and the header goes in only when the file is new or
// empty. Later rows are appended under the same header.
TEST(ReportFile, HeaderOnlyForANewOrEmptyFile) {
  시험::임시폴더 폴더;
  const auto 파일 = 폴더.경로() / "a" / "b" / "보고.psv";
  보고파일쓰기(파일.string(), "행1\n");
  보고파일쓰기(파일.string(), "행2\n");
  const auto 빈파일 = 폴더.경로() / "빈.psv";
  std::ofstream(빈파일).close();
  보고파일쓰기(빈파일.string(), "행3\n");
  보고파일쓰기((폴더.경로() / "빈.psv" / "x").string(), "못씀\n");  // not a folder: ignored
  EXPECT_EQ(시험::파일내용(파일), std::string(보고머리줄) + "행1\n행2\n");
  EXPECT_EQ(시험::파일내용(빈파일), std::string(보고머리줄) + "행3\n");
}

}  // namespace
}  // namespace kelvra

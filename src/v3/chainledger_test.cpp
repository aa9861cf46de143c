/*
 * Tests the chain ledger through its public functions in temporary folders. It covers hash, row
 * and header formatting; same-day reopening; rotation by row count and by size; concurrent
 * writers; the default folder picked from environment variables; pruning of old files; and silent
 * failure. Helpers read a file back whole, split it into lines, match timestamp shapes and restore
 * the environment variables a test changes.
 */
#include "v3/chainledger.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <string_view>
#include <thread>

#include "common/timefmt.h"
#include "support/testsupport.h"

namespace kelvra {
namespace {

namespace fs = std::filesystem;

// Whether 글 has the shape 모양, where each '9' of 모양 stands for one digit.
bool 모양맞나(std::string_view 글, std::string_view 모양) {
  // Lengths must match, so "2025-03-14T09:30:05Z" fits only the 20-character "Z" shape and never
  // the "+99:99" one.
  if (글.size() != 모양.size()) return false;
  for (size_t i = 0; i < 글.size(); ++i) {
    // A '9' in the shape accepts any ASCII digit; every other character must match exactly.
    const bool 맞음 = 모양[i] == '9' ? 글[i] >= '0' && 글[i] <= '9' : 글[i] == 모양[i];
    if (!맞음) return false;
  }
  return true;
}

std::string 읽기(const fs::path& 경로) {
  std::ifstream 입력(경로, std::ios::binary);
  std::stringstream s;
  s << 입력.rdbuf();
  return s.str();
}

std::vector<std::string> 줄들(const std::string& 내용) {
  std::vector<std::string> 결과;
  std::stringstream s(내용);
  // getline drops each '\n', and a final LF yields no empty entry, so there is one entry per line.
  for (std::string 줄; std::getline(s, 줄);) 결과.push_back(줄);
  return 결과;
}

// Builds the path from the string's bytes taken as UTF-8, so Korean folder names are read the same
// way on every platform.
fs::path 경로로(const std::string& 문) { return fs::path(std::u8string(문.begin(), 문.end())); }

TEST(ChainLedger, RowsHeaderAndHash) {
  EXPECT_EQ(c해시16({}), "e3b0c44298fc1c14");
  // 장부행 does no escaping: the fields are joined exactly as given.
  EXPECT_EQ(장부행("반영", 3, 1500, 1, "a1b2c3d4e5f60718", "ab", "티"),
            "반영|3|1500|1|a1b2c3d4e5f60718|ab|티");
  EXPECT_EQ(장부머리줄("ab12cd34ef56", "host", "2025-03-14T09:30:05+09:00"),
            "#xrv3-장부|판1|ab12cd34ef56|host|2025-03-14T09:30:05+09:00\n"
            "구분|n|시각ms|c_len|c_sha16|h_n|판정\n");
}

TEST(ChainLedger, SameDayReopenAppendsWithoutSecondHeader) {
  시험::임시폴더 폴더;
  // Two levels that do not exist yet check that opening creates the whole chain of folders.
  const std::string 디렉토리 = (폴더.경로() / "깊은" / "폴더").string();
  const auto 지금 = std::chrono::system_clock::now();
  std::string 첫경로;
  {
    // This ledger is destroyed at the end of the block before the second one opens, so only the
    // file carries over.
    auto 장부 = 사슬장부열기(디렉토리, "ab12cd34ef56", "host", 지금);
    첫경로 = 장부->경로값();
    장부->쓰기("행1");
  }
  // The same 지금 gives the same date and file name, so 새파일 finds a non-empty file and writes no
  // second header.
  auto 장부 = 사슬장부열기(디렉토리, "ab12cd34ef56", "host", 지금);
  EXPECT_EQ(장부->경로값(), 첫경로);
  EXPECT_EQ(경로로(첫경로).filename().string(), 날짜여덟자리(지금) + "-ab12cd34ef56-host.psv");
  장부->쓰기("행2");
  const auto 줄 = 줄들(읽기(경로로(첫경로)));
  // The header, the column line and one row from each open make 4 lines.
  ASSERT_EQ(줄.size(), 4u);
  // A shape check, not an expression: GoogleTest's own expressions on Windows
  // know no classes or counts, and std::regex trips GCC 12's warnings under
  // the sanitizers.
  const std::string 머리 = "#xrv3-장부|판1|ab12cd34ef56|host|";
  ASSERT_EQ(줄[0].rfind(머리, 0), 0u) << 줄[0];
  const std::string 시각 = 줄[0].substr(머리.size());
  EXPECT_TRUE(모양맞나(시각, "9999-99-99T99:99:99Z") ||
              모양맞나(시각, "9999-99-99T99:99:99+99:99") ||
              모양맞나(시각, "9999-99-99T99:99:99-99:99"))
      << 줄[0];
  EXPECT_EQ(줄[1], "구분|n|시각ms|c_len|c_sha16|h_n|판정");
  EXPECT_EQ(줄[2], "행1");
  EXPECT_EQ(줄[3], "행2");
  // 줄수합 counts only this writer's row, not the one from the earlier run.
  EXPECT_EQ(장부->줄수합(), 1);
}

TEST(ChainLedger, RotatesAfterTenThousandRows) {
  시험::임시폴더 폴더;
  auto 장부 = 사슬장부열기(폴더.경로().string(), "short", "view");
  const std::string 첫경로 = 장부->경로값();
  EXPECT_THAT(첫경로, ::testing::EndsWith("-short-view.psv"));
  // Rows 1 to 10,000 fill the first file. The check before row 10001 sees 행수 equal to 장부최대행 and
  // rotates.
  for (int i = 1; i <= 장부최대행; ++i) 장부->쓰기(std::to_string(i));
  EXPECT_EQ(장부->경로값(), 첫경로);
  장부->쓰기("10001");
  EXPECT_THAT(장부->경로값(), ::testing::EndsWith("-short-view-2.psv"));
  const auto 첫줄 = 줄들(읽기(경로로(첫경로)));
  // Two header lines plus 10,000 rows.
  EXPECT_EQ(첫줄.size(), 2u + 장부최대행);
  EXPECT_EQ(첫줄.back(), "10000");
  const auto 둘째 = 줄들(읽기(경로로(장부->경로값())));
  // The new file has its own header, its column line and row "10001".
  ASSERT_EQ(둘째.size(), 3u);
  EXPECT_THAT(둘째[0], ::testing::StartsWith("#xrv3-장부|판1|short|view|"));
  EXPECT_EQ(둘째[2], "10001");
  EXPECT_EQ(장부->줄수합(), 장부최대행 + 1);
}

TEST(ChainLedger, RotatesOnSizeCheckedBeforeEachRow) {
  시험::임시폴더 폴더;
  auto 장부 = 사슬장부열기(폴더.경로().string(), "r", "host");
  const std::string 첫경로 = 장부->경로값();
  // Each row is 2 MiB plus a LF. Before the third row the file holds about 4 MiB, under the limit;
  // after it, about 6 MiB, so only the fourth row rotates.
  const std::string 큰행(2 * 1024 * 1024, 'x');
  for (int i = 0; i < 3; ++i) 장부->쓰기(큰행);
  // The third row still fits the check made before it, so the file passes 5 MiB.
  EXPECT_EQ(장부->경로값(), 첫경로);
  EXPECT_GT(fs::file_size(경로로(첫경로)), static_cast<uintmax_t>(장부최대바이트));
  장부->쓰기("다음");
  EXPECT_THAT(장부->경로값(), ::testing::EndsWith("-r-host-2.psv"));
}

TEST(ChainLedger, RowsFromSeveralThreadsNeverInterleave) {
  시험::임시폴더 폴더;
  auto 장부 = 사슬장부열기(폴더.경로().string(), "thr", "host");
  std::vector<std::thread> 일꾼;
  // Four threads write 200 rows each, 800 in all, well below either limit, so every row stays in
  // the first file.
  for (int t = 0; t < 4; ++t) {
    일꾼.emplace_back([&, t] {
      for (int i = 0; i < 200; ++i)
        장부->쓰기(장부행("반영", i, t, 0, "-", std::string(64, 'a' + t), "티"));
    });
  }
  for (auto& w : 일꾼) w.join();
  auto 줄 = 줄들(읽기(경로로(장부->경로값())));
  ASSERT_EQ(줄.size(), 2u + 800);
  std::vector<std::string> 기대;
  for (int t = 0; t < 4; ++t) {
    for (int i = 0; i < 200; ++i)
      기대.push_back(장부행("반영", i, t, 0, "-", std::string(64, 'a' + t), "티"));
  }
  std::vector<std::string> 행들(줄.begin() + 2, 줄.end());
  // Sorting both sides compares them as multisets, since the order across threads is not fixed.
  std::sort(행들.begin(), 행들.end());
  std::sort(기대.begin(), 기대.end());
  EXPECT_EQ(행들, 기대);
}

// Sets or clears environment variables for a test and restores them after it.
class 환경바꾸기 {
 public:
  void 설정(const char* 이름, const char* 값) {
    // The old value, or its absence, is recorded before the change so the destructor can restore
    // it.
    const char* 이전 = std::getenv(이름);
    보관_.push_back({이름, 이전 != nullptr, 이전 ? 이전 : ""});
    if (값) {
      시험::환경바꾸기(이름, 값);
    } else {
      시험::환경지우기(이름);
    }
  }
  ~환경바꾸기() {
    // Restoring in reverse order means a variable set twice ends at the value it had before the
    // first change.
    for (auto it = 보관_.rbegin(); it != 보관_.rend(); ++it) {
      if (it->있었음) {
        시험::환경바꾸기(it->이름.c_str(), it->값.c_str());
      } else {
        시험::환경지우기(it->이름.c_str());
      }
    }
  }

 private:
  struct 항목 {
    std::string 이름;
    bool 있었음;
    std::string 값;
  };
  std::vector<항목> 보관_;
};

// The variable that names each system's configuration folder, the fallback
// when LOCALAPPDATA is empty.
#ifdef _WIN32
constexpr char 설정폴더변수[] = "APPDATA";
#else
constexpr char 설정폴더변수[] = "XDG_CONFIG_HOME";
#endif

// 폴더 + "/KelvraRemote/장부" with the system's separator.
std::string 장부아래(const std::string& 폴더) {
  // The expected path is joined with the platform's preferred separator, '/' on POSIX and '\\' on
  // Windows.
  const std::string 구분(1, static_cast<char>(std::filesystem::path::preferred_separator));
  return 폴더 + 구분 + "KelvraRemote" + 구분 + "장부";
}

TEST(ChainLedger, DefaultFolderUnderLocalAppDataElseConfigFolder) {
  환경바꾸기 환경;
  환경.설정("LOCALAPPDATA", "/home/u/AppData/Local");
  환경.설정(설정폴더변수, "/home/u/.cfg");
  EXPECT_EQ(장부디렉토리("", "host"), 장부아래("/home/u/AppData/Local"));
  EXPECT_EQ(장부디렉토리("/설정/폴더", "view"), "/설정/폴더");
  // An empty LOCALAPPDATA counts as unset, so the configuration folder variable is used.
  환경.설정("LOCALAPPDATA", "");
  EXPECT_EQ(장부디렉토리("", "view"), 장부아래("/home/u/.cfg"));
#ifndef _WIN32
  // With XDG_CONFIG_HOME removed, the test expects the folder under HOME/.config.
  환경.설정("XDG_CONFIG_HOME", nullptr);
  환경.설정("HOME", "/home/u");
  EXPECT_EQ(장부디렉토리("", "host"), 장부아래("/home/u/.config"));
#endif
}

TEST(ChainLedger, OpeningRemovesOnlyOldLedgerFiles) {
  시험::임시폴더 폴더;
  const auto 지금 = std::chrono::system_clock::now();
  const auto 파일만들기 = [&](const std::string& 이름, int 일전) {
    const fs::path p = 폴더.경로() / 이름;
    std::ofstream(p) << "x\n";
    // Times are set relative to 지금. With 장부보관일 at 7, a file 8 days old is past the cutoff and one
    // 6 days old is not.
    fs::last_write_time(p, std::chrono::file_clock::from_sys(지금 - std::chrono::days(일전)));
    return p;
  };
  // Only this file should go. "notes-a.psv" has no '-' at index 8, the .txt has the wrong suffix,
  // the 6-day file is too recent, and the folder is skipped as a directory.
  const auto 오래된 = 파일만들기("20200101-otherroom123-host.psv", 8);
  const auto 메모 = 파일만들기("notes-a.psv", 8);
  const auto 텍스트 = 파일만들기("20200101-otherroom123-host.txt", 8);
  const auto 최근 = 파일만들기("20200107-otherroom123-view.psv", 6);
  fs::create_directory(폴더.경로() / "20200101-folder.psv");
  // The Windows C library cannot date a folder back; there the folder is new.
  std::error_code 무시;
  fs::last_write_time(폴더.경로() / "20200101-folder.psv",
                      std::chrono::file_clock::from_sys(지금 - std::chrono::days(8)), 무시);

  auto 장부 = 사슬장부열기(폴더.경로().string(), "ab12cd34ef56", "host", 지금);
  EXPECT_FALSE(fs::exists(오래된));
  EXPECT_TRUE(fs::exists(메모));
  EXPECT_TRUE(fs::exists(텍스트));
  EXPECT_TRUE(fs::exists(최근));
  EXPECT_TRUE(fs::exists(폴더.경로() / "20200101-folder.psv"));
  // Pruning happens before today's file is created, so the new file survives.
  EXPECT_TRUE(fs::exists(경로로(장부->경로값())));
}

TEST(ChainLedger, AbsentLedgerAndUnwritableFolderAreSilent) {
  // Both helpers accept a null ledger and do nothing.
  장부쓰기(nullptr, "행");
  EXPECT_EQ(장부경로(nullptr), "");
  시험::임시폴더 폴더;
  // A file where the folder should be: nothing can be written, nothing fails.
  std::ofstream(폴더.경로() / "파일") << "x";
  // Creating folders beneath a regular file fails, yet 사슬장부열기 still returns a ledger.
  auto 장부 = 사슬장부열기((폴더.경로() / "파일" / "아래").string(), "r", "host");
  장부->쓰기("행");
  // No write succeeded, so the counter stays 0.
  EXPECT_EQ(장부->줄수합(), 0);
}

}  // namespace
}  // namespace kelvra

/*
 * Tests console output by redirecting it to a temporary file through 콘솔출력바꾸기 and reading it back.
 * The cases are plain lines, blanking of a status line before a new line, and whole lines under
 * concurrent writers.
 */
#include "console/console.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <string>
#include <thread>
#include <vector>

namespace kelvra {
namespace {

// Captures console output in a temporary file for one test.
class ConsoleTest : public ::testing::Test {
 protected:
  void SetUp() override {
    파일_ = std::tmpfile();
    ASSERT_NE(파일_, nullptr);
    이전_ = 콘솔출력바꾸기(파일_);
  }
  // Restores the previous target before closing the file. It clears 상태줄있음 under 콘솔잠금 because the
  // console code never resets it, and later tests expect no status line.
  void TearDown() override {
    콘솔출력바꾸기(이전_);
    std::fclose(파일_);
    std::lock_guard 잠금(콘솔잠금);
    상태줄있음 = false;
  }
  std::string 내용() {
    std::rewind(파일_);
    std::string s;
    for (int c; (c = std::fgetc(파일_)) != EOF;) s += static_cast<char>(c);
    return s;
  }
  std::FILE* 파일_ = nullptr;
  std::FILE* 이전_ = nullptr;
};

// The same blanking sequence console.cpp writes: a carriage return, 100 spaces and a carriage
// return.
const std::string 지우개 = "\r" + std::string(100, ' ') + "\r";

TEST_F(ConsoleTest, PlainLinesWithoutStatusLine) {
  콘솔줄("첫 줄");
  콘솔줄("");
  EXPECT_EQ(내용(), "첫 줄\n\n");
}

TEST_F(ConsoleTest, BlanksStatusLineFirst) {
  {
    // 콘솔쓰기 requires its caller to hold 콘솔잠금.
    std::lock_guard 잠금(콘솔잠금);
    콘솔쓰기("\r상태");
    상태줄있음 = true;
  }
  콘솔줄("알림");
  EXPECT_EQ(내용(), "\r상태" + 지우개 + "알림\n");
}

TEST_F(ConsoleTest, ConcurrentWritersNeverInterleave) {
  {
    std::lock_guard 잠금(콘솔잠금);
    상태줄있음 = true;
  }
  constexpr int 작업수 = 4, 줄수 = 200;
  std::vector<std::thread> 작업들;
  for (int t = 0; t < 작업수; ++t) {
    작업들.emplace_back([t] {
      for (int i = 0; i < 줄수; ++i) 콘솔줄(std::string(50 + t, static_cast<char>('a' + t)));
    });
  }
  for (auto& x : 작업들) x.join();
  const std::string s = 내용();
  size_t 위치 = 0;
  int 줄 = 0;
  // Each line must be the blanker followed by one writer's run; writer 2, for example, gives 52
  // 'c's. A mixed or split line fails the test.
  while (위치 < s.size()) {
    ASSERT_EQ(s.compare(위치, 지우개.size(), 지우개), 0) << "line " << 줄;
    위치 += 지우개.size();
    const size_t 끝 = s.find('\n', 위치);
    ASSERT_NE(끝, std::string::npos);
    const std::string 본문 = s.substr(위치, 끝 - 위치);
    ASSERT_FALSE(본문.empty());
    EXPECT_EQ(본문, std::string(본문.size(), 본문[0])) << "line " << 줄 << " mixed";
    EXPECT_EQ(본문.size(), 50u + static_cast<size_t>(본문[0] - 'a'));
    위치 = 끝 + 1;
    ++줄;
  }
  EXPECT_EQ(줄, 작업수 * 줄수);
}

TEST(Console, TerminalTestIsFalseForPipes) {
  // ctest runs the tests with standard output on a pipe or a file.
  EXPECT_FALSE(터미널인가());
}

}  // namespace
}  // namespace kelvra

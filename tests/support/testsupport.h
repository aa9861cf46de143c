// Helpers shared by the tests: temporary folders, running a program as a
// process, and a private X server.
#pragma once

#include <sys/types.h>

#include <filesystem>
#include <string>
#include <vector>

namespace kelvra::시험 {

// Sets or removes an environment variable of this process (the Windows C
// library has no setenv).
void 환경바꾸기(const char* 이름, const char* 값);
void 환경지우기(const char* 이름);

// A fresh folder under the system's temporary folder, removed with its
// contents when the object goes.
class 임시폴더 {
 public:
  임시폴더();
  ~임시폴더();
  임시폴더(const 임시폴더&) = delete;
  임시폴더& operator=(const 임시폴더&) = delete;
  const std::filesystem::path& 경로() const { return 경로_; }

 private:
  std::filesystem::path 경로_;
};

struct 실행결과 {
  int 상태 = -1;  // exit status, or 128 + signal number
  std::string 표준출력;
  std::string 표준오류;
};

// Runs 명령 (argv[0] is a path) with 입력 (small) on standard input, closed
// after it, and waits for it to end.
실행결과 실행하기(const std::vector<std::string>& 명령, const std::string& 입력 = "");

// A program running beside the test, its standard output and error read as
// they come. The process is killed (SIGKILL) if still running when the object goes.
class 배경프로세스 {
 public:
  // 환경 entries ("NAME=value") are added to this process's environment;
  // 입력 (small: at most a pipe's buffer) is its standard input, then end of input.
  explicit 배경프로세스(const std::vector<std::string>& 명령,
                        const std::vector<std::string>& 환경 = {}, const std::string& 입력 = "");
  ~배경프로세스();
  배경프로세스(const 배경프로세스&) = delete;
  배경프로세스& operator=(const 배경프로세스&) = delete;

  // Waits up to 제한초 for a line of standard output that contains 조각 and
  // returns it; empty when none came in time or the output ended.
  std::string 줄기다리기(const std::string& 조각, double 제한초 = 20);
  // Sends a signal (SIGINT, SIGTERM, ...).
  void 신호보내기(int 번호);
  // Waits up to 제한초 for the end; returns the exit status (128 + signal),
  // or -1 when it is still running. Reads the rest of the output meanwhile.
  int 끝기다리기(double 제한초 = 30);
  // Everything read so far.
  const std::string& 표준출력() const { return 출력_; }
  const std::string& 표준오류() const { return 오류_; }

 private:
  bool 더읽기(int 제한ms);  // false once both outputs have ended
  pid_t pid_ = -1;
  int 출력fd_ = -1, 오류fd_ = -1;
  std::string 출력_, 오류_;
  size_t 읽은위치_ = 0;
  int 상태_ = -1;
};

// The whole content of a file; empty when it cannot be read.
std::string 파일내용(const std::filesystem::path& 경로);

// A program built in this build tree, e.g. 빌드경로("src/entry/kelvra-remote-host").
std::filesystem::path 빌드경로(const std::string& 상대경로);

// A private Xvfb server of the given size; sets DISPLAY for the process while
// it lives. 시작됨() is false when Xvfb could not be started. It takes a free
// display number, or 표시이름 (":N") to stand in for a server that went away.
class 가상화면 {
 public:
  explicit 가상화면(int 가로 = 640, int 세로 = 480, int 깊이 = 24,
                    const std::string& 표시이름 = "");
  ~가상화면();
  가상화면(const 가상화면&) = delete;
  가상화면& operator=(const 가상화면&) = delete;
  bool 시작됨() const { return pid_ > 0 && !표시_.empty(); }
  const std::string& 표시() const { return 표시_; }

 private:
  pid_t pid_ = -1;
  std::string 표시_;
  std::string 이전표시_;
  bool 이전표시있음_ = false;
};

}  // namespace kelvra::시험

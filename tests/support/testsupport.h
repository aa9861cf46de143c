// Helpers shared by the tests: temporary folders, running a program as a
// process, and a private X server.
#pragma once

#include <sys/types.h>

#include <filesystem>
#include <string>
#include <vector>

namespace kelvra::시험 {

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

// Runs 명령 (argv[0] is a path) with 입력 on standard input (closed after it)
// and waits for it to end.
실행결과 실행하기(const std::vector<std::string>& 명령, const std::string& 입력 = "");

// A program built in this build tree, e.g. 빌드경로("src/entry/kelvra-remote-host").
std::filesystem::path 빌드경로(const std::string& 상대경로);

// A private Xvfb server of the given size; sets DISPLAY for the process while
// it lives. 시작됨() is false when Xvfb could not be started.
class 가상화면 {
 public:
  explicit 가상화면(int 가로 = 640, int 세로 = 480, int 깊이 = 24);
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

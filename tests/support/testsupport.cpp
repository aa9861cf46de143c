/*
 * POSIX helpers for running programs beside a test: 배경프로세스 forks a program on three pipes and
 * gathers its output as it is polled. 실행하기 wraps that in one call with a 300 s wait. 가상화면 starts a
 * private Xvfb, points DISPLAY at it, and restores the old value when it goes. 줄기다리기 and 끝기다리기
 * share the buffered output, so lines already matched are never returned again.
 */
#include "support/testsupport.h"

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <fstream>
#include <stdexcept>

namespace kelvra::시험 {

namespace fs = std::filesystem;

실행결과 실행하기(const std::vector<std::string>& 명령, const std::string& 입력) {
  배경프로세스 p(명령, {}, 입력);
  실행결과 r;
  r.상태 = p.끝기다리기(300);
  r.표준출력 = p.표준출력();
  r.표준오류 = p.표준오류();
  return r;
}

// argv holds pointers into 명령, which stays alive until the child has exec'd.
배경프로세스::배경프로세스(const std::vector<std::string>& 명령,
                           const std::vector<std::string>& 환경, const std::string& 입력) {
  int 안[2], 밖[2], 오[2];
  if (pipe(안) || pipe(밖) || pipe(오)) throw std::runtime_error("pipe failed");
  std::vector<char*> argv;
  for (const auto& a : 명령) argv.push_back(const_cast<char*>(a.c_str()));
  argv.push_back(nullptr);
  pid_ = fork();
  if (pid_ == 0) {
    // The pipe ends become the child's fds 0, 1 and 2, and all six originals are closed, so its
    // input ends once the parent closes 안[1].
    dup2(안[0], 0), dup2(밖[1], 1), dup2(오[1], 2);
    for (int fd : {안[0], 안[1], 밖[0], 밖[1], 오[0], 오[1]}) close(fd);
    // putenv runs only in the child after fork, so the test process's environment is unchanged.
    for (const auto& 항목 : 환경) putenv(const_cast<char*>(항목.c_str()));
    execv(argv[0], argv.data());
    // Status 127 marks an exec failure, such as a program that was never built.
    _exit(127);
  }
  close(안[0]), close(밖[1]), close(오[1]);
  // Small inputs fit the pipe, so writing them all before reading cannot block.
  signal(SIGPIPE, SIG_IGN);
  // With SIGPIPE ignored, writing to a child that has already exited returns an error instead of
  // killing the test.
  if (!입력.empty() && write(안[1], 입력.data(), 입력.size()) < 0) {
    // The program ended without reading its input; its output tells why.
  }
  // Closing the write end gives the child end of input at once, so a program waiting for Enter
  // does not hang.
  close(안[1]);
  출력fd_ = 밖[0], 오류fd_ = 오[0];
}

배경프로세스::~배경프로세스() {
  // Only a child that has not been reaped yet is killed; the wait reaps it.
  if (pid_ > 0 && 상태_ < 0) {
    kill(pid_, SIGKILL);
    waitpid(pid_, nullptr, 0);
  }
  if (출력fd_ >= 0) close(출력fd_);
  if (오류fd_ >= 0) close(오류fd_);
}

bool 배경프로세스::더읽기(int 제한ms) {
  if (출력fd_ < 0 && 오류fd_ < 0) return false;
  pollfd fds[2] = {{출력fd_, POLLIN, 0}, {오류fd_, POLLIN, 0}};
  // A timeout or poll error counts as "not ended yet"; entries whose fd is -1 are ignored by poll.
  if (poll(fds, 2, 제한ms) <= 0) return true;
  char 버퍼[65536];
  for (int k = 0; k < 2; ++k) {
    int& fd = k == 0 ? 출력fd_ : 오류fd_;
    // A hang-up also leads to a read, which returns 0 at end of output and closes that pipe.
    if (fd < 0 || !(fds[k].revents & (POLLIN | POLLHUP | POLLERR))) continue;
    const ssize_t n = read(fd, 버퍼, sizeof 버퍼);
    if (n <= 0) {
      close(fd);
      fd = -1;
    } else {
      (k == 0 ? 출력_ : 오류_).append(버퍼, static_cast<size_t>(n));
    }
  }
  return true;
}

std::string 배경프로세스::줄기다리기(const std::string& 조각, double 제한초) {
  const auto 끝 = std::chrono::steady_clock::now() + std::chrono::duration<double>(제한초);
  for (;;) {
    size_t 줄끝;
    // 읽은위치_ persists between calls, so each complete line is tested once. A partial line without
    // its newline waits for more output.
    while ((줄끝 = 출력_.find('\n', 읽은위치_)) != std::string::npos) {
      std::string 줄 = 출력_.substr(읽은위치_, 줄끝 - 읽은위치_);
      읽은위치_ = 줄끝 + 1;
      if (줄.find(조각) != std::string::npos) return 줄;
    }
    // Empty on timeout, or when both pipes have ended without a matching line.
    if (std::chrono::steady_clock::now() >= 끝 || !더읽기(100)) return {};
  }
}

void 배경프로세스::신호보내기(int 번호) {
  if (pid_ > 0 && 상태_ < 0) kill(pid_, 번호);
}

int 배경프로세스::끝기다리기(double 제한초) {
  const auto 끝 = std::chrono::steady_clock::now() + std::chrono::duration<double>(제한초);
  while (상태_ < 0) {
    int 상태 = 0;
    if (waitpid(pid_, &상태, WNOHANG) == pid_) {
      // A child killed by SIGKILL (9) reports 137.
      상태_ = WIFEXITED(상태) ? WEXITSTATUS(상태) : 128 + WTERMSIG(상태);
      break;
    }
    if (std::chrono::steady_clock::now() >= 끝) return -1;
    // Reading while waiting keeps a chatty child from blocking on a full pipe; once both pipes
    // have ended, it sleeps 20 ms between checks.
    if (!더읽기(50)) usleep(20000);
  }
  // The rest of the output; a child that left the pipes open to a grandchild
  // does not hold the test for long.
  const auto 마감 = std::chrono::steady_clock::now() + std::chrono::seconds(2);
  while ((출력fd_ >= 0 || 오류fd_ >= 0) && std::chrono::steady_clock::now() < 마감) 더읽기(50);
  return 상태_;
}

fs::path 빌드경로(const std::string& 상대경로) {
  const char* 빌드 = std::getenv("KELVRA_BUILD_DIR");
  // When KELVRA_BUILD_DIR is unset, the path is taken relative to the current directory.
  return fs::path(빌드 ? 빌드 : ".") / 상대경로;
}

가상화면::가상화면(int 가로, int 세로, int 깊이, const std::string& 표시이름) {
  if (const char* d = std::getenv("DISPLAY")) 이전표시_ = d, 이전표시있음_ = true;
  int 관[2];
  // If pipe fails, pid_ stays -1 and 시작됨() is false.
  if (pipe(관)) return;
  const std::string 화면 =
      std::to_string(가로) + "x" + std::to_string(세로) + "x" + std::to_string(깊이);
  // Built before the fork: the child of a threaded process only execs.
  const std::string fd = std::to_string(관[1]);
  std::vector<const char*> 인자 = {"Xvfb"};
  if (!표시이름.empty()) 인자.push_back(표시이름.c_str());
  for (const char* a :
       {"-displayfd", fd.c_str(), "-screen", "0", 화면.c_str(), "-nolisten", "tcp", "-noreset"}) {
    인자.push_back(a);
  }
  인자.push_back(nullptr);
  pid_ = fork();
  if (pid_ == 0) {
    close(관[0]);
    const int 널 = open("/dev/null", O_RDWR);
    // Xvfb's own input and output go to /dev/null so it cannot write into the test's output.
    dup2(널, 0), dup2(널, 1), dup2(널, 2);
    execvp("Xvfb", const_cast<char* const*>(인자.data()));
    _exit(127);
  }
  close(관[1]);
  // Xvfb writes the display number it chose once it accepts connections.
  std::string 번호;
  char c;
  pollfd p{관[0], POLLIN, 0};
  while (poll(&p, 1, 20000) > 0 && read(관[0], &c, 1) == 1 && c != '\n') 번호 += c;
  close(관[0]);
  // Without a number, 표시_ stays empty and DISPLAY is left as it was; the destructor still stops
  // the child.
  if (번호.empty()) return;
  표시_ = ":" + 번호;
  setenv("DISPLAY", 표시_.c_str(), 1);
}

가상화면::~가상화면() {
  if (pid_ > 0) {
    // SIGTERM and then a wait, so the server is reaped before DISPLAY is restored.
    kill(pid_, SIGTERM);
    waitpid(pid_, nullptr, 0);
  }
  if (이전표시있음_) {
    setenv("DISPLAY", 이전표시_.c_str(), 1);
  } else {
    unsetenv("DISPLAY");
  }
}

}  // namespace kelvra::시험

#include <pthread.h>
#include <signal.h>
#include <unistd.h>

#include <climits>
#include <string>
#include <vector>

#include "platform/system.h"

namespace kelvra {

std::vector<std::string> 명령줄인자(int argc, char** argv) {
  return std::vector<std::string>(argv + (argc > 0 ? 1 : 0), argv + argc);
}

std::string 호스트이름() {
  char 이름[HOST_NAME_MAX + 1] = {};
  if (gethostname(이름, sizeof 이름 - 1) != 0) return {};
  return 이름;
}

const char* 시스템이름() { return "linux"; }

namespace {
sigset_t 받을신호들() {
  sigset_t 집합;
  sigemptyset(&집합);
  sigaddset(&집합, SIGINT);
  sigaddset(&집합, SIGTERM);
  return 집합;
}
}  // namespace

// Blocked in every thread; the signal task takes them with sigwait, so the
// kernel queues them for it instead of interrupting arbitrary threads. An
// ignored signal is discarded before it could be queued, and a shell starts
// background jobs with SIGINT ignored: the default action, never taken while
// blocked, lets Ctrl+C and kill -INT reach the task there too.
void 신호받기준비() {
  const sigset_t 집합 = 받을신호들();
  pthread_sigmask(SIG_BLOCK, &집합, nullptr);
  signal(SIGINT, SIG_DFL);
  signal(SIGTERM, SIG_DFL);
}

신호 신호기다리기() {
  const sigset_t 집합 = 받을신호들();
  for (;;) {
    int 번호 = 0;
    if (sigwait(&집합, &번호) != 0) continue;
    if (번호 == SIGINT) return 신호::인터럽트;
    if (번호 == SIGTERM) return 신호::종료요청;
  }
}

}  // namespace kelvra

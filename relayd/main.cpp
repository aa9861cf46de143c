// kelvra-relay: our relay service for tests, demos and small installations.
// Prints the origin it serves as its first line, then serves until SIGINT or
// SIGTERM.
#include <pthread.h>
#include <signal.h>

#include <cstdio>
#include <cstdlib>
#include <thread>

#include "relayd/server.h"
#include "relayd/settings.h"

int main(int argc, char** argv) {
  using namespace kelvra;
  const 릴레이설정결과 읽음 = 릴레이설정읽기(std::vector<std::string>(argv + 1, argv + argc),
                                             [](const char* 이름) { return std::getenv(이름); });
  if (읽음.도움말) {
    std::fputs(릴레이사용법().c_str(), stdout);
    return 0;
  }
  if (읽음.오) {
    std::fprintf(stderr, "kelvra-relay: %s\n%s", 읽음.오.문().c_str(), 릴레이사용법().c_str());
    return 2;
  }

  // Signals go to one waiting thread; every other thread inherits the mask.
  sigset_t 신호들;
  sigemptyset(&신호들);
  sigaddset(&신호들, SIGINT);
  sigaddset(&신호들, SIGTERM);
  pthread_sigmask(SIG_BLOCK, &신호들, nullptr);
  signal(SIGPIPE, SIG_IGN);

  auto [서버, 오] = 릴레이서버::만들기(읽음.설정);
  if (오) {
    std::fprintf(stderr, "kelvra-relay: %s\n", 오.문().c_str());
    return 1;
  }
  std::printf("%s\n", 서버->origin().c_str());
  std::fflush(stdout);
  if (읽음.설정.방.심사자들.empty()) {
    std::fprintf(stderr, "kelvra-relay: 심사자가 설정되지 않아 로그인은 모두 거절됩니다\n");
  }
  if (읽음.설정.시험고장) std::fprintf(stderr, "kelvra-relay: 시험 고장 주입이 켜져 있습니다\n");

  std::thread 신호실([&] {
    int 받은 = 0;
    sigwait(&신호들, &받은);
    서버->멈추기();
  });
  서버->돌리기();
  // A server that ended on its own leaves the signal thread waiting: wake it.
  pthread_kill(신호실.native_handle(), SIGTERM);
  신호실.join();
  return 0;
}

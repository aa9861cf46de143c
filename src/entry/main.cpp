// kelvra-remote-host: reads the command line, prints the banner, handles
// interrupts and runs the chosen mode.
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "common/config.h"
#include "common/context.h"
#include "common/text.h"
#include "console/console.h"
#include "entry/flags.h"
#include "entry/signal_task.h"
#include "host/host.h"
#include "platform/system.h"
#include "relay/protocol.h"
#include "testtools/runners.h"

namespace kelvra {
namespace {

// Prints to stderr, waits for Enter and exits with status 1 without ever returning to the caller.
[[noreturn]] void 오류종료(const std::string& 문) {
  std::fprintf(stderr, "오류: %s\n", 문.c_str());
  std::fflush(stderr);
  엔터대기();
  std::exit(1);
}

// The name defaults to the host name, falling back to "windows-pc" when that is empty; the usage
// text shows this value as the -name default.
설정 기본설정() {
  설정 cfg;
  cfg.이름 = 호스트이름();
  if (cfg.이름.empty()) cfg.이름 = "windows-pc";
  return cfg;
}

오류 실행(const 문맥& ctx, const 설정& cfg) {
  if (cfg.모드 == "host") return 호스트실행(ctx, cfg);
  if (cfg.모드 == "view") return 뷰어실행(cfg);
  if (cfg.모드 == "probe") return 탐침실행(cfg);
  return 오류("알 수 없는 -mode " + 따옴표(cfg.모드));
}

int 시작(int argc, char** argv) {
  콘솔준비();
  const 설정 기본 = 기본설정();
  설정 cfg = 기본;
  bool 버전보기 = false;
  const std::vector<std::string> 인자 = 명령줄인자(argc, argv);
  const 해석결과 해석 = 명령줄해석(인자, cfg, 버전보기);
  // Help goes to stdout with status 0; a parse error goes to stderr with status 2, message first,
  // then the usage built from 기본 rather than from the partly parsed cfg.
  if (해석.결과 != 해석결과::계속) {
    std::FILE* 출력 = 해석.결과 == 해석결과::도움말 ? stdout : stderr;
    if (!해석.오류문.empty()) std::fprintf(출력, "%s\n", 해석.오류문.c_str());
    std::fputs(사용법(기본).c_str(), 출력);
    return 해석.결과 == 해석결과::도움말 ? 0 : 2;
  }
  if (버전보기) {
    std::printf("%s %s\n", 프로그램이름, 버전);
    return 0;
  }
  // Out-of-range values are forced into range rather than rejected, and only after parsing
  // succeeded.
  범위맞추기(cfg);
  if (!cfg.코드.empty() && !코드유효(cfg.코드)) {
    오류종료("-code 는 알파벳 A-Z 와 숫자 2-7 로 된 10자여야 합니다");
  }
  std::printf("켈브라원격지원 윈도우 호스트 %s (%s/%s)\n", 버전, 시스템이름(), 프로세서이름());
  std::fflush(stdout);

  // Signals are routed to the signal task before any other thread starts.
  신호받기준비();
  const 문맥 ctx = 문맥::새문맥();
  신호작업시작(ctx);
  // A failing mode exits through 오류종료 with status 1; otherwise the context is cancelled so the
  // signal task and anything else sharing it see the end.
  if (오류 오 = 실행(ctx, cfg)) 오류종료(오.문());
  ctx.취소();
  return 0;
}

}  // namespace
}  // namespace kelvra

int main(int argc, char** argv) {
  const int 상태 = kelvra::시작(argc, argv);
  std::fflush(stdout);
  return 상태;
}

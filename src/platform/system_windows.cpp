#include <windows.h>

#include <shellapi.h>

#include <condition_variable>
#include <deque>
#include <mutex>
#include <string>
#include <vector>

#include "platform/system.h"
#include "platform/widetext_windows.h"

namespace kelvra {

std::string 호스트이름() {
  wchar_t 이름[MAX_COMPUTERNAME_LENGTH + 1] = {};
  DWORD 길이 = MAX_COMPUTERNAME_LENGTH + 1;
  if (!GetComputerNameW(이름, &길이)) return {};
  return UTF8로(std::wstring_view(이름, 길이));
}

std::vector<std::string> 명령줄인자(int, char**) {
  int 개수 = 0;
  LPWSTR* 인자들 = CommandLineToArgvW(GetCommandLineW(), &개수);
  if (!인자들) return {};
  std::vector<std::string> 결과;
  for (int i = 1; i < 개수; ++i) 결과.push_back(UTF8로(인자들[i]));
  LocalFree(인자들);
  return 결과;
}

const char* 시스템이름() { return "windows"; }

namespace {

// Console control events, handed from the handler's thread to the signal
// task; at most 4 wait, later ones are dropped as the POSIX queue would.
struct 신호줄 {
  std::mutex mu;
  std::condition_variable 알림;
  std::deque<신호> 대기;  // guarded by mu
};

신호줄& 줄() {
  static 신호줄 q;
  return q;
}

void 넣기(신호 s) {
  {
    std::lock_guard 잠금(줄().mu);
    if (줄().대기.size() >= 4) return;
    줄().대기.push_back(s);
  }
  줄().알림.notify_one();
}

// Runs on a thread the system starts for each event. Closing the window,
// logging off and shutting down end the process as soon as the handler
// returns, so the handler waits there instead: the run then has the few
// seconds the system allows to close the room, and ends the process itself.
BOOL WINAPI 콘솔처리기(DWORD 사건) {
  switch (사건) {
    case CTRL_C_EVENT:
    case CTRL_BREAK_EVENT:
      넣기(신호::인터럽트);
      return TRUE;
    case CTRL_CLOSE_EVENT:
    case CTRL_LOGOFF_EVENT:
    case CTRL_SHUTDOWN_EVENT:
      넣기(신호::종료요청);
      Sleep(INFINITE);
      return TRUE;
    default:
      return FALSE;
  }
}

}  // namespace

void 신호받기준비() { SetConsoleCtrlHandler(콘솔처리기, TRUE); }

신호 신호기다리기() {
  std::unique_lock 잠금(줄().mu);
  줄().알림.wait(잠금, [] { return !줄().대기.empty(); });
  const 신호 s = 줄().대기.front();
  줄().대기.pop_front();
  return s;
}

}  // namespace kelvra

#include <windows.h>

#include <io.h>
#include <sys/stat.h>
#include <cstdio>

#include "console/console.h"

namespace kelvra {

void 콘솔준비() {
  SetConsoleOutputCP(65001);
  SetConsoleCP(65001);
  // Terminal control sequences are read, not printed, as on other systems.
  HANDLE 출력 = GetStdHandle(STD_OUTPUT_HANDLE);
  DWORD 출력모드 = 0;
  if (GetConsoleMode(출력, &출력모드))
    SetConsoleMode(출력, 출력모드 | ENABLE_VIRTUAL_TERMINAL_PROCESSING);
  HANDLE 입력 = GetStdHandle(STD_INPUT_HANDLE);
  DWORD 모드 = 0;
  if (!GetConsoleMode(입력, &모드)) return;  // standard input is not a console
  // Quick-edit selection would freeze the program while the user selects text.
  모드 &= ~static_cast<DWORD>(ENABLE_QUICK_EDIT_MODE);
  모드 |= ENABLE_EXTENDED_FLAGS;
  SetConsoleMode(입력, 모드);
}

bool 터미널인가() {
  struct _stat64 상태 {};
  return _fstat64(_fileno(stdout), &상태) == 0 && (상태.st_mode & _S_IFCHR) != 0;
}

}  // namespace kelvra

#include <sys/stat.h>
#include <unistd.h>

#include "console/console.h"

namespace kelvra {

// Terminals here already speak UTF-8 and have no quick-edit mode to turn off.
void 콘솔준비() {}

bool 터미널인가() {
  struct stat 상태 {};
  return fstat(STDOUT_FILENO, &상태) == 0 && S_ISCHR(상태.st_mode);
}

}  // namespace kelvra

#include "platform/system.h"

namespace kelvra {

// The processor the program was built for, as the banner names it.
const char* 프로세서이름() {
#if defined(__x86_64__)
  return "amd64";
#elif defined(__aarch64__)
  return "arm64";
#else
  return "unknown";
#endif
}

}  // namespace kelvra

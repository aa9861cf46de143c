// The relay service's settings: command-line flags over an optional JSON
// settings file, reviewer credentials from the file or the environment.
#pragma once

#include <functional>
#include <string>
#include <vector>

#include "common/error.h"
#include "relayd/server.h"

namespace kelvra {

struct 릴레이설정결과 {
  서버설정 설정;
  bool 도움말 = false;  // -h or -help: print 릴레이사용법 and stop
  오류 오;
};

// 환경 reads an environment variable (null when unset); tests pass their own.
릴레이설정결과 릴레이설정읽기(const std::vector<std::string>& 인자,
                              const std::function<const char*(const char*)>& 환경);

std::string 릴레이사용법();

}  // namespace kelvra

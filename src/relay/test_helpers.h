// Small helpers shared by the relay client's tests.
#pragma once

#include <stdlib.h>

#include <chrono>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "relay/relay.h"

namespace kelvra::시험 {

// Records the retry waits of a 릴레이 instead of sleeping.
struct 대기기록 {
  std::shared_ptr<std::vector<std::chrono::milliseconds>> 기록 =
      std::make_shared<std::vector<std::chrono::milliseconds>>();
  릴레이선택 선택() const {
    릴레이선택 선택;
    선택.대기 = [기록 = 기록](std::chrono::milliseconds 기간) { 기록->push_back(기간); };
    return 선택;
  }
};

// Sets (or with std::nullopt unsets) an environment variable for the scope.
class 환경바꿈 {
 public:
  환경바꿈(const char* 이름, const std::optional<std::string>& 값) : 이름_(이름) {
    if (const char* 옛 = getenv(이름)) 옛값_ = 옛;
    if (값)
      setenv(이름, 값->c_str(), 1);
    else
      unsetenv(이름);
  }
  ~환경바꿈() {
    if (옛값_)
      setenv(이름_, 옛값_->c_str(), 1);
    else
      unsetenv(이름_);
  }
  환경바꿈(const 환경바꿈&) = delete;
  환경바꿈& operator=(const 환경바꿈&) = delete;

 private:
  const char* 이름_;
  std::optional<std::string> 옛값_;
};

}  // namespace kelvra::시험

#include "common/tasks.h"

#include <gtest/gtest.h>

#include <atomic>
#include <stdexcept>

namespace kelvra {
namespace {

TEST(TaskGroup, JoinsEveryTaskIncludingOnesThatThrow) {
  std::atomic<int> 끝난수{0};
  작업묶음 묶음;
  for (int i = 0; i < 4; ++i) 묶음.시작("일" + std::to_string(i), [&] { ++끝난수; });
  묶음.시작("예외", [&] {
    ++끝난수;
    throw std::runtime_error("boom");
  });
  묶음.기다리기();
  EXPECT_EQ(끝난수.load(), 5);
  묶음.기다리기();  // joining twice is harmless
}

}  // namespace
}  // namespace kelvra

#include "common/tasks.h"

#include <gtest/gtest.h>

#include <atomic>
#include <stdexcept>
#include <thread>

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

// A long-lived group that starts one short task after another holds only
// the ones still running: finished threads are joined as new ones start.
TEST(TaskGroup, FinishedTasksAreJoinedWhenTheNextStarts) {
  작업묶음 묶음;
  std::atomic<bool> 놓아줌{false};
  묶음.시작("오래", [&] {
    while (!놓아줌) std::this_thread::yield();
  });
  // Bounded by count, not by time: a finished task is joined at the latest
  // when a later one starts after its flag is set.
  for (int i = 0; i < 2000 && 묶음.스레드수() != 2; ++i) 묶음.시작("짧은", [] {});
  EXPECT_EQ(묶음.스레드수(), 2u) << "the long task and the newest short one";
  놓아줌 = true;
  묶음.기다리기();
  EXPECT_EQ(묶음.스레드수(), 0u);
}

}  // namespace
}  // namespace kelvra

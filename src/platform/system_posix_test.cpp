#include <gtest/gtest.h>
#include <signal.h>
#include <unistd.h>

#include "platform/system.h"

namespace kelvra {
namespace {

// A process started as a shell's background job inherits SIGINT ignored;
// the interrupt must still reach the signal task.
TEST(Signals, InterruptReachesTheWaitEvenWhenItWasIgnored) {
  signal(SIGINT, SIG_IGN);
  신호받기준비();
  ASSERT_EQ(kill(getpid(), SIGINT), 0);
  sigset_t 대기중;
  sigpending(&대기중);
  ASSERT_EQ(sigismember(&대기중, SIGINT), 1) << "the interrupt was discarded";
  EXPECT_EQ(신호기다리기(), 신호::인터럽트);
  ASSERT_EQ(kill(getpid(), SIGTERM), 0);
  EXPECT_EQ(신호기다리기(), 신호::종료요청);
}

}  // namespace
}  // namespace kelvra

/*
 * Drives 신호처리기 with a stubbed remote check and an exit counter instead of a real exit, and checks
 * the window of 원격CtrlC직후 against fixed time points.
 */
#include "entry/signal_task.h"

#include <gtest/gtest.h>

#include "input/ctrlc.h"

namespace kelvra {
namespace {

using namespace std::chrono_literals;

TEST(SignalTask, FirstCancelsSecondEndsProcess) {
  const 문맥 ctx = 문맥::새문맥();
  int 종료수 = 0;
  신호처리기 처리기(
      ctx, [] { return false; }, [&] { ++종료수; });
  처리기.처리(신호::인터럽트);
  EXPECT_TRUE(ctx.끝났나());
  EXPECT_EQ(종료수, 0);
  처리기.처리(신호::종료요청);
  EXPECT_EQ(종료수, 1);
}

TEST(SignalTask, RemoteCtrlCOnlyPrintsAndDoesNotCount) {
  const 문맥 ctx = 문맥::새문맥();
  int 종료수 = 0;
  bool 원격 = true;
  신호처리기 처리기(
      ctx, [&] { return 원격; }, [&] { ++종료수; });
  // A remote Ctrl+C does not set 취소했음_, so the termination request that follows only cancels and
  // does not exit.
  처리기.처리(신호::인터럽트);
  EXPECT_FALSE(ctx.끝났나());
  처리기.처리(신호::종료요청);  // termination is never remote
  EXPECT_TRUE(ctx.끝났나());
  EXPECT_EQ(종료수, 0);
  처리기.처리(신호::인터럽트);  // remote again: still only a notice
  EXPECT_EQ(종료수, 0);
  원격 = false;
  처리기.처리(신호::인터럽트);
  EXPECT_EQ(종료수, 1);
}

TEST(RemoteCtrlC, WindowIsTwoSeconds) {
  // The window is half-open: 1999 ms after the recorded time still counts, 2 s after does not.
  const auto 찍은때 = std::chrono::steady_clock::time_point(100s);
  원격CtrlC시각 = 0;
  EXPECT_FALSE(원격CtrlC직후(찍은때));
  원격CtrlC시각 = std::chrono::nanoseconds(찍은때.time_since_epoch()).count();
  EXPECT_TRUE(원격CtrlC직후(찍은때));
  EXPECT_TRUE(원격CtrlC직후(찍은때 + 1999ms));
  EXPECT_FALSE(원격CtrlC직후(찍은때 + 2s));
  // Resets the shared global so later tests start without a recorded remote Ctrl+C.
  원격CtrlC시각 = 0;
}

}  // namespace
}  // namespace kelvra

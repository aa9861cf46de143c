/*
 * Tests that cancellation reaches descendants but never ancestors, and that deadlines are
 * inherited and capped by the parent's. 기다리기 returns true only after a full undisturbed wait and
 * false once the context has ended. A wait on a child ends when another thread cancels the parent,
 * and this is repeated to expose lost wake-ups.
 */
#include "common/context.h"

#include <gtest/gtest.h>

#include <thread>

namespace kelvra {
namespace {

using namespace std::chrono_literals;

TEST(Context, CancelEndsChildrenButNotParent) {
  const 문맥 부모 = 문맥::새문맥();
  const 문맥 자식 = 부모.자식();
  const 문맥 손자 = 자식.자식();
  자식.취소();
  EXPECT_TRUE(자식.끝났나());
  EXPECT_TRUE(손자.끝났나());
  EXPECT_FALSE(부모.끝났나());
  부모.취소();
  // 새자식 marks the child cancelled under the parent's lock instead of registering it.
  EXPECT_TRUE(부모.자식().끝났나()) << "a child of a cancelled context starts ended";
}

TEST(Context, DeadlineEndsContextAndIsInherited) {
  const 문맥 부모 = 문맥::새문맥();
  const 문맥 짧은 = 부모.시간제한자식(20ms);
  const 문맥 긴손자 = 짧은.시간제한자식(1h);
  ASSERT_TRUE(긴손자.기한());
  // The grandchild's deadline is the earlier of 20 ms and 1 h, which is its parent's.
  EXPECT_EQ(*긴손자.기한(), *짧은.기한()) << "a child never outlives its parent's deadline";
  // The wait's end is capped at the deadline, so a one-hour wait returns after about 20 ms.
  EXPECT_FALSE(짧은.기다리기(1h)) << "the wait ends at the deadline, reporting the end";
  EXPECT_TRUE(짧은.끝났나());
  EXPECT_TRUE(짧은.기한지났나());
  EXPECT_FALSE(부모.끝났나());
}

TEST(Context, WaitRunsItsTimeOrEndsAtCancel) {
  const 문맥 ctx = 문맥::새문맥();
  const auto 전 = 문맥::시계::now();
  EXPECT_TRUE(ctx.기다리기(10ms));
  EXPECT_GE(문맥::시계::now() - 전, 10ms);

  std::thread 취소자([ctx] {
    std::this_thread::sleep_for(20ms);
    // 자식() takes the same mutex but sends no notification, so the waiter keeps waiting until 취소.
    ctx.자식();  // unrelated children do not disturb the wait
    ctx.취소();
  });
  EXPECT_FALSE(ctx.기다리기(1h));
  취소자.join();
  // The wait predicate already holds, so the wait returns at once.
  EXPECT_FALSE(ctx.기다리기(1h)) << "a cancelled context does not wait";
}

TEST(Context, WaitOnChildEndsWhenParentIsCancelled) {
  const 문맥 부모 = 문맥::새문맥();
  const 문맥 자식 = 부모.자식();
  std::thread 취소자([부모] {
    std::this_thread::sleep_for(10ms);
    부모.취소();
  });
  자식.끝기다리기();
  취소자.join();
  EXPECT_TRUE(자식.끝났나());
}

// Cancels racing with the end of waits in other threads: every wait returns.
// (A waker built on std::stop_callback could hang here with MinGW-w64.)
TEST(Context, EveryWaitEndsWhenAnotherThreadCancels) {
  // Repeating the test lets the cancel land before, during or after the child enters its wait.
  for (int i = 0; i < 300; ++i) {
    const 문맥 부모 = 문맥::새문맥();
    const 문맥 자식 = 부모.자식();
    std::thread 취소자([부모] { 부모.취소(); });
    EXPECT_FALSE(자식.기다리기(1h));
    취소자.join();
  }
}

}  // namespace
}  // namespace kelvra

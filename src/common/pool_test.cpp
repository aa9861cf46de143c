#include "common/pool.h"

#include <gtest/gtest.h>

namespace kelvra {
namespace {

TEST(ObjectPool, LendsOneObjectPerCallerAndKeepsItForTheNext) {
  int 만든수 = 0;
  객체풀<int> 풀([&] { return std::make_unique<int>(++만든수); });
  EXPECT_EQ(풀.빌려쓰기([](int* 값) { return *값; }), 1);
  EXPECT_EQ(풀.빌려쓰기([](int* 값) { return *값; }), 1) << "the first object was kept";
  // A caller that borrows while another holds the kept object gets its own.
  const int 안쪽 = 풀.빌려쓰기(
      [&](int* 바깥) { return 풀.빌려쓰기([&](int* 값) { return 값 == 바깥 ? -1 : *값; }); });
  EXPECT_EQ(안쪽, 2);
  EXPECT_EQ(만든수, 2);

  객체풀<int> 빈풀([] { return std::unique_ptr<int>(); });
  EXPECT_TRUE(빈풀.빌려쓰기([](int* 값) { return 값 == nullptr; }));
}

}  // namespace
}  // namespace kelvra

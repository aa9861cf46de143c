#include "v3/v3host.h"

#include <gtest/gtest.h>

namespace kelvra {
namespace {

TEST(V3Size, LongSideAtMost1280) { EXPECT_EQ(v3축소크기(1920, 1080), std::make_pair(1280, 720)); }

}  // namespace
}  // namespace kelvra

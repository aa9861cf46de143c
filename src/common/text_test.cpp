/*
 * Tests quoting of plain, escaped and Korean text, and the error helpers: status errors, wrapping
 * that keeps the text but turns the kind into 일반, and formatted and text-only errors comparing
 * equal.
 */
#include "common/text.h"

#include <gtest/gtest.h>

#include "common/error.h"

namespace kelvra {
namespace {

TEST(Text, QuotesLikeAnErrorMessageShowsValues) {
  EXPECT_EQ(따옴표("HOST"), "\"HOST\"");
  EXPECT_EQ(따옴표("a\"b\\c\n\x01"), "\"a\\\"b\\\\c\\n\\x01\"");
  EXPECT_EQ(따옴표("호스트"), "\"호스트\"");
}

TEST(Error, KindsAndWrapping) {
  EXPECT_FALSE(오류{});
  const 오류 서버 = 상태오류(404);
  EXPECT_TRUE(서버);
  EXPECT_EQ(서버.문(), "서버 404");
  EXPECT_TRUE(서버.상태인가(404));
  EXPECT_FALSE(서버.상태인가(409));
  const 오류 감싼 = 감싸기("릴레이에 연결하지 못했습니다: ", 서버);
  EXPECT_EQ(감싼.문(), "릴레이에 연결하지 못했습니다: 서버 404");
  EXPECT_EQ(감싼.종류(), 오류종류::일반);
  EXPECT_EQ(오류만들기("%d개 %s", 3, "틀"), 오류("3개 틀"));
  EXPECT_EQ(오류문자("같은 글"), 오류문자("같은 글"));
}

}  // namespace
}  // namespace kelvra

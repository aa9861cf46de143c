#include "relay/json_writer.h"

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

namespace kelvra {
namespace {

TEST(JsonWriter, StringEscapesTable) {
  struct 경우 {
    std::string 입력, 기대;
  };
  const 경우 경우들[] = {
      {"", R"("")"},
      {"A&B", R"("A\u0026B")"},
      {"<script>", R"("\u003cscript\u003e")"},
      {"q\"b\\s/", R"("q\"b\\s/")"},  // "/" stays as it is
      {"\n\r\t\b\f", R"("\n\r\t\b\f")"},
      {std::string("\x01\x1f\x7f", 3), "\"\\u0001\\u001f\x7f\""},
      {std::string("a\0b", 3), R"("a\u0000b")"},
      {"한글 ü", "\"한글 ü\""},                           // valid UTF-8 is kept raw
      {"\xe2\x80\xa8\xe2\x80\xa9", R"("\u2028\u2029")"},  // line and paragraph separators
      {"a\xff"
       "b",
       R"("a\ufffdb")"},                             // invalid byte
      {"\xc0\xaf", R"("\ufffd\ufffd")"},             // overlong "/"
      {"\xed\xa0\x80", R"("\ufffd\ufffd\ufffd")"},   // UTF-16 surrogate
      {"\xe2\x82", R"("\ufffd\ufffd")"},             // cut short at the end
      {"\xf0\x9f\x98\x80", "\"\xf0\x9f\x98\x80\""},  // four-byte character
  };
  for (const auto& c : 경우들) EXPECT_EQ(json문자열(c.입력), c.기대) << c.입력;
}

TEST(JsonWriter, ObjectIsCompactSortedAndParses) {
  const 바이트열 몸 = jsonBytes({{"room", "r"}, {"host", "A&B"}, {"proof", "p"}, {"Z", ""}});
  const std::string 글 = 문자열로(몸);
  EXPECT_EQ(글, R"({"Z":"","host":"A\u0026B","proof":"p","room":"r"})");
  const auto 값 = nlohmann::json::parse(글);
  EXPECT_EQ(값["host"], "A&B");
  EXPECT_EQ(문자열로(jsonBytes({})), "{}");
}

}  // namespace
}  // namespace kelvra

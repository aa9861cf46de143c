// 삽입위치: what the probe reports when a stored body differs from the sent one.
#include <gtest/gtest.h>

#include "testtools/probe.h"

namespace kelvra {
namespace {

// The rows trace the two-pointer walk. For "abbc" against "abc", the first b matches, then the
// second b sits before c and is reported at 2. For "abxdef", x is neither c nor followed by c, so
// the walk stops with 문.
TEST(InsertionPositions, Table) {
  struct 경우 {
    const char* 이름;
    std::string 보낸것, 저장된것;
    std::vector<int64_t> 위치;
    std::string 바이트;
    std::string 문;
  };
  // Short or empty stored bodies give no message, because sent bytes missing at the end are not
  // reported. An empty sent body makes every stored byte an insertion at 0.
  for (const 경우& c : std::vector<경우>{
           {"same", "abcdef", "abcdef", {}, "", ""},
           {"one inserted", "abcdef", "abcXdef", {3}, "X", ""},
           {"at the start", "abc", "Zabc", {0}, "Z", ""},
           {"appended", "abc", "abcYZ", {3, 3}, "YZ", ""},
           {"two places", "abcdef", "aXbcdYef", {1, 4}, "XY", ""},
           {"inserted copy of its neighbour", "abc", "abbc", {2}, "b", ""},
           {"replaced byte", "abcdef", "abxdef", {}, "", "단순 삽입 아님: 원본[2]=63 저장[2]=78"},
           {"insertion then replacement",
            "abcdef",
            "aXbcQef",
            {1},
            "X",
            "단순 삽입 아님: 원본[3]=64 저장[4]=51"},
           {"replaced last byte", "abc", "abz", {}, "", "단순 삽입 아님: 원본[2]=63 저장[2]=7a"},
           {"short body", "abcdef", "abc", {}, "", ""},
           {"empty stored", "abc", "", {}, "", ""},
           {"empty sent", "", "ab", {0, 0}, "ab", ""},
       }) {
    const auto [위치, 바이트, 문] = 삽입위치(바이트로(c.보낸것), 바이트로(c.저장된것));
    EXPECT_EQ(위치, c.위치) << c.이름;
    EXPECT_EQ(문자열로(바이트), c.바이트) << c.이름;
    EXPECT_EQ(문, c.문) << c.이름;
  }
}

// One byte inserted at offset 4096 of a body of the probe's default size must come back as exactly
// one insertion at 4096.
TEST(InsertionPositions, ByteAtAChunkBoundaryOfALargeBody) {
  바이트열 보낸것(118195);
  for (size_t k = 0; k < 보낸것.size(); ++k) 보낸것[k] = static_cast<uint8_t>(k * 7 + k / 251);
  바이트열 저장된것 = 보낸것;
  저장된것.insert(저장된것.begin() + 4096, uint8_t{0xab});
  const auto [위치, 바이트, 문] = 삽입위치(보낸것, 저장된것);
  EXPECT_EQ(위치, std::vector<int64_t>{4096});
  EXPECT_EQ(바이트, 바이트열{0xab});
  EXPECT_EQ(문, "");
}

}  // namespace
}  // namespace kelvra

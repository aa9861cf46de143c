#include "input/keymap.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <set>

namespace kelvra {

void PrintTo(const 이벤트& e, std::ostream* os) {
  *os << "{\"" << e.T << "\" " << e.X << "," << e.Y << " d" << e.DX << "," << e.DY << " k" << e.K
      << " f" << e.F << "}";
}

namespace {

// The first 51 macOS codes follow the ANSI keyboard; '?' marks code 10, which
// exists only on ISO keyboards.
constexpr std::string_view 안시배열 = "asdfhgzxcv?bqweryt123465=97-80]ou[ip\nlj'k;\\,/nm.\t `";

uint16_t 기대가상키(char c) {
  if (c >= 'a' && c <= 'z') return static_cast<uint16_t>(c - 'a' + 'A');
  if (c >= '0' && c <= '9') return static_cast<uint16_t>(c);
  switch (c) {
    case '=':
      return 0xBB;
    case '-':
      return 0xBD;
    case ']':
      return 0xDD;
    case '[':
      return 0xDB;
    case '\'':
      return 0xDE;
    case ';':
      return 0xBA;
    case '\\':
      return 0xDC;
    case ',':
      return 0xBC;
    case '/':
      return 0xBF;
    case '.':
      return 0xBE;
    case '`':
      return 0xC0;
    case '\n':
      return 0x0D;
    case '\t':
      return 0x09;
    case ' ':
      return 0x20;
  }
  return 0;
}

TEST(KeyTable, RowsAreUniqueAndEveryOtherCodeHasNone) {
  EXPECT_EQ(키표().size(), 108u);
  const std::set<int> 없는코드{10, 52, 54, 66, 68,  70,  72,  73,  74, 77,
                               90, 93, 94, 95, 102, 104, 108, 110, 112};
  std::set<int> 있는코드;
  for (const 키표항목& 줄 : 키표()) {
    EXPECT_TRUE(있는코드.insert(줄.맥코드).second) << 줄.맥코드;
    const auto [vk, 찾음] = 가상키(줄.맥코드);
    EXPECT_TRUE(찾음) << 줄.맥코드;
    EXPECT_EQ(vk, 줄.가상키) << 줄.맥코드;
  }
  for (int c = -3; c <= 130; ++c) {
    const bool 있음 = c >= 0 && c <= 126 && !없는코드.contains(c);
    EXPECT_EQ(있는코드.contains(c), 있음) << c;
    EXPECT_EQ(가상키(c).찾음, 있음) << c;
  }
  EXPECT_FALSE(가상키(std::numeric_limits<int64_t>::min()).찾음);
  EXPECT_FALSE(가상키(int64_t{1} << 40).찾음);
}

TEST(KeyTable, TypingKeysFollowTheAnsiLayout) {
  for (size_t c = 0; c < 안시배열.size(); ++c) {
    if (안시배열[c] == '?') continue;
    EXPECT_EQ(가상키(static_cast<int64_t>(c)).가상키, 기대가상키(안시배열[c])) << "code " << c;
  }
}

TEST(KeyTable, FunctionKeypadAndNavigationGroups) {
  const int 기능키[] = {122, 120, 99,  118, 96,  97,  98, 100, 101, 109,
                        103, 111, 105, 107, 113, 106, 64, 79,  80};  // F1..F19
  for (int i = 0; i < 19; ++i) EXPECT_EQ(가상키(기능키[i]).가상키, 0x70 + i) << "F" << i + 1;
  const int 숫자패드[] = {82, 83, 84, 85, 86, 87, 88, 89, 91, 92};  // keypad 0..9
  for (int i = 0; i < 10; ++i) EXPECT_EQ(가상키(숫자패드[i]).가상키, 0x60 + i) << "keypad " << i;

  struct 경우 {
    int 맥;
    uint16_t vk;
    bool 확장;
  };
  const 경우 경우들[] = {
      {76, 0x0D, true},  {36, 0x0D, false}, {114, 0x2D, true}, {117, 0x2E, true}, {115, 0x24, true},
      {116, 0x21, true}, {119, 0x23, true}, {121, 0x22, true}, {123, 0x25, true}, {124, 0x27, true},
      {125, 0x28, true}, {126, 0x26, true}, {75, 0x6F, true},  {62, 0xA3, true},  {61, 0xA5, true},
      {60, 0xA1, false}, {55, 0x11, false}, {59, 0x11, false}, {58, 0x12, false}, {56, 0x10, false},
      {57, 0x14, false}, {63, 0x00, false}, {51, 0x08, false}, {53, 0x1B, false}, {65, 0x6E, false},
      {67, 0x6A, false}, {69, 0x6B, false}, {78, 0x6D, false}, {71, 0x90, false}, {81, 0x92, false},
      {0, 'A', false},
  };
  for (const 경우& c : 경우들) {
    EXPECT_EQ(가상키(c.맥).가상키, c.vk) << c.맥;
    EXPECT_EQ(확장키(c.vk, c.맥), c.확장) << c.맥;
  }
}

TEST(Modifiers, CodesFlagsAndV3Digits) {
  for (int c = 50; c <= 70; ++c) EXPECT_EQ(수정키코드(c), c >= 55 && c <= 63) << c;

  using V = std::vector<uint16_t>;
  EXPECT_EQ(수정키들(0), V{});
  EXPECT_EQ(수정키들(0x100000), V{0x11});
  EXPECT_EQ(수정키들(0x40000), V{0x11});
  EXPECT_EQ(수정키들(0x140000), V{0x11});
  EXPECT_EQ(수정키들(0x1E0000), (V{0x11, 0x12, 0x10}));
  EXPECT_EQ(수정키들(0x20000 | 0x80000 | 0x1FFFF), (V{0x12, 0x10}));  // other bits ignored

  const std::pair<int64_t, uint64_t> 자리들[] = {
      {0, 0},         {1, 0x20000},       {2, 0},  {3, 0x40000},
      {27, 0x100000}, {40, 0x1E0000},     {80, 0}, {81, 0},  // digit 4 ignored
      {82, 0x20000},  {9 + 27, 0x180000}, {-1, 0}, {-3, 0},
  };
  for (const auto& [B, 플래그] : 자리들) EXPECT_EQ(수정키플래그(B), 플래그) << B;
}

TEST(EventKinds, NineWordsAreValid) {
  for (const char* 말 :
       {"move", "ldown", "lup", "rdown", "rup", "scroll", "kdown", "kup", "display"}) {
    EXPECT_TRUE(종류유효(말)) << 말;
  }
  for (const char* 말 : {"", "Move", "key", "kdown ", "wheel"}) EXPECT_FALSE(종류유효(말)) << 말;
}

이벤트 이벤트만들기(std::string T, int64_t K = 0, uint64_t F = 0) {
  이벤트 e;
  e.T = std::move(T);
  e.K = K;
  e.F = F;
  return e;
}

TEST(EventParsing, BodiesGiveTheirEvents) {
  using 목록 = std::vector<이벤트>;
  이벤트 이동 = 이벤트만들기("move");
  이동.X = 0.5;
  이동.Y = 0.25;
  이벤트 휠 = 이벤트만들기("scroll");
  휠.DX = -1.5;
  휠.DY = 2;
  const uint64_t 최대 = std::numeric_limits<uint64_t>::max();
  const struct {
    std::string 몸;
    목록 기대;
  } 경우들[] = {
      {R"({"t":"kdown","k":8,"f":1048576})", {이벤트만들기("kdown", 8, 0x100000)}},
      {R"([{"t":"move","x":0.5,"y":0.25},{"t":""},{"k":3},null,{"t":"kup","k":8}])",
       {이동, 이벤트만들기(""), 이벤트만들기("", 3), 이벤트만들기(""), 이벤트만들기("kup", 8)}},
      {R"({"t":"scroll","dx":-1.5,"dy":2,"other":[1,{"x":2}]})", {휠}},
      {R"( {"t":"move","x":0.5,"y":0.25,"k":null} )", {이동}},
      {R"({"t":""})", {}},
      {R"({"k":8})", {}},
      {R"([])", {}},
      {R"(null)", {}},
      {R"("move")", {}},
      {R"(42)", {}},
      {"", {}},
      {"not json", {}},
      {R"([{"t":"move"})", {}},
      {R"({"t":"move"} {"t":"move"})", {}},
      {R"({"t":"move","x":"0.5"})", {}},  // wrong type: the body is unreadable
      {R"({"t":7})", {}},
      {R"({"t":"kdown","k":true})", {}},
      {R"([{"t":"move"},5])", {}},
      {R"([{"t":"move"},{"t":"kup","f":[]}])", {}},
      {R"({"t":"move","x":1e400})", {}},  // beyond a 64-bit float
      {R"({"t":"kdown","k":7.9})", {이벤트만들기("kdown", 7)}},
      {R"({"t":"kdown","k":-7.9})", {이벤트만들기("kdown", -7)}},
      {R"({"t":"kdown","k":1e300})", {이벤트만들기("kdown", std::numeric_limits<int64_t>::max())}},
      {R"({"t":"kdown","k":-1e300})", {이벤트만들기("kdown", std::numeric_limits<int64_t>::min())}},
      {R"({"t":"kdown","f":9223372036854775808})", {이벤트만들기("kdown", 0, uint64_t{1} << 63)}},
      {R"({"t":"kdown","f":1.8e19})", {이벤트만들기("kdown", 0, 18000000000000000000u)}},
      {R"({"t":"kdown","f":18446744073709551615})", {이벤트만들기("kdown", 0, 최대)}},
      {R"({"t":"kdown","f":1e30})", {이벤트만들기("kdown", 0, 최대)}},
      {R"({"t":"kdown","f":1048576.9})", {이벤트만들기("kdown", 0, 0x100000)}},
      {R"({"t":"kdown","f":-5})", {이벤트만들기("kdown", 0, 0)}},
      {std::string(100000, '[') + std::string(100000, ']'), {}},
  };
  for (const auto& c : 경우들) {
    EXPECT_EQ(이벤트해석(c.몸), c.기대) << c.몸.substr(0, 80);
  }
}

}  // namespace
}  // namespace kelvra

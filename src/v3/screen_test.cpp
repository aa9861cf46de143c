/*
 * Exercises each screen piece on its own: palette quantisation against its formula across the
 * vector paths, tile geometry and hashing, the fingerprint, pixel compression and the inflation
 * cap, the exact message bytes, parser and apply refusals, the reusable encoder against the
 * reference definitions, and the snapshot ring. Every random input comes from a seeded mt19937, so
 * each run sees the same data. Compressed inputs are either made by 화소압축 or written bit by bit by
 * 영폭탄. Expected messages are fixed hex strings, so any change to the wire layout fails as a string
 * mismatch.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <random>
#include <string>
#include <vector>

#include "v3/screen.h"
#include "v3/screen_codec.h"
#include "v3/screen_palette.h"
#include "v3/screen_pixels.h"
#include "v3/screen_testref.h"
#include "v3/screen_tiles.h"
#include "v3/v3codec.h"

namespace kelvra {
namespace {

// Values are taken modulo 팔크기, so 팔크기 must be nonzero; the same seed gives the same screen on
// every run.
바이트열 무작위색(int 폭, int 높이, int 팔크기, uint32_t 씨앗) {
  std::mt19937 난수(씨앗);
  바이트열 색(static_cast<size_t>(폭) * 높이);
  for (auto& c : 색) c = static_cast<uint8_t>(난수() % 팔크기);
  return 색;
}

// Reads two hex digits at a time; the i + 1 bound drops an odd trailing digit.
바이트열 십육진풀기(const std::string& 글) {
  바이트열 b;
  for (size_t i = 0; i + 1 < 글.size(); i += 2) {
    b.push_back(static_cast<uint8_t>(std::stoi(글.substr(i, 2), nullptr, 16)));
  }
  return b;
}

TEST(Palette, QuantisesKnownColours) {
  struct 사례 {
    uint8_t r, g, b;
    int 형;
    int 색인;
  };
  // Worked values: 128 in 64 colours is (128 + 42) / 85 = 2 per channel, so 16·2 + 4·2 + 2 = 42;
  // in 216 colours it is (128 + 25) / 51 = 3, so 36·3 + 6·3 + 3 = 129.
  const std::vector<사례> 사례들 = {
      {255, 0, 0, 0, 48},      {255, 0, 0, 1, 180},         {128, 128, 128, 0, 42},
      {128, 128, 128, 1, 129}, {255, 255, 255, 0, 63},      {255, 255, 255, 1, 215},
      {0, 0, 0, 1, 0},         {42, 43, 127, 0, 1 * 4 + 1},  // 42 -> 0, 43 -> 1, 127 -> 1
      {255, 0, 0, 7, 48},  // any type but 1 is the 64-colour palette
  };
  for (const auto& c : 사례들) {
    SCOPED_TRACE(testing::Message()
                 << int(c.r) << "," << int(c.g) << "," << int(c.b) << " type " << c.형);
    RGBA그림 그림 = RGBA그림::새그림(1, 1);
    // Alpha is 0 here on purpose: only R, G and B may reach the index.
    그림.화소 = {c.r, c.g, c.b, 0};
    EXPECT_EQ(양자화(그림, c.형), 바이트열{static_cast<uint8_t>(c.색인)});
  }
  EXPECT_EQ(팔레트크기(0), 64);
  EXPECT_EQ(팔레트크기(1), 216);
  EXPECT_EQ(팔레트크기(5), 64);
  EXPECT_EQ(복원64(63), (std::array<uint8_t, 3>{255, 255, 255}));
  // Index 129 is 3, 3, 3 in base 6, and 3 × 51 = 153 for each channel.
  EXPECT_EQ(복원216(129), (std::array<uint8_t, 3>{153, 153, 153}));
}

TEST(Palette, QuantiserMatchesTheFormulaForEveryChannelValue) {
  // 275 wide: groups of 32 and of 16 pixels and a remainder; every channel takes every value.
  const int 가로 = 275, 세로 = 3;
  RGBA그림 그림 = RGBA그림::새그림(가로, 세로);
  std::mt19937 난수(1);
  for (int y = 0; y < 세로; ++y) {
    for (int x = 0; x < 가로; ++x) {
      uint8_t* p = &그림.화소[그림.위치(x, y)];
      for (int c = 0; c < 4; ++c) p[c] = static_cast<uint8_t>(난수());
      // Row y overwrites channel y with x, so red in row 0, green in row 1 and blue in row 2 each
      // run through 0..274, which wraps to cover all 256 values.
      p[y] = static_cast<uint8_t>(x);
    }
  }
  for (const int 형 : {0, 1}) {
    const 바이트열 색 = 양자화(그림, 형);
    // The expectation recomputes the division directly, so it checks the tables and the vector
    // multipliers alike.
    const int 단계 = 형 == 1 ? 6 : 4, 반올림 = 형 == 1 ? 25 : 42, 폭 = 형 == 1 ? 51 : 85;
    for (int y = 0; y < 세로; ++y) {
      for (int x = 0; x < 가로; ++x) {
        const uint8_t* p = &그림.화소[그림.위치(x, y)];
        const int 기대 = 단계 * 단계 * ((p[0] + 반올림) / 폭) + 단계 * ((p[1] + 반올림) / 폭) +
                         (p[2] + 반올림) / 폭;
        ASSERT_EQ(색[static_cast<size_t>(y) * 가로 + x], 기대) << 형 << " at " << x << "," << y;
      }
    }
  }
}

// A colour decoded from an index must fall back into its own bucket: level 51, for example, gives
// (51 + 25) / 51 = 1.
TEST(Palette, EveryIndexSurvivesColourAndBack) {
  for (int i = 0; i < 64; ++i) {
    const auto c = 복원64(static_cast<uint8_t>(i));
    ASSERT_EQ(색인64(c[0], c[1], c[2]), i);
  }
  for (int i = 0; i < 216; ++i) {
    const auto c = 복원216(static_cast<uint8_t>(i));
    ASSERT_EQ(색인216(c[0], c[1], c[2]), i);
  }
}

TEST(Palette, ScaledQuantisationMatchesScalingThenQuantising) {
  struct 경우 {
    int W, H, w, h, 형;
  };
  // The cases cover a plain 3:2 shrink, a source one pixel larger each way, a shrink of one axis
  // far more than the other, and an unscaled copy.
  const 경우 경우들[] = {{1920, 1080, 1280, 720, 팔레트64형},
                         {1921, 1081, 1280, 720, 팔레트216형},
                         {97, 61, 13, 59, 팔레트216형},
                         {45, 30, 45, 30, 팔레트64형}};
  std::mt19937 난수(3);
  for (const auto& c : 경우들) {
    SCOPED_TRACE(testing::Message() << c.W << "x" << c.H << " -> " << c.w << "x" << c.h);
    RGBA그림 원본 = RGBA그림::새그림(c.W, c.H);
    // Runs of one colour, so that the boxes mix equal and unequal pixels.
    for (size_t i = 0; i < 원본.화소.size(); i += 4 * 7) {
      // Each run writes 7 pixels of one random 32-bit value, alpha included.
      const uint32_t 값 = 난수();
      for (size_t j = i; j < std::min(i + 4 * 7, 원본.화소.size()); j += 4) {
        std::memcpy(&원본.화소[j], &값, 4);
      }
    }
    바이트열 색(5, 9);  // a reused buffer of another size
    축소양자화(원본, c.w, c.h, c.형, 색);
    // 축소양자화 must resize the reused 5-byte buffer and give exactly the bytes of scaling first and
    // quantising afterwards.
    EXPECT_EQ(색, 양자화(축소크기(원본, c.w, c.h), c.형));
  }
}

TEST(Palette, QuantisesSubRectangleWithStrideAndRestoresOpaque) {
  // A 3x2 window at (1, 1) of a 5x3 image whose rows carry 4 spare bytes.
  RGBA그림 그림;
  그림.영역 = {1, 1, 4, 3};
  // 위치 takes image coordinates, with x and y counted from 1, while the buffer holds only the
  // window's two rows; the 0xEE filler includes each pixel's alpha.
  그림.보폭 = 3 * 4 + 4;
  그림.화소.assign(static_cast<size_t>(그림.보폭) * 2, 0xEE);
  const uint8_t 색들[6][3] = {{255, 0, 0},     {0, 255, 0}, {0, 0, 255},
                              {255, 255, 255}, {0, 0, 0},   {85, 170, 255}};
  for (int i = 0; i < 6; ++i) {
    const size_t p = 그림.위치(1 + i % 3, 1 + i / 3);
    std::memcpy(&그림.화소[p], 색들[i], 3);
  }
  const 바이트열 색 = 양자화(그림, 팔레트64형);
  // 85 and 170 are exact palette levels, so the last pixel lands on q = 1, 2 and 3.
  EXPECT_EQ(색, (바이트열{48, 12, 3, 63, 0, 16 + 8 + 3}));

  const RGBA그림 복원 = 색인그림(색, 3, 2, 팔레트64형);
  ASSERT_EQ(복원.가로(), 3);
  ASSERT_EQ(복원.세로(), 2);
  for (int i = 0; i < 6; ++i) {
    const size_t p = 복원.위치(i % 3, i / 3);
    EXPECT_EQ(0, std::memcmp(&복원.화소[p], 색들[i], 3)) << i;
    // The restored alpha is 255 even though every input alpha was 0xEE.
    EXPECT_EQ(복원.화소[p + 3], 255);
  }
}

TEST(Tiles, CountsAndEdgeRectangles) {
  struct 사례 {
    int 폭, 높이, 타일;
    int 가로수, 수;
    사각형 마지막;
  };
  // Counts round up: 1000 / 32 gives 32 columns and 700 / 32 gives 22 rows, so 704 tiles; tiles
  // are numbered row by row.
  const std::vector<사례> 사례들 = {
      {1280, 800, 32, 40, 1000, {1248, 768, 1280, 800}},
      {1000, 700, 32, 32, 704, {992, 672, 1000, 700}},
      {5, 3, 8, 1, 1, {0, 0, 5, 3}},
      {9, 9, 4, 3, 9, {8, 8, 9, 9}},
  };
  for (const auto& c : 사례들) {
    SCOPED_TRACE(testing::Message() << c.폭 << "x" << c.높이 << "/" << c.타일);
    EXPECT_EQ(타일가로수(c.폭, c.타일), c.가로수);
    EXPECT_EQ(타일수(c.폭, c.높이, c.타일), c.수);
    EXPECT_EQ(타일영역(c.폭, c.높이, c.타일, c.수 - 1), c.마지막);
  }
  // 1000x700: the last column is 8 wide, the last row 28 high.
  EXPECT_EQ(타일영역(1000, 700, 32, 31), (사각형{992, 0, 1000, 32}));
  // Tile 31 ends the first row and tile 672 = 32 × 21 starts the last one.
  EXPECT_EQ(타일영역(1000, 700, 32, 32 * 21), (사각형{0, 672, 32, 700}));
}

TEST(Tiles, WriteReassemblesAndHashesMatchPerTileFnv) {
  struct 사례 {
    int 폭, 높이, 타일;
  };
  // The cases include sizes that are not multiples of the tile, a screen smaller than one tile,
  // and a strip lower than its tiles.
  for (const auto& c : std::vector<사례>{{1000, 700, 32}, {37, 23, 8}, {5, 3, 8}, {300, 9, 16}}) {
    SCOPED_TRACE(testing::Message() << c.폭 << "x" << c.높이 << "/" << c.타일);
    const 바이트열 색 = 무작위색(c.폭, c.높이, 256, 3);
    바이트열 다시(색.size(), 0);
    const auto 해시 = 타일해시표(색, c.폭, c.높이, c.타일);
    ASSERT_EQ(해시.size(), static_cast<size_t>(타일수(c.폭, c.높이, c.타일)));
    for (int k = 0; k < 타일수(c.폭, c.높이, c.타일); ++k) {
      const 바이트열 조각 = 타일화소(색, c.폭, c.높이, c.타일, k);
      const 사각형 영역 = 타일영역(c.폭, c.높이, c.타일, k);
      ASSERT_EQ(조각.size(), static_cast<size_t>(영역.가로() * 영역.세로()));
      ASSERT_EQ(해시[k], FNV64(조각)) << k;
      // Writing every tile back into a zeroed buffer must rebuild the screen, so the tiles cover
      // each pixel exactly once.
      타일쓰기(다시, c.폭, c.높이, c.타일, k, 조각);
    }
    EXPECT_EQ(다시, 색);
  }
}

TEST(Tiles, FnvKnownValuesAndFingerprint) {
  // The empty input returns the starting basis unchanged.
  EXPECT_EQ(FNV64({}), 0xCBF29CE484222325ULL);
  EXPECT_EQ(FNV64(바이트로("a")), 0xAF63DC4C8601EC8CULL);
  EXPECT_EQ(FNV64(바이트로("foobar")), 0x85944171F73967E8ULL);

  화면상태 가;
  가.폭 = 37;
  가.높이 = 23;
  가.타일 = 8;
  가.색 = 무작위색(37, 23, 64, 9);
  // The fingerprint is FNV64 of the tile hashes in big-endian order.
  바이트열 연결;
  for (uint64_t h : 타일해시표(가.색, 37, 23, 8)) {
    for (int i = 7; i >= 0; --i) 연결.push_back(static_cast<uint8_t>(h >> (8 * i)));
  }
  const uint64_t 기대 = FNV64(연결);
  const auto 지문 = 화면지문(가);
  // The fingerprint bytes are big-endian: byte 0 is the top 8 bits of the hash.
  for (int i = 0; i < 8; ++i) EXPECT_EQ(지문[i], static_cast<uint8_t>(기대 >> (8 * (7 - i))));

  // Only the index bytes count: sequence number, time, reflection, cursor and palette all differ
  // here without changing the fingerprint.
  화면상태 나 = 가;
  나.순번 = 99;
  나.시각ms = 12345;
  나.반영 = 7;
  나.커서x = 3;
  나.팔 = 216;
  EXPECT_EQ(화면지문(나), 지문);
  // Pixel 36 of row 0 lies in tile 4 (36 / 8), so one flipped bit there must show up in the
  // fingerprint.
  나.색[36 * 1] ^= 1;
  EXPECT_NE(화면지문(나), 지문);
  // A default state has no tiles, so the fingerprint is the hash of an empty list.
  EXPECT_EQ(화면지문(화면상태{}), 화면지문(화면상태{}));  // no screen yet: no tiles, no crash
}

TEST(Pixels, CompressesOnlyWhenAllowedLongAndSmaller) {
  const 바이트열 영63(63, 0), 영64(64, 0);
  const 바이트열 잡음 = 무작위색(4000, 1, 256, 5);
  struct 사례 {
    const 바이트열* 흐름;
    bool 허용;
    int 방식;
  };
  const std::vector<사례> 사례들 = {
      {&영63, true, 0}, {&영64, true, 1}, {&영64, false, 0}, {&잡음, true, 0}};
  for (const auto& c : 사례들) {
    SCOPED_TRACE(testing::Message() << c.흐름->size() << " bytes, allowed " << c.허용);
    const 압축결과 압축 = 화소압축(*c.흐름, c.허용);
    EXPECT_EQ(압축.화소방식, c.방식);
    if (c.방식 == 0) {
      EXPECT_EQ(압축.바이트, *c.흐름);
    } else {
      EXPECT_LT(압축.바이트.size(), c.흐름->size());
    }
    const 풀기결과 풀기 = 화소풀기(압축.화소방식, 압축.바이트);
    ASSERT_FALSE(풀기.오) << 풀기.오.문();
    EXPECT_EQ(풀기.흐름, *c.흐름);
  }
}

// A raw DEFLATE stream of 길이 zero bytes, written by hand so that large
// fixtures cost nothing to make: one fixed-Huffman block holding a literal 0
// and then matches of 258 at distance 1.
바이트열 영폭탄(size_t 길이) {
  // DEFLATE fills each byte from its least significant bit, which 비트 does by shifting each bit to
  // 비트자리.
  바이트열 출력;
  // Starting at 8 makes the first bit open a fresh byte.
  int 비트자리 = 8;
  const auto 비트 = [&](int b) {
    if (비트자리 == 8) {
      출력.push_back(0);
      비트자리 = 0;
    }
    출력.back() |= static_cast<uint8_t>(b << 비트자리++);
  };
  const auto 부호 = [&](int 값, int 길이비트) {  // Huffman codes go most significant bit first
    for (int i = 길이비트 - 1; i >= 0; --i) 비트((값 >> i) & 1);
  };
  비트(1);  // final block
  비트(1);  // fixed Huffman codes (type 1)
  비트(0);
  size_t 남음 = 길이;
  if (남음 > 0) {
    부호(0x30, 8);  // literal 0
    --남음;
  }
  // Each match copies the byte just written 258 more times; for 길이 1000 that is the literal, 3
  // matches covering 774 bytes, and 225 trailing literals.
  for (; 남음 >= 258; 남음 -= 258) {
    부호(0xC5, 8);  // length code 285: 258
    부호(0, 5);     // distance code 0: 1
  }
  for (; 남음 > 0; --남음) 부호(0x30, 8);
  // Bits left over in the last byte stay 0.
  부호(0, 7);  // end of block
  return 출력;
}

TEST(Pixels, InflationErrorsAndTheCap) {
  {
    // 1000 zeros must inflate exactly, with nothing before or after them.
    const 풀기결과 작음 = 화소풀기(1, 영폭탄(1000));
    ASSERT_FALSE(작음.오) << 작음.오.문();
    EXPECT_EQ(작음.흐름, 바이트열(1000, 0));
  }
  // 0x07 is a block with the reserved type 3.
  const 풀기결과 나쁨 = 화소풀기(1, 바이트열{0x07, 0x00});
  EXPECT_TRUE(나쁨.오);
  // rfind at position 0 checks only that the text starts with the inflater prefix.
  EXPECT_EQ(나쁨.오.문().rfind("DEFLATE 풀기 실패", 0), 0u) << 나쁨.오.문();

  const 압축결과 압축 = 화소압축(바이트열(5000, 7), true);
  ASSERT_EQ(압축.화소방식, 1);
  // Dropping the last two bytes leaves the stream unfinished, and the failed result must also
  // leave the output empty.
  const 바이트열 잘림(압축.바이트.begin(), 압축.바이트.end() - 2);
  const 풀기결과 짧음 = 화소풀기(1, 잘림);
  EXPECT_TRUE(짧음.오);
  EXPECT_TRUE(짧음.흐름.empty());

  // The cap: one byte short of it is fine, reaching it is refused like a TV overflow.
  for (const size_t 길이 : {999, 1000, 5000}) {
    SCOPED_TRACE(길이);
    바이트열 출력;
    // With a cap of 1000, the 999-byte case stops short of the cap; the 1000- and 5000-byte cases
    // both end with 1000 bytes out, which reaches the cap and is refused.
    const 오류 오 = DEFLATE풀기(영폭탄(길이), 1000, 출력);
    if (길이 < 1000) {
      EXPECT_FALSE(오) << 오.문();
      EXPECT_EQ(출력.size(), 길이);
    } else {
      EXPECT_EQ(오, 트릿넘침오류());
      EXPECT_TRUE(출력.empty());
    }
  }
  // The stream for 풀기상한 zeros takes 13 bits per 258 bytes, about 423 KB, and must hit the cap
  // rather than be accepted.
  const 풀기결과 폭탄 = 화소풀기(1, 영폭탄(풀기상한));
  EXPECT_EQ(폭탄.오, 트릿넘침오류());
}

// Small nonzero time and cursor deltas put known values into the key frame's header bytes.
화면머리 키머리() {
  화면머리 머리;
  머리.시각Δ = 5;
  머리.커서Δx = 1;
  머리.커서Δy = 1;
  return 머리;
}

TEST(ScreenCodec, KeyFrameBytesAndView) {
  const 바이트열 색{1, 2, 3, 4};
  // Compression is allowed, but 4 pixel bytes are below 압축최소, so the message stays plain.
  const 키프레임결과 키 = 키프레임인코드(색, 2, 2, true, 키머리());
  // 1 (key), 0, 5, 0, 1, 1, 0, width 2, height 2, tile 32, palette 0, method 0, length 4, U.
  EXPECT_EQ(십육진(키.메시지), "33077a797e797a7a797b7b9979797df301020304");
  EXPECT_TRUE(키.머리.키프레임);
  EXPECT_EQ(키.머리.타일크기, 32);
  // The message is 20 bytes and the pixels are its last 4, so the header's pixel view begins at
  // byte 16.
  EXPECT_EQ(키.머리.화소.data(), 키.메시지.data() + 16);

  const auto [머리, 오] = 화면해석(키.메시지);
  ASSERT_FALSE(오) << 오.문();
  EXPECT_EQ(머리.화소.data(), 키.메시지.data() + 16);  // a view, not a copy
  EXPECT_EQ(머리.폭Δ, 2);
  EXPECT_EQ(머리.타일크기, 32);
  // Rebuilding the message from the parsed header must reproduce every byte.
  EXPECT_EQ(화면평문(머리), 키.메시지);
  // A key frame needs no base, so an empty view is passed.
  const auto [다시, 적용오] = 델타적용({}, 머리, 2, 2, 32, 64);
  ASSERT_FALSE(적용오);
  EXPECT_EQ(다시, 색);
}

TEST(ScreenCodec, KeyFrameStreamIsInTileOrder) {
  // 3x3 with tile 2: tiles are {0,1,3,4}, {2,5}, {6,7}, {8}.
  const 바이트열 색{0, 1, 2, 3, 4, 5, 6, 7, 8};
  화면머리 머리;
  머리.타일크기 = 2;
  const 키프레임결과 키 = 키프레임인코드(색, 3, 3, false, 머리);
  // The stream holds whole tiles one after another, each row by row within the tile, not the
  // screen's own rows.
  EXPECT_EQ(바이트열(키.머리.화소.begin(), 키.머리.화소.end()),
            (바이트열{0, 1, 3, 4, 2, 5, 6, 7, 8}));
  const auto [해석, 오] = 화면해석(키.메시지);
  ASSERT_FALSE(오);
  EXPECT_EQ(델타적용({}, 해석, 3, 3, 2, 64).색, 색);
}

// A 10x2 screen in 2x2 tiles (five tiles in one row).
struct 다섯타일 {
  static constexpr int 폭 = 10, 높이 = 2, 타일 = 2;
  바이트열 기준 = 무작위색(폭, 높이, 64, 11);
  // 새 starts equal to 기준, so a fixture left untouched by 바꾸기 is an unchanged screen.
  바이트열 새 = 기준;
  void 바꾸기(int x, int y, uint8_t v) { 새[y * 폭 + x] = v; }
};

TEST(ScreenCodec, DeltaEntriesDistancesAndBytes) {
  다섯타일 f;
  f.기준.assign(20, 10);
  f.새 = f.기준;
  for (int x : {0, 1, 8, 9})
    for (int y : {0, 1}) f.바꾸기(x, y, 20);  // tiles 0 and 4 fully
  // Inside tile 3, pixel (6, 1) is the third of (6, 0), (7, 0), (6, 1), (7, 1), so the difference
  // bytes are 0, 0, 58, 0.
  f.바꾸기(6, 1, 4);                          // tile 3: one pixel, 10 -> 4 wraps to 58
  화면머리 머리;
  머리.기준Δ = 1;
  머리.반영Δ = 2;
  머리.반영머리 = {1, 2, 3, 4, 5, 6, 7, 8};
  const 델타결과 델타 = 델타인코드(f.기준, f.새, f.폭, f.높이, f.타일, 머리, 64, true);
  EXPECT_EQ(델타.바뀐타일, 3);
  // 0, 1, 0, 2, 0, 0, 0, n 3, column [1, -3, 1], method 0, length 12, U, head, pixels.
  EXPECT_EQ(십육진(델타.메시지),
            "330779"
            "7a797b797979"
            "7c7a767a"
            "7985f3"
            "0102030405060708"
            "14141414"
            "00003a00"
            "14141414");
  const auto [해석, 오] = 화면해석(델타.메시지);
  ASSERT_FALSE(오) << 오.문();
  // As these expectations show, each entry is the step from the previous changed tile, the first
  // counted from just before tile 0, and a negative entry marks a difference tile: 1, -3, 1 are
  // raw tile 0, difference tile 3 and raw tile 4.
  EXPECT_EQ(해석.타일Δ, (std::vector<int64_t>{1, -3, 1}));
  EXPECT_EQ(해석.반영머리, 머리.반영머리);
  const auto [다시, 적용오] = 델타적용(f.기준, 해석, f.폭, f.높이, f.타일, 64);
  ASSERT_FALSE(적용오) << 적용오.문();
  EXPECT_EQ(다시, f.새);
}

TEST(ScreenCodec, QuarterRuleAndWrap) {
  // One 4x4 tile: four changed pixels (exactly a quarter) go as differences, five as raw.
  for (const int 바뀜 : {4, 5}) {
    SCOPED_TRACE(바뀜);
    바이트열 기준(16, 200), 새(16, 200);
    // Pixels 0, 3, 6, 9 and 12 change, all in the one tile, so four changes make a quarter of 16
    // and five exceed it.
    for (int i = 0; i < 바뀜; ++i) 새[i * 3] = 5;
    const 델타결과 델타 = 델타인코드(기준, 새, 4, 4, 4, {}, 216, false);
    const auto [해석, 오] = 화면해석(델타.메시지);
    ASSERT_FALSE(오);
    ASSERT_EQ(해석.타일Δ.size(), 1u);
    EXPECT_EQ(해석.타일Δ[0], 바뀜 == 4 ? -1 : 1);
    // 200 -> 5 in 216 colours is sent as 21.
    EXPECT_EQ(해석.화소[0], 바뀜 == 4 ? 21 : 5);
    EXPECT_EQ(델타적용(기준, 해석, 4, 4, 4, 216).색, 새);
  }
  const 다섯타일 f;
  // Comparing a tile with itself must report it unchanged.
  EXPECT_EQ(차분선택(f.기준, f.새, f.폭, {0, 0, 2, 2}), 타일방식::같음);
}

TEST(ScreenCodec, EmptyDeltaIsValidAndAppliesToCopy) {
  const 다섯타일 f;
  const 델타결과 델타 = 델타인코드(f.기준, f.새, f.폭, f.높이, f.타일, {}, 64, true);
  // No tile changed, yet the message must still parse, and applying it must copy the base.
  EXPECT_EQ(델타.바뀐타일, 0);
  EXPECT_EQ(십육진(델타.메시지),
            "330779797979797979"
            "79"
            "7979f3");
  const auto [해석, 오] = 화면해석(델타.메시지);
  ASSERT_FALSE(오);
  EXPECT_EQ(델타적용(f.기준, 해석, f.폭, f.높이, f.타일, 64).색, f.기준);
}

TEST(ScreenCodec, ConsecutiveTilesOfOneKindCollapse) {
  바이트열 기준(64, 0), 새(64, 9);  // 8x8 in 2x2 tiles: all 16 tiles raw
  const 델타결과 델타 = 델타인코드(기준, 새, 8, 8, 2, {}, 64, false);
  // The test only checks that the collapsed entry appears somewhere in the message.
  EXPECT_EQ(델타.바뀐타일, 16);
  // n = 16 (0x89), then the column 1 with the marker 15 (0x28 + 15 = 0x37).
  EXPECT_NE(십육진(델타.메시지).find("897a37"), std::string::npos) << 십육진(델타.메시지);
}

TEST(ScreenCodec, ParserRefusesMalformedMessages) {
  // Delta: 0, 1, 0, 0, 0, 0, 0; n 1; column [1]; method 0; length 4; U; 4 pixel bytes.
  const std::string 좋은 =
      "3307"
      "79"
      "7a"
      "79"
      "79"
      "797979"
      "7a"
      "7a"
      "79"
      "7d"
      "f3"
      "01020304";
  const 바이트열 좋은바이트 = 십육진풀기(좋은);
  // The unmodified message must parse, so each bad case below fails because of its own change.
  ASSERT_FALSE(화면해석(좋은바이트).오);
  // The largest tile count: 1,048,576 entries, all 1 (a value and the marker 1,048,575).
  const 바이트열 최대 = 십육진풀기(
      "3307797a7979797979"
      "e9bbc87b"
      "7ae8bbc82a"
      "7979f3");
  const auto [최대머리, 최대오] = 화면해석(최대);
  ASSERT_FALSE(최대오) << 최대오.문();
  EXPECT_EQ(최대머리.타일Δ.size(), 1'048'576u);
  struct 사례 {
    std::string 메시지;
    std::string 문;
  };
  const std::vector<사례> 사례들 = {
      {"3307", "v3 형식 오류"},
      {"3308797a797979797979f3", "v3 형식 오류"},
      {"33077b", "v3 형식 오류"},  // 키프레임 2
      {"3307797a7979797979"
       "78"
       "7979f3",
       "v3 형식 오류"},  // n = -1
      {"3307797a7979797979"
       "eabbc87b"
       "7979f3",
       "v3 형식 오류"},  // n = 1,048,577
      {"3307797a7979797979"
       "7a7a"
       "7b"
       "7df301020304",
       "v3 형식 오류"},  // method 2
      {"3307797a7979797979"
       "7a7a"
       "79"
       "78f3",
       "v3 형식 오류"},  // length -1
      {"3307797a7979797979"
       "7a7a"
       "79"
       "d0a6b989"
       "f3",
       "v3 형식 오류"},  // length 8,388,609
      {"3307797a7979797979"
       "7a7a"
       "79"
       "7d"
       "01020304",
       "v3 형식 오류"},               // no separator
      {좋은 + "00", "v3 형식 오류"},  // leftover byte
      {좋은.substr(0, 좋은.size() - 2), "바이트가 모자랍니다"},
      {"3307797a7979797979"
       "7a"
       "2b"
       "797df301020304",
       "체이닝 표지 위치 오류"},
      {"3307797a79f3", "구분자 U"},
      {"3307797a79ff", "예약 바이트 244~255"},
      {"3307797a79", "바이트가 모자랍니다"},
      // 반영Δ = 1 but the message ends before the 8 head bytes.
      {"3307797a797a797979"
       "79"
       "79"
       "79"
       "f30102",
       "바이트가 모자랍니다"},
  };
  for (const auto& c : 사례들) {
    SCOPED_TRACE(c.메시지);
    const 바이트열 메시지 = 십육진풀기(c.메시지);
    // Whole error texts are compared, so another message for the same fault fails the case.
    EXPECT_EQ(화면해석(메시지).오.문(), c.문);
  }
}

TEST(ScreenCodec, HeadBytesOnlyWithReflectedChange) {
  const 다섯타일 f;
  화면머리 머리;
  머리.반영머리 = {9, 9, 9, 9, 9, 9, 9, 9};  // 반영Δ = 0: not written
  델타결과 델타 = 델타인코드(f.기준, f.새, f.폭, f.높이, f.타일, 머리, 64, true);
  ASSERT_EQ(델타.메시지.back(), 구분자U);
  ASSERT_FALSE(화면해석(델타.메시지).오);
  // Eight bytes after the separator are refused when 반영Δ is 0, because no head bytes were written.
  델타.메시지.insert(델타.메시지.end(), 8, 9);
  EXPECT_EQ(화면해석(델타.메시지).오.문(), "v3 형식 오류");
}

TEST(ScreenCodec, ApplyRefusesInconsistentMessages) {
  const 다섯타일 f;
  const auto 델타머리 = [](std::vector<int64_t> 타일Δ, 바이트뷰 화소) {
    화면머리 머리;
    머리.타일Δ = std::move(타일Δ);
    머리.화소 = 화소;
    return 머리;
  };
  // For tiles of 4 pixels: {1} with 5 bytes leaves 1 byte over, and {1, -1} needs 8 bytes but gets
  // 5.
  const 바이트열 넷(4, 1), 여덟(8, 1), 셋(3, 1), 다섯(5, 1);
  화면머리 키;
  키.키프레임 = true;
  키.화소 = 셋;
  // The copy keeps the 3-byte key frame but sets method 1 over a block of the reserved type, so
  // the inflater's own error must come back.
  화면머리 압축키 = 키;
  압축키.화소방식 = 1;
  const 바이트열 쓰레기{0x07, 0x00};
  압축키.화소 = 쓰레기;

  struct 사례 {
    const char* 이유;
    화면머리 머리;
    바이트열 기준;
    int 폭, 높이;
    std::string 문;
  };
  const std::vector<사례> 사례들 = {
      {"entry 0", 델타머리({0}, 넷), f.기준, 10, 2, "v3 형식 오류"},
      {"past the last tile", 델타머리({5, 1}, 여덟), f.기준, 10, 2, "v3 형식 오류"},
      {"first entry past the end", 델타머리({6}, 넷), f.기준, 10, 2, "v3 형식 오류"},
      {"leftover pixels", 델타머리({1}, 다섯), f.기준, 10, 2, "화소 구역 길이 불일치"},
      {"short pixels", 델타머리({1, -1}, 다섯), f.기준, 10, 2, "바이트가 모자랍니다"},
      {"base size", 델타머리({1}, 넷), 바이트열(19), 10, 2, "기준 색인 크기 불일치"},
      {"key frame size", 키, {}, 2, 2, "키프레임 화소 3 != 4"},
  };
  for (const auto& c : 사례들) {
    SCOPED_TRACE(c.이유);
    const auto [색, 오] = 델타적용(c.기준, c.머리, c.폭, c.높이, 2, 64);
    EXPECT_EQ(오.문(), c.문);
    // Every refusal must leave the returned indices empty.
    EXPECT_TRUE(색.empty());
  }
  const auto [색, 오] = 델타적용({}, 압축키, 2, 2, 2, 64);
  EXPECT_EQ(오.문().rfind("DEFLATE 풀기 실패", 0), 0u) << 오.문();
}

TEST(ScreenCodec, RandomDeltasRoundTripOnOddSizes) {
  std::mt19937 난수(42);
  struct 사례 {
    int 폭, 높이, 타일, 팔크기;
  };
  for (const auto& c : std::vector<사례>{{100, 37, 32, 64}, {33, 65, 16, 216}, {7, 5, 4, 64}}) {
    SCOPED_TRACE(testing::Message() << c.폭 << "x" << c.높이 << "/" << c.타일);
    바이트열 앞 = 무작위색(c.폭, c.높이, c.팔크기, 1);
    for (int 회 = 0; 회 < 20; ++회) {
      바이트열 뒤 = 앞;
      const int 바꿈 = static_cast<int>(난수() % 200);
      for (int i = 0; i < 바꿈; ++i)
        뒤[난수() % 뒤.size()] = static_cast<uint8_t>(난수() % c.팔크기);
      화면머리 머리;
      머리.기준Δ = 1;
      // Compression alternates between frames, and each rebuilt frame becomes the next base, so a
      // wrong byte would carry into every later frame.
      const 델타결과 델타 = 델타인코드(앞, 뒤, c.폭, c.높이, c.타일, 머리, c.팔크기, 회 % 2 == 0);
      const auto [해석, 오] = 화면해석(델타.메시지);
      ASSERT_FALSE(오) << 오.문();
      const auto [다시, 적용오] = 델타적용(앞, 해석, c.폭, c.높이, c.타일, c.팔크기);
      ASSERT_FALSE(적용오) << 적용오.문();
      ASSERT_EQ(다시, 뒤);
      앞 = std::move(뒤);
    }
  }
}

// The encoder keeps its buffers from frame to frame and compares and
// subtracts many pixels at once; its bytes must stay those of the plain
// definitions, also when the size shrinks between frames, for tile widths
// that are not multiples of the vector width, and for indices past the
// palette (a caller's fault that the definitions still give bytes for).
TEST(ScreenCodec, EncoderMatchesReferenceAcrossFramesAndSizes) {
  std::mt19937 난수(7);
  struct 사례 {
    int 폭, 높이, 타일, 팔크기;
    bool 넘는색;
  };
  const std::vector<사례> 사례들{{96, 70, 32, 64, false}, {100, 37, 32, 216, true},
                                 {70, 41, 16, 64, true},  {33, 65, 16, 216, false},
                                 {7, 5, 4, 7, true},      {90, 50, 40, 256, false}};
  화면부호기 부호기;
  바이트열 메시지;
  for (const auto& c : 사례들) {
    SCOPED_TRACE(testing::Message()
                 << c.폭 << "x" << c.높이 << "/" << c.타일 << " palette " << c.팔크기);
    const auto 색하나 = [&] {
      // A case with 팔크기 256 must keep 넘는색 false, since 256 - 팔크기 would then be a zero divisor.
      if (c.넘는색 && 난수() % 8 == 0)
        return static_cast<uint8_t>(c.팔크기 + 난수() % (256 - c.팔크기));
      return static_cast<uint8_t>(난수() % c.팔크기);
    };
    바이트열 앞(static_cast<size_t>(c.폭) * c.높이);
    for (auto& v : 앞) v = 색하나();
    화면머리 키;
    키.타일크기 = c.타일;
    // One encoder serves every case, so its buffers go from larger sizes to smaller ones and back.
    const 화면머리 완성 = 부호기.키프레임(앞, c.폭, c.높이, true, 키, 메시지);
    ASSERT_EQ(메시지, 시험::참조키프레임(앞, c.폭, c.높이, true, 키));
    // The returned pixel view must end exactly at the end of 메시지, which puts the pixels last in
    // the message.
    EXPECT_EQ(완성.화소.data() + 완성.화소.size(), 메시지.data() + 메시지.size());
    for (int 회 = 0; 회 < 6; ++회) {
      바이트열 뒤 = 앞;
      // A few scattered pixels (difference tiles) and one filled block (raw tiles).
      const int 점 = static_cast<int>(난수() % 60);
      for (int i = 0; i < 점; ++i) 뒤[난수() % 뒤.size()] = 색하나();
      const int x0 = static_cast<int>(난수() % c.폭), y0 = static_cast<int>(난수() % c.높이);
      // The block is up to 30 by 20 pixels, clipped at the right and bottom edges.
      for (int y = y0; y < std::min(c.높이, y0 + 20); ++y) {
        for (int x = x0; x < std::min(c.폭, x0 + 30); ++x) 뒤[y * c.폭 + x] = 색하나();
      }
      화면머리 머리;
      머리.기준Δ = 1;
      // 반영Δ cycles through 0, 1 and 2, so head bytes appear in two frames of every three.
      머리.반영Δ = 회 % 3;
      const bool 압축 = 회 % 2 == 0;
      const int 바뀜 = 부호기.델타(앞, 뒤, c.폭, c.높이, c.타일, 머리, c.팔크기, 압축, 메시지);
      ASSERT_EQ(메시지, 시험::참조델타(앞, 뒤, c.폭, c.높이, c.타일, 머리, c.팔크기, 압축)) << 회;
      const auto [해석, 오] = 화면해석(메시지);
      ASSERT_FALSE(오) << 오.문();
      // The returned count must equal the number of entries the parser expands, collapsed runs
      // included.
      EXPECT_EQ(바뀜, static_cast<int>(해석.타일Δ.size()));
      앞 = std::move(뒤);
    }
  }
}

TEST(SnapshotRing, KeepsTheNewestStates) {
  스냅샷고리 고리 = 새고리(3);
  for (uint32_t n = 1; n <= 5; ++n) {
    화면상태 상태;
    상태.순번 = n;
    상태.시각ms = n * 10;
    고리.넣기(상태);
  }
  // With room for 3, inserting 1 to 5 evicts the two oldest, 1 and 2.
  EXPECT_EQ(고리.찾기(1), nullptr);
  EXPECT_EQ(고리.찾기(2), nullptr);
  ASSERT_NE(고리.찾기(5), nullptr);
  EXPECT_EQ(고리.찾기(5)->시각ms, 50);
  EXPECT_EQ(고리.맵.size(), 3u);
}

TEST(SnapshotRing, ReplacedStateCountsAsNewest) {
  스냅샷고리 고리 = 새고리(2);
  화면상태 상태;
  상태.순번 = 1;
  고리.넣기(상태);
  상태.시각ms = 77;
  // Replacing must move number 1 to the newest place: left as 1, 1, 2 in 순서, trimming to two would
  // erase 1 from 맵 even though its newest state should stay.
  고리.넣기(상태);  // replaces 1
  상태.순번 = 2;
  고리.넣기(상태);
  ASSERT_NE(고리.찾기(1), nullptr);
  EXPECT_EQ(고리.찾기(1)->시각ms, 77);
  ASSERT_NE(고리.찾기(2), nullptr);
  EXPECT_EQ(고리.순서, (std::deque<uint32_t>{1, 2}));
}

}  // namespace
}  // namespace kelvra

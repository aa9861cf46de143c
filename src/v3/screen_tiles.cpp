/*
 * Cuts an index buffer of 폭 x 높이 bytes into square tiles numbered row by row, copies single tiles
 * out and back in, and hashes them with 64-bit FNV-1a. 타일영역 gives the clipped rectangle that both
 * 타일화소 and 타일쓰기 use. 타일해시표 walks whole tile rows itself, hashing four full-width tiles side by
 * side, yet each value equals FNV64 of that tile's 타일화소 bytes. 화면지문 folds those tile hashes, in
 * tile order, into one 8-byte value.
 */
#include "v3/screen_tiles.h"

#include <algorithm>
#include <cstring>

namespace kelvra {

int 타일가로수(int 폭, int 타일) { return (폭 + 타일 - 1) / 타일; }

int 타일수(int 폭, int 높이, int 타일) { return 타일가로수(폭, 타일) * ((높이 + 타일 - 1) / 타일); }

사각형 타일영역(int 폭, int 높이, int 타일, int k) {
  const int 열수 = 타일가로수(폭, 타일);
  // Example: 폭 10, 타일 4 gives 열수 3; k = 5 is column 2, row 1, so x0 = 8 and y0 = 4, and the min
  // clips x1 to 10, a tile 2 wide.
  const int x0 = (k % 열수) * 타일, y0 = (k / 열수) * 타일;
  return {x0, y0, x0 + std::min(타일, 폭 - x0), y0 + std::min(타일, 높이 - y0)};
}

바이트열 타일화소(바이트뷰 색, int 폭, int 높이, int 타일, int k) {
  const 사각형 영역 = 타일영역(폭, 높이, 타일, k);
  // The buffer is exactly the clipped width times height, and the write pointer steps by that
  // width, so the rows pack with no gaps.
  바이트열 바이트(static_cast<size_t>(영역.가로()) * 영역.세로());
  uint8_t* 쓰기 = 바이트.data();
  for (int y = 영역.y0; y < 영역.y1; ++y, 쓰기 += 영역.가로()) {
    std::memcpy(쓰기, 색.data() + static_cast<size_t>(y) * 폭 + 영역.x0, 영역.가로());
  }
  return 바이트;
}

void 타일쓰기(std::span<uint8_t> 색, int 폭, int 높이, int 타일, int k, 바이트뷰 바이트) {
  const 사각형 영역 = 타일영역(폭, 높이, 타일, k);
  const size_t 가로 = static_cast<size_t>(영역.가로());
  size_t 읽음 = 0;
  // The loop stops as soon as the input left cannot fill a whole row, so a short 바이트 writes only
  // its complete leading rows and leaves the rest of the tile as it was.
  for (int y = 영역.y0; y < 영역.y1 && 읽음 + 가로 <= 바이트.size(); ++y, 읽음 += 가로) {
    std::memcpy(색.data() + static_cast<size_t>(y) * 폭 + 영역.x0, 바이트.data() + 읽음, 가로);
  }
}

uint64_t FNV64(바이트뷰 바이트) {
  uint64_t h = FNV기저;
  for (uint8_t b : 바이트) h = (h ^ b) * FNV소수;
  return h;
}

namespace {

// Four tiles of one tile row and equal width at once: each FNV-1a chain is
// bound by the multiply's latency, so four independent chains keep the
// multiplier busy.
void 네타일해시(const uint8_t* 행, int 폭, int 가로, int 세로, uint64_t* 해시) {
  // Each chain sees its tile's bytes in the same row-then-column order as 한타일해시; p1..p3 start 가로
  // bytes apart, which matches the tile grid because the caller passes 가로 = 타일.
  uint64_t h0 = FNV기저, h1 = FNV기저, h2 = FNV기저, h3 = FNV기저;
  const uint8_t* p0 = 행;
  const uint8_t* p1 = 행 + 가로;
  const uint8_t* p2 = 행 + 2 * 가로;
  const uint8_t* p3 = 행 + 3 * 가로;
  for (int y = 0; y < 세로; ++y) {
    for (int x = 0; x < 가로; ++x) {
      h0 = (h0 ^ p0[x]) * FNV소수;
      h1 = (h1 ^ p1[x]) * FNV소수;
      h2 = (h2 ^ p2[x]) * FNV소수;
      h3 = (h3 ^ p3[x]) * FNV소수;
    }
    p0 += 폭;
    p1 += 폭;
    p2 += 폭;
    p3 += 폭;
  }
  해시[0] = h0;
  해시[1] = h1;
  해시[2] = h2;
  해시[3] = h3;
}

uint64_t 한타일해시(const uint8_t* 행, int 폭, int 가로, int 세로) {
  uint64_t h = FNV기저;
  for (int y = 0; y < 세로; ++y, 행 += 폭) {
    for (int x = 0; x < 가로; ++x) h = (h ^ 행[x]) * FNV소수;
  }
  return h;
}

}  // namespace

void 타일해시표(바이트뷰 색, int 폭, int 높이, int 타일, std::vector<uint64_t>& 해시) {
  const int 열수 = 타일가로수(폭, 타일);
  // resize keeps the buffer's capacity for reuse, and the loops below overwrite every slot.
  해시.resize(static_cast<size_t>(타일수(폭, 높이, 타일)));
  uint64_t* 쓰기 = 해시.data();
  for (int y0 = 0; y0 < 높이; y0 += 타일) {
    const int 세로 = std::min(타일, 높이 - y0);
    const uint8_t* 행 = 색.data() + static_cast<size_t>(y0) * 폭;
    // Every column but the last is full width.
    const int 온열 = 폭 % 타일 == 0 ? 열수 : 열수 - 1;
    int c = 0;
    // Only full-width columns go four at a time; with 폭 10 and 타일 4, 온열 is 2, so no group forms
    // and all three columns, including the 2-wide last one, go through 한타일해시. 쓰기 advances in tile
    // order, so slot k holds tile k.
    for (; c + 4 <= 온열; c += 4, 쓰기 += 4) 네타일해시(행 + c * 타일, 폭, 타일, 세로, 쓰기);
    for (; c < 열수; ++c) {
      *쓰기++ = 한타일해시(행 + c * 타일, 폭, std::min(타일, 폭 - c * 타일), 세로);
    }
  }
}

std::vector<uint64_t> 타일해시표(바이트뷰 색, int 폭, int 높이, int 타일) {
  std::vector<uint64_t> 해시;
  타일해시표(색, 폭, 높이, 타일, 해시);
  return 해시;
}

std::array<uint8_t, 8> 화면지문(const 화면상태& 상태) {
  std::vector<uint64_t> 해시;
  // A state that holds no screen yet (size 0) has no tiles.
  if (상태.폭 > 0 && 상태.높이 > 0 && 상태.타일 > 0 &&
      상태.색.size() >= static_cast<size_t>(상태.폭) * static_cast<size_t>(상태.높이)) {
    타일해시표(상태.색, 상태.폭, 상태.높이, 상태.타일, 해시);
  }
  uint64_t 지문 = FNV기저;
  for (uint64_t h : 해시) {
    // Feeding each hash most significant byte first gives the same result as hashing the
    // big-endian bytes; with no tiles, the fingerprint is the FNV basis itself.
    for (int i = 7; i >= 0; --i) 지문 = (지문 ^ static_cast<uint8_t>(h >> (8 * i))) * FNV소수;
  }
  std::array<uint8_t, 8> 바이트{};
  // Written big-endian, most significant byte first.
  for (int i = 0; i < 8; ++i) 바이트[i] = static_cast<uint8_t>(지문 >> (8 * (7 - i)));
  return 바이트;
}

}  // namespace kelvra

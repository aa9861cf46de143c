/*
 * Converts RGBA pixels to indices of two fixed colour cubes and decodes indices back to colours.
 * Tables built at compile time turn each channel into its already weighted share of the index, so
 * an index is just r[R] + g[G] + b[B]. On SSE2 builds a row goes 16 pixels at a time through a
 * multiply-high that gives the same quotient as the tables. When the compiler defines __GNUC__ and
 * the processor reports AVX2 at run time, a row goes 32 pixels at a time; each wider path hands
 * its leftover pixels to the narrower one, and the last few go through the tables. 양자화 and 축소양자화
 * run that row routine over every row, and 색인그림 reads the decoding tables.
 */
#include "v3/screen_palette.h"

#include <algorithm>
#include <cstring>

#if defined(__SSE2__)
#include <immintrin.h>
#endif

namespace kelvra {
namespace {

// Per-channel lookup tables: the index of (R, G, B) is r[R] + g[G] + b[B].
struct 양자화표 {
  // Each entry already carries its channel's weight, so a pixel costs three loads and two adds;
  // the largest sums, 48 + 12 + 3 = 63 and 180 + 30 + 5 = 215, fit a byte.
  uint8_t r[256], g[256], b[256];
};

// For the 64-colour table and v = 128: q = (128 + 42) / 85 = 2, so r gets 32, g gets 8 and b gets
// 2.
constexpr 양자화표 표만들기(int 단계, int 반올림, int 폭) {
  양자화표 표{};
  for (int v = 0; v < 256; ++v) {
    const int q = (v + 반올림) / 폭;
    표.r[v] = static_cast<uint8_t>(q * 단계 * 단계);
    표.g[v] = static_cast<uint8_t>(q * 단계);
    표.b[v] = static_cast<uint8_t>(q);
  }
  return 표;
}

// The rounding centres each bucket on its level: for 64 colours v 0..42 gives 0, 43..127 gives 1
// (level 85), 128..212 gives 2 (level 170) and 213..255 gives 3.
constexpr 양자화표 표64 = 표만들기(4, 42, 85);
constexpr 양자화표 표216 = 표만들기(6, 25, 51);

// Colours of all 256 byte values as RGBA bytes, alpha 255.
struct 복원표 {
  uint8_t 색[256][4];
};

// For 복원표64 and i = 27: 27 / 16 = 1 gives 85, (27 / 4) % 4 = 2 gives 170, and 27 % 4 = 3 gives
// 255.
constexpr 복원표 복원표만들기(int 단계, int 간격) {
  복원표 표{};
  for (int i = 0; i < 256; ++i) {
    // Indices past the palette wrap to 8 bits, like any byte conversion.
    표.색[i][0] = static_cast<uint8_t>((i / (단계 * 단계)) * 간격);
    표.색[i][1] = static_cast<uint8_t>(((i / 단계) % 단계) * 간격);
    표.색[i][2] = static_cast<uint8_t>((i % 단계) * 간격);
    표.색[i][3] = 255;
  }
  return 표;
}

constexpr 복원표 복원표64 = 복원표만들기(4, 85);
constexpr 복원표 복원표216 = 복원표만들기(6, 51);

// Reads only bytes 0 to 2 of each 4-byte pixel, so alpha never reaches the index; a 가로 of zero or
// less writes nothing.
void 행양자화표(const uint8_t* 화소, uint8_t* 출력, int 가로, const 양자화표& 표) {
  for (int x = 0; x < 가로; ++x) {
    const uint8_t* p = 화소 + 4 * x;
    출력[x] = static_cast<uint8_t>(표.r[p[0]] + 표.g[p[1]] + 표.b[p[2]]);
  }
}

#if defined(__SSE2__)
// q(v) = (v + 반올림) / 폭 as a multiply-high: (v + 반올림) * 곱 >> 16 equals
// the division for every v in 0..255 (checked against the tables in tests).
struct 벡터계수 {
  int16_t 반올림, 곱, 빨강, 초록;  // index = 빨강 q(R) + 초록 q(G) + q(B)
};
// The multiplier stands in for dividing by 85: v = 42 gives 84 × 772 = 64,848, which is below
// 65,536 and so yields 0, while v = 43 gives 85 × 772 = 65,620, which yields 1, as the division
// does.
constexpr 벡터계수 계수64{42, 772, 16, 4};
constexpr 벡터계수 계수216{25, 1286, 36, 6};

// Four RGBA pixels to four 32-bit indices.
inline __m128i 네화소(__m128i v, __m128i 더함, __m128i 곱, __m128i 홀짝, __m128i 초록만) {
  // As little-endian 16-bit lanes, each pixel is R | G << 8 followed by B | A << 8, so masking
  // keeps R and B and shifting keeps G and A.
  const __m128i 낮은 = _mm_and_si128(v, _mm_set1_epi16(0x00FF));  // R, B per pixel
  const __m128i 높은 = _mm_srli_epi16(v, 8);                      // G, A per pixel
  const __m128i q낮은 = _mm_mulhi_epu16(_mm_add_epi16(낮은, 더함), 곱);
  const __m128i q높은 = _mm_mulhi_epu16(_mm_add_epi16(높은, 더함), 곱);
  // madd adds neighbouring 16-bit products into one 32-bit lane per pixel: 빨강·q(R) + 1·q(B) from
  // the low bytes plus 초록·q(G) + 0·q(A) from the high bytes.
  return _mm_add_epi32(_mm_madd_epi16(q낮은, 홀짝), _mm_madd_epi16(q높은, 초록만));
}

void 행양자화(const uint8_t* 화소, uint8_t* 출력, int 가로, const 양자화표& 표,
              const 벡터계수& 계수) {
  const __m128i 더함 = _mm_set1_epi16(계수.반올림);
  const __m128i 곱 = _mm_set1_epi16(계수.곱);
  const __m128i 홀짝 = _mm_set1_epi32(계수.빨강 | (1 << 16));  // R weight, B weight 1
  const __m128i 초록만 = _mm_set1_epi32(계수.초록);            // G weight, A weight 0
  int x = 0;
  for (; x + 16 <= 가로; x += 16) {
    const __m128i* p = reinterpret_cast<const __m128i*>(화소 + 4 * x);
    const __m128i a = 네화소(_mm_loadu_si128(p), 더함, 곱, 홀짝, 초록만);
    const __m128i b = 네화소(_mm_loadu_si128(p + 1), 더함, 곱, 홀짝, 초록만);
    const __m128i c = 네화소(_mm_loadu_si128(p + 2), 더함, 곱, 홀짝, 초록만);
    const __m128i d = 네화소(_mm_loadu_si128(p + 3), 더함, 곱, 홀짝, 초록만);
    // The indices are at most 215, so neither saturating pack changes a value; the result is 16
    // index bytes in pixel order.
    const __m128i 열여섯 = _mm_packus_epi16(_mm_packs_epi32(a, b), _mm_packs_epi32(c, d));
    _mm_storeu_si128(reinterpret_cast<__m128i*>(출력 + x), 열여섯);
  }
  행양자화표(화소 + 4 * x, 출력 + x, 가로 - x, 표);
}
#endif

#if defined(__SSE2__) && defined(__GNUC__)
// The same eight pixels at a time, for processors with AVX2 (chosen at run
// time; the build itself targets plain x86-64).
#define KELVRA_QUANTISE_AVX2 1

__attribute__((target("avx2"))) inline __m256i 여덟화소(__m256i v, __m256i 더함, __m256i 곱,
                                                        __m256i 홀짝, __m256i 초록만) {
  const __m256i 낮은 = _mm256_and_si256(v, _mm256_set1_epi16(0x00FF));
  const __m256i 높은 = _mm256_srli_epi16(v, 8);
  const __m256i q낮은 = _mm256_mulhi_epu16(_mm256_add_epi16(낮은, 더함), 곱);
  const __m256i q높은 = _mm256_mulhi_epu16(_mm256_add_epi16(높은, 더함), 곱);
  return _mm256_add_epi32(_mm256_madd_epi16(q낮은, 홀짝), _mm256_madd_epi16(q높은, 초록만));
}

__attribute__((target("avx2"))) void 행양자화AVX2(const uint8_t* 화소, uint8_t* 출력, int 가로,
                                                  const 양자화표& 표, const 벡터계수& 계수) {
  const __m256i 더함 = _mm256_set1_epi16(계수.반올림);
  const __m256i 곱 = _mm256_set1_epi16(계수.곱);
  const __m256i 홀짝 = _mm256_set1_epi32(계수.빨강 | (1 << 16));
  const __m256i 초록만 = _mm256_set1_epi32(계수.초록);
  // The packs work within 128-bit halves; this puts the dwords back in order.
  const __m256i 순서 = _mm256_setr_epi32(0, 4, 1, 5, 2, 6, 3, 7);
  int x = 0;
  for (; x + 32 <= 가로; x += 32) {
    const __m256i* p = reinterpret_cast<const __m256i*>(화소 + 4 * x);
    const __m256i a = 여덟화소(_mm256_loadu_si256(p), 더함, 곱, 홀짝, 초록만);
    const __m256i b = 여덟화소(_mm256_loadu_si256(p + 1), 더함, 곱, 홀짝, 초록만);
    const __m256i c = 여덟화소(_mm256_loadu_si256(p + 2), 더함, 곱, 홀짝, 초록만);
    const __m256i d = 여덟화소(_mm256_loadu_si256(p + 3), 더함, 곱, 홀짝, 초록만);
    const __m256i 바이트 = _mm256_packus_epi16(_mm256_packs_epi32(a, b), _mm256_packs_epi32(c, d));
    _mm256_storeu_si256(reinterpret_cast<__m256i*>(출력 + x),
                        _mm256_permutevar8x32_epi32(바이트, 순서));
  }
  // A 275-pixel row, for example, does 256 pixels here, 16 in the SSE2 loop and the last 3 through
  // the tables.
  행양자화(화소 + 4 * x, 출력 + x, 가로 - x, 표, 계수);
}

bool avx2있음() {
  // The CPU query runs once per process; the function-local static is initialised only once, even
  // when several threads call this.
  static const bool 있음 = __builtin_cpu_supports("avx2");
  return 있음;
}
#endif

void 행양자화(const uint8_t* 화소, uint8_t* 출력, int 가로, bool 큰팔레트, bool 넓게) {
  const 양자화표& 표 = 큰팔레트 ? 표216 : 표64;
#if defined(KELVRA_QUANTISE_AVX2)
  // Reaches the AVX2 routine only when the caller found AVX2 at run time; otherwise this falls
  // through to SSE2 or to the tables.
  if (넓게) return 행양자화AVX2(화소, 출력, 가로, 표, 큰팔레트 ? 계수216 : 계수64);
#else
  (void)넓게;
#endif
#if defined(__SSE2__)
  행양자화(화소, 출력, 가로, 표, 큰팔레트 ? 계수216 : 계수64);
#else
  행양자화표(화소, 출력, 가로, 표);
#endif
}

bool 넓게되나() {
#if defined(KELVRA_QUANTISE_AVX2)
  return avx2있음();
#else
  return false;
#endif
}

}  // namespace

int 팔레트크기(int 팔레트형) { return 팔레트형 == 팔레트216형 ? 216 : 64; }

uint8_t 색인64(uint8_t r, uint8_t g, uint8_t b) {
  return static_cast<uint8_t>(표64.r[r] + 표64.g[g] + 표64.b[b]);
}

uint8_t 색인216(uint8_t r, uint8_t g, uint8_t b) {
  return static_cast<uint8_t>(표216.r[r] + 표216.g[g] + 표216.b[b]);
}

std::array<uint8_t, 3> 복원64(uint8_t i) {
  return {복원표64.색[i][0], 복원표64.색[i][1], 복원표64.색[i][2]};
}

std::array<uint8_t, 3> 복원216(uint8_t i) {
  return {복원표216.색[i][0], 복원표216.색[i][1], 복원표216.색[i][2]};
}

void 양자화(const RGBA그림& 그림, int 팔레트형, 바이트열& 색인) {
  const int 가로 = 그림.가로(), 세로 = 그림.세로();
  색인.resize(static_cast<size_t>(가로) * static_cast<size_t>(세로));
  // The AVX2 check is made once per image rather than once per row.
  const bool 넓게 = 넓게되나();
  for (int y = 0; y < 세로; ++y) {
    // Each row starts at the window's own top-left through 위치, so stride padding and columns
    // outside the window are never read, while output rows are packed exactly 가로 bytes apart.
    행양자화(그림.화소.data() + 그림.위치(그림.영역.x0, 그림.영역.y0 + y),
             색인.data() + static_cast<size_t>(y) * 가로, 가로, 팔레트형 == 팔레트216형, 넓게);
  }
}

void 축소양자화(const RGBA그림& 그림, int 가로, int 세로, int 팔레트형, 바이트열& 색인) {
  // A zero or negative size is raised to 1 for the buffer, so 색인 always has room for at least one
  // row of at least one byte.
  const size_t 폭 = static_cast<size_t>(std::max(가로, 1));
  색인.resize(폭 * static_cast<size_t>(std::max(세로, 1)));
  const bool 넓게 = 넓게되나();
  행별축소(그림, 가로, 세로, [&](int y, const uint8_t* 행) {
    행양자화(행, 색인.data() + static_cast<size_t>(y) * 폭, static_cast<int>(폭),
             팔레트형 == 팔레트216형, 넓게);
  });
}

바이트열 양자화(const RGBA그림& 그림, int 팔레트형) {
  바이트열 색인;
  양자화(그림, 팔레트형, 색인);
  return 색인;
}

RGBA그림 색인그림(바이트뷰 색인, int 폭, int 높이, int 팔레트형) {
  RGBA그림 그림 = RGBA그림::새그림(폭, 높이);
  const 복원표& 표 = 팔레트형 == 팔레트216형 ? 복원표216 : 복원표64;
  // Extra indices are ignored, and when 색인 is short the pixels past it keep what 새그림 gave them;
  // each memcpy also writes the alpha 255.
  const size_t n = std::min(색인.size(), 그림.화소.size() / 4);
  for (size_t i = 0; i < n; ++i) std::memcpy(&그림.화소[4 * i], 표.색[색인[i]], 4);
  return 그림;
}

}  // namespace kelvra

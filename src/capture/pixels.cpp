/*
 * Converts rows of blue, green, red, unused pixels into RGBA and writes a destination pixel only
 * when its bytes differ. BGRA를RGBA로덮기 first sets the destination to a packed buffer at (0, 0). It
 * then passes each source row, stepped by the source stride, and each destination row, stepped by
 * width times 4, to 줄덮기, and ORs the per-row change flags together. 줄덮기 handles four pixels per
 * step with SSE2 when that is compiled in, and converts the remaining pixels one word at a time
 * through RGBA값.
 */
#include "capture/pixels.h"

#if defined(__SSE2__)
#include <immintrin.h>
#endif

#include <cstring>

namespace kelvra {
namespace {

// One pixel read as a little-endian word: B | G << 8 | R << 16 | unused << 24.
inline uint32_t RGBA값(uint32_t v) {
  // Example: bytes 1, 2, 3, 0 read as 0x00030201 become 0xff010203, which is stored as 3, 2, 1,
  // 255.
  return (v & 0xff) << 16 | (v & 0xff00) | (v >> 16 & 0xff) | 0xff000000u;
}

// One row; true when any pixel of 대상 changed.
bool 줄덮기(const uint8_t* 원본, uint8_t* 대상, int 가로) {
  bool 바뀜 = false;
  int x = 0;
#if defined(__SSE2__)
  const __m128i 낮은 = _mm_set1_epi32(0xff), 중간 = _mm_set1_epi32(0xff00);
  const __m128i 알파 = _mm_set1_epi32(static_cast<int>(0xff000000u));
  // One 16-byte load holds four pixels. A width of 7 takes one vector step, and the scalar loop
  // below finishes x 4 to 6.
  for (; x + 4 <= 가로; x += 4) {
    const __m128i v = _mm_loadu_si128(reinterpret_cast<const __m128i*>(원본 + 4 * x));
    const __m128i 빨파 = _mm_or_si128(_mm_slli_epi32(_mm_and_si128(v, 낮은), 16),
                                      _mm_and_si128(_mm_srli_epi32(v, 16), 낮은));
    const __m128i 새 = _mm_or_si128(_mm_or_si128(빨파, _mm_and_si128(v, 중간)), 알파);
    __m128i* const d = reinterpret_cast<__m128i*>(대상 + 4 * x);
    // The movemask is 0xffff only when all 16 bytes match. Otherwise all four pixels are stored
    // together.
    if (_mm_movemask_epi8(_mm_cmpeq_epi8(새, _mm_loadu_si128(d))) != 0xffff) {
      _mm_storeu_si128(d, 새);
      바뀜 = true;
    }
  }
#endif
  for (; x < 가로; ++x) {
    uint32_t v = 0, 옛 = 0;
    std::memcpy(&v, 원본 + 4 * x, 4);
    std::memcpy(&옛, 대상 + 4 * x, 4);
    v = RGBA값(v);
    if (v != 옛) {
      std::memcpy(대상 + 4 * x, &v, 4);
      바뀜 = true;
    }
  }
  return 바뀜;
}

}  // namespace

bool BGRA를RGBA로덮기(const uint8_t* 원본, int 가로, int 세로, size_t 원본보폭, RGBA그림& 대상) {
  const size_t 줄바이트 = static_cast<size_t>(가로) * 4;
  const size_t 크기 = 줄바이트 * static_cast<size_t>(세로);
  // A change of shape counts as a change even if every pixel byte already matches.
  bool 바뀜 =
      대상.영역 != 사각형{0, 0, 가로, 세로} || 대상.보폭 != 가로 * 4 || 대상.화소.size() != 크기;
  대상.영역 = {0, 0, 가로, 세로};
  대상.보폭 = 가로 * 4;
  // resize keeps the old bytes, so when the size is unchanged each row is compared against the
  // previous frame.
  대상.화소.resize(크기);
  for (int y = 0; y < 세로; ++y) {
    바뀜 |= 줄덮기(원본 + static_cast<size_t>(y) * 원본보폭,
                   대상.화소.data() + static_cast<size_t>(y) * 줄바이트, 가로);
  }
  return 바뀜;
}

RGBA그림 BGRA에서RGBA로(const uint8_t* 원본, int 가로, int 세로, size_t 원본보폭) {
  RGBA그림 그림;
  BGRA를RGBA로덮기(원본, 가로, 세로, 원본보폭, 그림);
  return 그림;
}

}  // namespace kelvra

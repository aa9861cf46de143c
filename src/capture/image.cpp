#include "capture/image.h"

#include <turbojpeg.h>

#if defined(__SSE2__)
#include <emmintrin.h>
#include <xmmintrin.h>
#endif

#include <algorithm>
#include <cstring>
#include <tuple>
#include <vector>

namespace kelvra {

RGBA그림 RGBA그림::새그림(int 가로, int 세로) {
  RGBA그림 그림;
  그림.영역 = {0, 0, 가로, 세로};
  그림.보폭 = 가로 * 4;
  그림.화소.assign(static_cast<size_t>(가로) * static_cast<size_t>(세로) * 4, 0);
  return 그림;
}

bool RGBA그림::온전한가() const {
  if (가로() < 0 || 세로() < 0 || 보폭 < 가로() * 4) return false;
  if (가로() == 0 || 세로() == 0) return true;
  return 화소.size() >= static_cast<size_t>(세로() - 1) * static_cast<size_t>(보폭) +
                            static_cast<size_t>(가로()) * 4;
}

void 채우기(RGBA그림& 그림, const 사각형& 칸, RGB색 색) {
  const int x0 = std::max(칸.x0, 그림.영역.x0), x1 = std::min(칸.x1, 그림.영역.x1);
  const int y0 = std::max(칸.y0, 그림.영역.y0), y1 = std::min(칸.y1, 그림.영역.y1);
  if (x0 >= x1 || y0 >= y1 || !그림.온전한가()) return;
  const uint8_t 점[4] = {색.빨강, 색.초록, 색.파랑, 255};
  for (int y = y0; y < y1; ++y) {
    uint8_t* p = 그림.화소.data() + 그림.위치(x0, y);
    for (int x = x0; x < x1; ++x, p += 4) std::memcpy(p, 점, 4);
  }
}

namespace {

// Source span [시작, 끝) of destination cell i when 원 source cells map onto
// 목 destination cells: bounds truncate, and a cell always covers at least one.
std::pair<int, int> 구간(int i, int 원, int 목) {
  const int 시작 = static_cast<int>(int64_t{원} * i / 목);
  int 끝 = static_cast<int>(int64_t{원} * (i + 1) / 목);
  if (끝 <= 시작) 끝 = 시작 + 1;
  return {시작, 끝};
}

int 넷배수(int n) { return (n + 3) / 4 * 4; }

struct 축소계획 {
  int W, H, w, h;
  // Source columns of each destination column, padded to a multiple of four
  // with empty spans.
  std::vector<int> 열시작, 열끝;
};

// Any box size: 64-bit sums and plain division, one destination pixel at a
// time.
void 일반축소(const RGBA그림& 원본, const 축소계획& 계, RGBA그림& 결과) {
  for (int y = 0; y < 계.h; ++y) {
    const auto [y0, y1] = 구간(y, 계.H, 계.h);
    for (int x = 0; x < 계.w; ++x) {
      uint64_t 합[3] = {};
      for (int r = y0; r < y1; ++r) {
        const uint8_t* p = 원본.화소.data() +
                           static_cast<size_t>(r) * static_cast<size_t>(원본.보폭) +
                           static_cast<size_t>(계.열시작[x]) * 4;
        for (int c = 계.열시작[x]; c < 계.열끝[x]; ++c, p += 4) {
          합[0] += p[0];
          합[1] += p[1];
          합[2] += p[2];
        }
      }
      const auto 수 =
          static_cast<uint64_t>(계.열끝[x] - 계.열시작[x]) * static_cast<uint64_t>(y1 - y0);
      uint8_t* q = 결과.화소.data() + 결과.위치(x, y);
      for (int k = 0; k < 3; ++k) q[k] = static_cast<uint8_t>(합[k] / 수);
      q[3] = 255;
    }
  }
}

#if defined(__SSE2__)

// Boxes of at most 16 pixels (every scale down to a quarter) take the SIMD
// path below, in 16-bit lanes: a box sum is at most 255 x 16, and the
// division is a multiply-high: with m = ceil(2^16 / d) for d >= 2,
// (n * m) >> 16 == n / d whenever n * (m * d - 2^16) < 2^16, and
// n <= 255 d, m * d - 2^16 <= d - 1 give 255 x 16 x 15 < 2^16.
constexpr int 빠른상자한계 = 16;

// Pixels p[0..n), n at most 4, as 16 bytes (never reads past p[n]).
__m128i 네점읽기(const uint8_t* p, int n) {
  // Source rows are read once, front to back: asking for bytes 2 KiB ahead
  // hides part of the memory latency (5 to 10 % measured). A prefetch past
  // the buffer's end is harmless.
  _mm_prefetch(reinterpret_cast<const char*>(p) + 2048, _MM_HINT_T0);
  if (n == 4) return _mm_loadu_si128(reinterpret_cast<const __m128i*>(p));
  alignas(16) uint8_t 조각[16] = {};
  std::memcpy(조각, p, static_cast<size_t>(n) * 4);
  return _mm_load_si128(reinterpret_cast<const __m128i*>(조각));
}

// Per column, for one row height: the multiplier, and a mask that passes the
// sum through unchanged for one-pixel boxes (whose multiplier would be 2^16).
// Each is one 16-bit value repeated in four lanes.
struct 나눗수 {
  std::vector<uint64_t> 곱수, 그대로;
};

나눗수 나눗수만들기(const 축소계획& 계, int 행수) {
  나눗수 결과{std::vector<uint64_t>(계.열시작.size()), std::vector<uint64_t>(계.열시작.size())};
  for (int x = 0; x < 계.w; ++x) {
    const uint32_t d = static_cast<uint32_t>((계.열끝[x] - 계.열시작[x]) * 행수);
    const uint64_t 값 = d == 1 ? 0 : (65536 + d - 1) / d;
    결과.곱수[x] = 값 * 0x0001000100010001ULL;
    결과.그대로[x] = d == 1 ? ~uint64_t{0} : 0;
  }
  return 결과;
}

// Per destination row: the band's source rows are summed per column (two
// pixels per register), the sums are turned into running sums along the row
// (wrapping 16-bit lanes, exact for differences below 2^16), and each
// destination pixel is the difference of two running sums divided as above.
void 빠른축소(const RGBA그림& 원본, const 축소계획& 계, RGBA그림& 결과) {
  const int W = 계.W, w = 계.w;
  const int 칸수 = 넷배수(W);
  // Column sums of the band's rows but the last, four 16-bit lanes each.
  std::vector<uint64_t> 열합(static_cast<size_t>(칸수));
  // Running sums after each column, four 16-bit lanes each; [0] is zero.
  std::vector<uint64_t> 누적(static_cast<size_t>(칸수) + 1);
  // At most two distinct row heights occur.
  std::vector<std::pair<int, 나눗수>> 나눗수표;
  auto 나눗수들 = [&](int 행수) -> const 나눗수& {
    for (const auto& [높이, 값] : 나눗수표) {
      if (높이 == 행수) return 값;
    }
    나눗수표.emplace_back(행수, 나눗수만들기(계, 행수));
    return 나눗수표.back().second;
  };
  auto 행 = [&](int r) {
    return 원본.화소.data() + static_cast<size_t>(r) * static_cast<size_t>(원본.보폭);
  };
  const __m128i 영 = _mm_setzero_si128();
  const __m128i 불투명 = _mm_set1_epi32(-0x1000000);

  for (int y = 0; y < 계.h; ++y) {
    const auto [y0, y1] = 구간(y, 계.H, 계.h);
    __m128i 합 = 영;  // the running sum, in both halves
    uint64_t* 누 = 누적.data();
    // Columns c and c + 1 (one register) into the running sums.
    auto 누적하기 = [&](int c, __m128i 쌍) {
      __m128i t = _mm_add_epi16(쌍, _mm_slli_si128(쌍, 8));
      t = _mm_add_epi16(t, 합);
      _mm_storeu_si128(reinterpret_cast<__m128i*>(누 + c + 1), t);
      합 = _mm_shuffle_epi32(t, _MM_SHUFFLE(3, 2, 3, 2));
    };
    const uint8_t* 끝행 = 행(y1 - 1);
    if (y1 - y0 == 1) {
      for (int c = 0; c < W; c += 4) {
        const __m128i v = 네점읽기(끝행 + 4 * c, std::min(4, W - c));
        누적하기(c, _mm_unpacklo_epi8(v, 영));
        누적하기(c + 2, _mm_unpackhi_epi8(v, 영));
      }
    } else if (y1 - y0 == 2) {
      const uint8_t* 첫행 = 행(y0);
      for (int c = 0; c < W; c += 4) {
        const int n = std::min(4, W - c);
        const __m128i v = 네점읽기(첫행 + 4 * c, n), u = 네점읽기(끝행 + 4 * c, n);
        누적하기(c, _mm_add_epi16(_mm_unpacklo_epi8(v, 영), _mm_unpacklo_epi8(u, 영)));
        누적하기(c + 2, _mm_add_epi16(_mm_unpackhi_epi8(v, 영), _mm_unpackhi_epi8(u, 영)));
      }
    } else {
      // Every row but the last into 열합; the last joins the running sums.
      auto 열 = [&](int c) { return reinterpret_cast<__m128i*>(열합.data() + c); };
      for (int c = 0; c < W; c += 4) {
        const __m128i v = 네점읽기(행(y0) + 4 * c, std::min(4, W - c));
        _mm_storeu_si128(열(c), _mm_unpacklo_epi8(v, 영));
        _mm_storeu_si128(열(c + 2), _mm_unpackhi_epi8(v, 영));
      }
      for (int r = y0 + 1; r < y1 - 1; ++r) {
        for (int c = 0; c < W; c += 4) {
          const __m128i v = 네점읽기(행(r) + 4 * c, std::min(4, W - c));
          _mm_storeu_si128(열(c), _mm_add_epi16(_mm_loadu_si128(열(c)), _mm_unpacklo_epi8(v, 영)));
          _mm_storeu_si128(열(c + 2),
                           _mm_add_epi16(_mm_loadu_si128(열(c + 2)), _mm_unpackhi_epi8(v, 영)));
        }
      }
      for (int c = 0; c < W; c += 4) {
        const __m128i v = 네점읽기(끝행 + 4 * c, std::min(4, W - c));
        누적하기(c, _mm_add_epi16(_mm_loadu_si128(열(c)), _mm_unpacklo_epi8(v, 영)));
        누적하기(c + 2, _mm_add_epi16(_mm_loadu_si128(열(c + 2)), _mm_unpackhi_epi8(v, 영)));
      }
    }

    // Plain pointers: the byte stores would otherwise make the compiler
    // reload each vector's data pointer per pixel.
    const 나눗수& 나 = 나눗수들(y1 - y0);
    const uint64_t* 곱 = 나.곱수.data();
    const uint64_t* 그대로 = 나.그대로.data();
    const int* 시작 = 계.열시작.data();
    const int* 끝 = 계.열끝.data();
    uint8_t* q = 결과.화소.data() + 결과.위치(0, y);
    auto 두점 = [&](int x) {
      auto 읽기 = [&](int i) { return _mm_loadl_epi64(reinterpret_cast<const __m128i*>(누 + i)); };
      const __m128i 상자 = _mm_sub_epi16(_mm_unpacklo_epi64(읽기(끝[x]), 읽기(끝[x + 1])),
                                         _mm_unpacklo_epi64(읽기(시작[x]), 읽기(시작[x + 1])));
      const __m128i 몫 =
          _mm_mulhi_epu16(상자, _mm_loadu_si128(reinterpret_cast<const __m128i*>(곱 + x)));
      return _mm_add_epi16(
          몫, _mm_and_si128(상자, _mm_loadu_si128(reinterpret_cast<const __m128i*>(그대로 + x))));
    };
    for (int x = 0; x < w; x += 4) {
      const __m128i 점들 = _mm_or_si128(_mm_packus_epi16(두점(x), 두점(x + 2)), 불투명);
      if (w - x >= 4) {
        _mm_storeu_si128(reinterpret_cast<__m128i*>(q + 4 * x), 점들);
      } else {
        alignas(16) uint8_t 조각[16];
        _mm_store_si128(reinterpret_cast<__m128i*>(조각), 점들);
        std::memcpy(q + 4 * x, 조각, static_cast<size_t>(w - x) * 4);
      }
    }
  }
}

#endif

}  // namespace

void 축소크기(const RGBA그림& 원본, int 가로, int 세로, RGBA그림& 결과) {
  if (&결과 == &원본) {
    결과 = 축소크기(원본, 가로, 세로);
    return;
  }
  축소계획 계{원본.가로(), 원본.세로(), std::max(가로, 1), std::max(세로, 1), {}, {}};
  결과.영역 = {0, 0, 계.w, 계.h};
  결과.보폭 = 계.w * 4;
  결과.화소.resize(static_cast<size_t>(계.w) * static_cast<size_t>(계.h) * 4);
  if (계.W < 1 || 계.H < 1 || !원본.온전한가()) {
    채우기(결과, 결과.영역, {});
    return;
  }
  // Column bounds once per call.
  계.열시작.assign(넷배수(계.w), 0);
  계.열끝.assign(넷배수(계.w), 0);
  [[maybe_unused]] int 최대폭 = 0;
  for (int x = 0; x < 계.w; ++x) {
    std::tie(계.열시작[x], 계.열끝[x]) = 구간(x, 계.W, 계.w);
    최대폭 = std::max(최대폭, 계.열끝[x] - 계.열시작[x]);
  }
#if defined(__SSE2__)
  const int 최대높이 = std::max(1, (계.H + 계.h - 1) / 계.h);
  if (int64_t{최대폭} * 최대높이 <= 빠른상자한계) {
    빠른축소(원본, 계, 결과);
    return;
  }
#endif
  일반축소(원본, 계, 결과);
}

const RGBA그림& 축소(const RGBA그림& 원본, double 배율, RGBA그림& 보관) {
  const int W = 원본.가로(), H = 원본.세로();
  // A NaN factor counts as no scaling, a negative one as the smallest.
  if (!(배율 < 0.999) || W < 2 || H < 2) return 원본;
  const double f = std::max(배율, 0.0);
  const int w = std::max(2, static_cast<int>(W * f + 0.5));
  const int h = std::max(2, static_cast<int>(H * f + 0.5));
  축소크기(원본, w, h, 보관);
  return 보관;
}

RGBA그림 축소크기(const RGBA그림& 원본, int 가로, int 세로) {
  RGBA그림 결과;
  축소크기(원본, 가로, 세로, 결과);
  return 결과;
}

std::pair<바이트열, 오류> JPEG인코딩(const RGBA그림& 그림, int 품질) {
  if (!그림.온전한가()) return {{}, 오류("JPEG 인코딩: 화소 자료가 영역보다 짧습니다")};
  // A fresh compressor per image: nothing (tables, settings) carries over
  // from one image to the next, and callers on any thread may encode at once.
  tjhandle 압축기 = tjInitCompress();
  if (압축기 == nullptr) return {{}, 오류(tjGetErrorStr2(nullptr))};
  unsigned char* 버퍼 = nullptr;
  unsigned long 크기 = 0;
  // The accurate integer DCT: TurboJPEG otherwise picks the fast one, whose
  // rounding shows as blotches on the flat colours and thin text of screens.
  const int 결과 =
      tjCompress2(압축기, 그림.화소.data(), 그림.가로(), 그림.보폭, 그림.세로(), TJPF_RGBA, &버퍼,
                  &크기, TJSAMP_420, std::clamp(품질, 1, 100), TJFLAG_ACCURATEDCT);
  std::pair<바이트열, 오류> 답;
  if (결과 != 0) {
    답.second = 오류(tjGetErrorStr2(압축기));
  } else {
    답.first.assign(버퍼, 버퍼 + 크기);
  }
  tjFree(버퍼);
  tjDestroy(압축기);
  return 답;
}

}  // namespace kelvra

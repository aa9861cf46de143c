#include "capture/image.h"

#include <turbojpeg.h>

#if defined(__SSE2__)
#include <immintrin.h>
#endif

#include <algorithm>
#include <cstring>
#include <functional>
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
  // Source columns [열시작[x], 열끝[x]) of each destination column x.
  std::vector<int> 열시작, 열끝;
};

// Where the destination rows go: 자리(y) gives the bytes of row y, filled
// next; 다됨(y) follows once they are. Rows come in order, top first.
struct 행받이 {
  std::function<uint8_t*(int)> 자리;
  std::function<void(int)> 다됨;
};

// Any box size: 64-bit sums and plain division, one destination pixel at a
// time.
void 일반축소(const RGBA그림& 원본, const 축소계획& 계, const 행받이& 받이) {
  for (int y = 0; y < 계.h; ++y) {
    const auto [y0, y1] = 구간(y, 계.H, 계.h);
    uint8_t* const 행 = 받이.자리(y);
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
      uint8_t* q = 행 + static_cast<size_t>(x) * 4;
      for (int k = 0; k < 3; ++k) q[k] = static_cast<uint8_t>(합[k] / 수);
      q[3] = 255;
    }
    받이.다됨(y);
  }
}

#if defined(__SSE2__)

// The vector paths: per destination row, the band's source rows are summed
// per column in 16-bit lanes (열합구하기), then each destination pixel adds
// the column sums of its box and divides (가로줄). Boxes of at most 4 columns
// and 16 pixels take them: every scale down to a quarter.
constexpr int 빠른폭한계 = 4;
constexpr int 빠른상자한계 = 16;
// Each source row is read once, front to back, and a band's rows are short
// streams that the hardware prefetcher picks up late: asking for the bytes
// 4 KiB ahead once per cache line saves 10 to 25 % (2 to 8 KiB measured
// alike).
constexpr uintptr_t 앞당김 = 4096;

// The division by a box's pixel count d is a multiply-high: with
// m = ceil(2^15 / d), (2n * m) >> 16 = n * m / 2^15 = n / d + n * e / (d * 2^15)
// where e = m * d - 2^15 < d, so the quotient truncates to n / d while
// n * e < 2^15. The doubled sum keeps m below 2^16 for d = 1; the check below
// runs every sum a box of up to 16 pixels can have.
constexpr uint16_t 곱수값(int d) { return static_cast<uint16_t>((32768 + d - 1) / d); }

constexpr bool 곱수가정확한가() {
  for (int d = 1; d <= 빠른상자한계; ++d) {
    for (int n = 0; n <= 255 * d; ++n) {
      if ((2 * n * 곱수값(d)) >> 16 != n / d) return false;
    }
  }
  return true;
}
static_assert(곱수가정확한가());

// One 16-bit value in the four lanes of a pixel's sums.
constexpr uint64_t 네번(uint16_t 값) { return 값 * 0x0001000100010001ULL; }

// Per destination column, what 가로줄 reads beside the column sums: the first
// source column of the box, and 가림[j - 1] = all ones when column x0 + j
// belongs to the box. Padded to whole vector steps with empty boxes.
struct 가로표 {
  int 쌍수 = 1;  // 가로줄 reads 2 x 쌍수 columns per box
  std::vector<int32_t> 시작;
  std::vector<uint64_t> 가림[빠른폭한계 - 1];
};

// Plain pointers into 가로표 and the multipliers of one band height.
struct 가로자료 {
  int w = 0, 쌍수 = 1;
  const int32_t* 시작 = nullptr;
  const uint64_t* 가림[빠른폭한계 - 1] = {};
  const uint64_t* 곱수 = nullptr;
};

struct 줄연산 {
  void (*열합)(const uint8_t* 첫행, size_t 보폭, int 행수, int W, uint64_t* 열합);
  void (*가로)(const uint64_t* 열합, const 가로자료& 자료, uint8_t* q);
};

constexpr int 표단위 = 8;  // the widest vector step, in destination pixels

int 표길이(int w) { return (w + 표단위 - 1) / 표단위 * 표단위; }

가로표 가로표만들기(const 축소계획& 계, int 최대폭) {
  가로표 표;
  표.쌍수 = 최대폭 <= 2 ? 1 : 2;
  const size_t n = static_cast<size_t>(표길이(계.w));
  표.시작.assign(n, 0);
  for (auto& 가림 : 표.가림) 가림.assign(n, 0);
  for (int x = 0; x < 계.w; ++x) {
    표.시작[x] = 계.열시작[x];
    for (int j = 1; j < 계.열끝[x] - 계.열시작[x]; ++j) 표.가림[j - 1][x] = ~uint64_t{0};
  }
  return 표;
}

std::vector<uint64_t> 곱수표만들기(const 축소계획& 계, int 행수) {
  std::vector<uint64_t> 곱수(static_cast<size_t>(표길이(계.w)));
  for (int x = 0; x < 계.w; ++x) 곱수[x] = 네번(곱수값((계.열끝[x] - 계.열시작[x]) * 행수));
  return 곱수;
}

namespace sse2 {

// Two destination pixels per register.
struct 벡터 {
  using V = __m128i;
  static constexpr int 점수 = 2;
  struct 쌍 {
    V 앞, 뒤;
  };
  struct 넓은 {
    __m128i 앞, 뒤;
  };

  static 넓은 넓히기(const uint8_t* p) {
    const __m128i v = _mm_loadu_si128(reinterpret_cast<const __m128i*>(p));
    return {_mm_unpacklo_epi8(v, _mm_setzero_si128()), _mm_unpackhi_epi8(v, _mm_setzero_si128())};
  }
  static 넓은 더하기(넓은 a, 넓은 b) {
    return {_mm_add_epi16(a.앞, b.앞), _mm_add_epi16(a.뒤, b.뒤)};
  }
  static 넓은 넓은읽기(const uint64_t* p) { return {읽기(p), 읽기(p + 2)}; }
  static void 저장(uint64_t* p, 넓은 v) {
    _mm_storeu_si128(reinterpret_cast<__m128i*>(p), v.앞);
    _mm_storeu_si128(reinterpret_cast<__m128i*>(p + 2), v.뒤);
  }

  static V 읽기(const uint64_t* p) { return _mm_loadu_si128(reinterpret_cast<const __m128i*>(p)); }
  static V 더하기(V a, V b) { return _mm_add_epi16(a, b); }
  static V 그리고(V a, V b) { return _mm_and_si128(a, b); }
  static V 곱상위(V a, V b) { return _mm_mulhi_epu16(a, b); }
  static 쌍 모으기(const uint64_t* 열합, const int32_t* 시작, int j) {
    const V a = 읽기(열합 + 시작[0] + j), b = 읽기(열합 + 시작[1] + j);
    return {_mm_unpacklo_epi64(a, b), _mm_unpackhi_epi64(a, b)};
  }
  static V 점으로(V a, V b) {
    return _mm_or_si128(_mm_packus_epi16(a, b), _mm_set1_epi32(-0x1000000));
  }
  static void 저장(uint8_t* p, V v) { _mm_storeu_si128(reinterpret_cast<__m128i*>(p), v); }
};

#include "capture/downscale_rows.inc"

}  // namespace sse2

// AVX2 code is compiled for that instruction set alone and chosen at run time.
#if defined(__GNUC__)
#define KELVRA_AVX2 1
#if defined(__clang__)
#pragma clang attribute push(__attribute__((target("avx2"))), apply_to = function)
#else
#pragma GCC push_options
#pragma GCC target("avx2")
#endif

namespace avx2 {

// Four destination pixels per register.
struct 벡터 {
  using V = __m256i;
  using 넓은 = __m256i;
  static constexpr int 점수 = 4;
  struct 쌍 {
    V 앞, 뒤;
  };

  static 넓은 넓히기(const uint8_t* p) {
    return _mm256_cvtepu8_epi16(_mm_loadu_si128(reinterpret_cast<const __m128i*>(p)));
  }
  static V 읽기(const uint64_t* p) {
    return _mm256_loadu_si256(reinterpret_cast<const __m256i*>(p));
  }
  static 넓은 넓은읽기(const uint64_t* p) { return 읽기(p); }
  static V 더하기(V a, V b) { return _mm256_add_epi16(a, b); }
  static V 그리고(V a, V b) { return _mm256_and_si256(a, b); }
  static V 곱상위(V a, V b) { return _mm256_mulhi_epu16(a, b); }
  // Pixels 0 and 2 in one register, 1 and 3 in the other: the unpacks work
  // within 128-bit halves and so leave the pixels in order.
  static 쌍 모으기(const uint64_t* 열합, const int32_t* 시작, int j) {
    auto 둘 = [&](int i, int k) {
      const __m128i 앞 = _mm_loadu_si128(reinterpret_cast<const __m128i*>(열합 + 시작[i] + j));
      const __m128i 뒤 = _mm_loadu_si128(reinterpret_cast<const __m128i*>(열합 + 시작[k] + j));
      return _mm256_inserti128_si256(_mm256_castsi128_si256(앞), 뒤, 1);
    };
    const V a = 둘(0, 2), b = 둘(1, 3);
    return {_mm256_unpacklo_epi64(a, b), _mm256_unpackhi_epi64(a, b)};
  }
  // The pack also works within halves: pixels 0 1 4 5 | 2 3 6 7 until the
  // 64-bit quarters are put back in order.
  static V 점으로(V a, V b) {
    const V 묶음 = _mm256_permute4x64_epi64(_mm256_packus_epi16(a, b), _MM_SHUFFLE(3, 1, 2, 0));
    return _mm256_or_si256(묶음, _mm256_set1_epi32(-0x1000000));
  }
  static void 저장(void* p, V v) { _mm256_storeu_si256(reinterpret_cast<__m256i*>(p), v); }
};

#include "capture/downscale_rows.inc"

}  // namespace avx2

#if defined(__clang__)
#pragma clang attribute pop
#else
#pragma GCC pop_options
#endif
#endif  // __GNUC__

bool avx2있음() {
#if defined(KELVRA_AVX2)
  static const bool 있음 = __builtin_cpu_supports("avx2");
  return 있음;
#else
  return false;
#endif
}

void 빠른축소(const RGBA그림& 원본, const 축소계획& 계, int 최대폭, const 줄연산& 연산,
              const 행받이& 받이) {
  const 가로표 표 = 가로표만들기(계, 최대폭);
  // The sums of every column the widest box may read, zero past W.
  std::vector<uint64_t> 열합(static_cast<size_t>(넷배수(계.W) + 빠른폭한계));
  // At most two distinct band heights occur.
  std::vector<std::pair<int, std::vector<uint64_t>>> 곱수표;
  auto 곱수들 = [&](int 행수) -> const std::vector<uint64_t>& {
    for (const auto& [높이, 값] : 곱수표) {
      if (높이 == 행수) return 값;
    }
    곱수표.emplace_back(행수, 곱수표만들기(계, 행수));
    return 곱수표.back().second;
  };
  가로자료 자료{계.w, 표.쌍수, 표.시작.data(), {}, nullptr};
  for (int j = 0; j < 빠른폭한계 - 1; ++j) 자료.가림[j] = 표.가림[j].data();
  for (int y = 0; y < 계.h; ++y) {
    const auto [y0, y1] = 구간(y, 계.H, 계.h);
    연산.열합(원본.화소.data() + static_cast<size_t>(y0) * static_cast<size_t>(원본.보폭),
              static_cast<size_t>(원본.보폭), y1 - y0, 계.W, 열합.data());
    자료.곱수 = 곱수들(y1 - y0).data();
    연산.가로(열합.data(), 자료, 받이.자리(y));
    받이.다됨(y);
  }
}

#endif  // __SSE2__

void 경로로축소(const RGBA그림& 원본, const 축소계획& 계, 축소경로 경로, const 행받이& 받이) {
#if defined(__SSE2__)
  int 최대폭 = 0;
  for (int x = 0; x < 계.w; ++x) 최대폭 = std::max(최대폭, 계.열끝[x] - 계.열시작[x]);
  const int 최대높이 = std::max(1, (계.H + 계.h - 1) / 계.h);
  if (최대폭 <= 빠른폭한계 && int64_t{최대폭} * 최대높이 <= 빠른상자한계) {
#if defined(KELVRA_AVX2)
    if (경로 == 축소경로::AVX2 && avx2있음()) return 빠른축소(원본, 계, 최대폭, avx2::연산, 받이);
#endif
    if (경로 != 축소경로::일반) return 빠른축소(원본, 계, 최대폭, sse2::연산, 받이);
  }
#else
  (void)경로;
#endif
  일반축소(원본, 계, 받이);
}

축소경로 최선경로() {
#if defined(__SSE2__)
  return avx2있음() ? 축소경로::AVX2 : 축소경로::SSE2;
#else
  return 축소경로::일반;
#endif
}

}  // namespace

std::vector<축소경로> 축소경로들() {
  std::vector<축소경로> 경로들{축소경로::일반};
  if (최선경로() != 축소경로::일반) 경로들.push_back(축소경로::SSE2);
  if (최선경로() == 축소경로::AVX2) 경로들.push_back(축소경로::AVX2);
  return 경로들;
}

namespace {

축소계획 계획세우기(const RGBA그림& 원본, int 가로, int 세로) {
  축소계획 계{원본.가로(), 원본.세로(), std::max(가로, 1), std::max(세로, 1), {}, {}};
  if (계.W < 1 || 계.H < 1 || !원본.온전한가()) return 계;
  // Column bounds once per call.
  계.열시작.resize(static_cast<size_t>(계.w));
  계.열끝.resize(static_cast<size_t>(계.w));
  for (int x = 0; x < 계.w; ++x) std::tie(계.열시작[x], 계.열끝[x]) = 구간(x, 계.W, 계.w);
  return 계;
}

bool 읽을수있나(const RGBA그림& 원본) {
  return 원본.가로() >= 1 && 원본.세로() >= 1 && 원본.온전한가();
}

}  // namespace

void 축소크기(const RGBA그림& 원본, int 가로, int 세로, RGBA그림& 결과, 축소경로 경로) {
  if (&결과 == &원본) {
    RGBA그림 새것;
    축소크기(원본, 가로, 세로, 새것, 경로);
    결과 = std::move(새것);
    return;
  }
  const 축소계획 계 = 계획세우기(원본, 가로, 세로);
  결과.영역 = {0, 0, 계.w, 계.h};
  결과.보폭 = 계.w * 4;
  결과.화소.resize(static_cast<size_t>(계.w) * static_cast<size_t>(계.h) * 4);
  if (!읽을수있나(원본)) {
    채우기(결과, 결과.영역, {});
    return;
  }
  uint8_t* const 시작 = 결과.화소.data();
  const 행받이 받이{[&](int y) { return 시작 + static_cast<size_t>(y) * 결과.보폭; }, [](int) {}};
  경로로축소(원본, 계, 경로, 받이);
}

void 행별축소(const RGBA그림& 원본, int 가로, int 세로,
              const std::function<void(int, const uint8_t*)>& 행마다) {
  const 축소계획 계 = 계획세우기(원본, 가로, 세로);
  // One row, reused: it stays in the first-level cache for whoever reads it.
  std::vector<uint8_t> 행(static_cast<size_t>(계.w) * 4);
  if (!읽을수있나(원본)) {
    for (size_t i = 3; i < 행.size(); i += 4) 행[i] = 255;
    for (int y = 0; y < 계.h; ++y) 행마다(y, 행.data());
    return;
  }
  const 행받이 받이{[&](int) { return 행.data(); }, [&](int y) { 행마다(y, 행.data()); }};
  경로로축소(원본, 계, 최선경로(), 받이);
}

void 축소크기(const RGBA그림& 원본, int 가로, int 세로, RGBA그림& 결과) {
  축소크기(원본, 가로, 세로, 결과, 최선경로());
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

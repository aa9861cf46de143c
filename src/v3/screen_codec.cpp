#include "v3/screen_codec.h"

#include <algorithm>
#include <cstring>
#include <memory>
#include <utility>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

#include "common/pool.h"
#include "v3/screen_pixels.h"
#include "v3/screen_tiles.h"
#include "v3/v3codec.h"

namespace kelvra {
namespace {

const uint8_t* 행주소(바이트뷰 색, int 폭, int x, int y) {
  return 색.data() + static_cast<size_t>(y) * static_cast<size_t>(폭) + x;
}

uint8_t* 행주소(std::span<uint8_t> 색, int 폭, int x, int y) {
  return 색.data() + static_cast<size_t>(y) * static_cast<size_t>(폭) + x;
}

// Whether n bytes at a and b are equal; inlined, since tile rows are short
// and a library call per row costs more than the compare.
inline bool 같은행(const uint8_t* a, const uint8_t* b, size_t n) {
  size_t i = 0;
#if defined(__SSE2__)
  for (; i + 16 <= n; i += 16) {
    const __m128i x = _mm_loadu_si128(reinterpret_cast<const __m128i*>(a + i));
    const __m128i y = _mm_loadu_si128(reinterpret_cast<const __m128i*>(b + i));
    if (_mm_movemask_epi8(_mm_cmpeq_epi8(x, y)) != 0xFFFF) return false;
  }
#endif
  for (; i + 8 <= n; i += 8) {
    uint64_t x, y;
    std::memcpy(&x, a + i, 8);
    std::memcpy(&y, b + i, 8);
    if (x != y) return false;
  }
  for (; i < n; ++i) {
    if (a[i] != b[i]) return false;
  }
  return true;
}

// The number of differing bytes in 세로 rows of 가로 bytes at a and b (rows
// 보폭 apart).
size_t 다른수(const uint8_t* a, const uint8_t* b, size_t 보폭, size_t 가로, int 세로) {
  size_t 다름 = 0;
#if defined(__SSE2__)
  const __m128i 하나 = _mm_set1_epi8(1);
  __m128i 합 = _mm_setzero_si128();  // two 64-bit sums of per-byte 0/1
#endif
  for (int y = 0; y < 세로; ++y, a += 보폭, b += 보폭) {
    size_t x = 0;
#if defined(__SSE2__)
    for (; x + 16 <= 가로; x += 16) {
      const __m128i 같음 = _mm_cmpeq_epi8(_mm_loadu_si128(reinterpret_cast<const __m128i*>(a + x)),
                                          _mm_loadu_si128(reinterpret_cast<const __m128i*>(b + x)));
      합 = _mm_add_epi64(합, _mm_sad_epu8(_mm_andnot_si128(같음, 하나), _mm_setzero_si128()));
    }
#endif
    for (; x < 가로; ++x) 다름 += a[x] != b[x];
  }
#if defined(__SSE2__)
  다름 += static_cast<uint32_t>(_mm_cvtsi128_si32(합)) +
          static_cast<uint32_t>(_mm_cvtsi128_si32(_mm_srli_si128(합, 8)));
#endif
  return 다름;
}

// (new - base) mod 팔크기, in 0..팔크기-1 also for indices past the palette.
uint8_t 차분(uint8_t 새, uint8_t 기준, int 팔크기) {
  int d = static_cast<int>(새) - static_cast<int>(기준);
  if (d < 0) d += 팔크기;
  if (d < 0 || d >= 팔크기) d = ((d % 팔크기) + 팔크기) % 팔크기;
  return static_cast<uint8_t>(d);
}

// 차분 of n bytes into 출력.
void 차분행(const uint8_t* 새, const uint8_t* 기준, uint8_t* 출력, size_t n, int 팔크기) {
  size_t i = 0;
#if defined(__SSE2__)
  // Indices inside the palette: new - base, plus 팔크기 where base > new.
  // A block holding an index past the palette ends this path.
  if (팔크기 >= 1 && 팔크기 <= 255) {
    const __m128i 팔 = _mm_set1_epi8(static_cast<char>(팔크기));
    const __m128i 끝색 = _mm_set1_epi8(static_cast<char>(팔크기 - 1));
    const __m128i 영 = _mm_setzero_si128();
    for (; i + 16 <= n; i += 16) {
      const __m128i x = _mm_loadu_si128(reinterpret_cast<const __m128i*>(새 + i));
      const __m128i y = _mm_loadu_si128(reinterpret_cast<const __m128i*>(기준 + i));
      const __m128i 넘침 = _mm_or_si128(_mm_subs_epu8(x, 끝색), _mm_subs_epu8(y, 끝색));
      if (_mm_movemask_epi8(_mm_cmpeq_epi8(넘침, 영)) != 0xFFFF) break;
      const __m128i 안넘음 = _mm_cmpeq_epi8(_mm_subs_epu8(y, x), 영);  // base <= new
      const __m128i d = _mm_add_epi8(_mm_sub_epi8(x, y), _mm_andnot_si128(안넘음, 팔));
      _mm_storeu_si128(reinterpret_cast<__m128i*>(출력 + i), d);
    }
  }
#endif
  for (; i < n; ++i) 출력[i] = 차분(새[i], 기준[i], 팔크기);
}

// Writes the rows of one tile of 색 at 쓰기; returns the end of what it wrote.
uint8_t* 타일복사(바이트뷰 색, int 폭, const 사각형& 영역, uint8_t* 쓰기) {
  const size_t 가로 = static_cast<size_t>(영역.가로());
  const uint8_t* 행 = 행주소(색, 폭, 영역.x0, 영역.y0);
  if (가로 == 기본타일) {
    // The host's tile width: a fixed-size copy the compiler inlines.
    for (int y = 영역.y0; y < 영역.y1; ++y, 행 += 폭, 쓰기 += 기본타일) {
      std::memcpy(쓰기, 행, 기본타일);
    }
    return 쓰기;
  }
  for (int y = 영역.y0; y < 영역.y1; ++y, 행 += 폭, 쓰기 += 가로) std::memcpy(쓰기, 행, 가로);
  return 쓰기;
}

uint8_t* 차분복사(바이트뷰 기준, 바이트뷰 새, int 폭, const 사각형& 영역, int 팔크기,
                  uint8_t* 쓰기) {
  const size_t 가로 = static_cast<size_t>(영역.가로());
  for (int y = 영역.y0; y < 영역.y1; ++y, 쓰기 += 가로) {
    차분행(행주소(새, 폭, 영역.x0, y), 행주소(기준, 폭, 영역.x0, y), 쓰기, 가로, 팔크기);
  }
  return 쓰기;
}

// The pixel part of a finished message is its tail; views into it survive
// moves of the vector.
바이트뷰 꼬리(const 바이트열& 메시지, size_t 길이) {
  return 바이트뷰(메시지).subspan(메시지.size() - 길이, 길이);
}

// 버퍼 with room for 크기 bytes; it only grows, so a frame loop neither
// allocates nor clears it again.
uint8_t* 공간(바이트열& 버퍼, size_t 크기) {
  if (버퍼.size() < 크기) 버퍼.resize(크기);
  return 버퍼.data();
}

}  // namespace

타일방식 차분선택(바이트뷰 기준, 바이트뷰 새, int 폭, const 사각형& 영역) {
  const size_t 가로 = static_cast<size_t>(영역.가로());
  int y = 영역.y0;
  while (y < 영역.y1 && 같은행(행주소(기준, 폭, 영역.x0, y), 행주소(새, 폭, 영역.x0, y), 가로)) ++y;
  if (y == 영역.y1) return 타일방식::같음;
  // Rows above y are equal: count from the first differing row on.
  const size_t 다름 = 다른수(행주소(기준, 폭, 영역.x0, y), 행주소(새, 폭, 영역.x0, y),
                             static_cast<size_t>(폭), 가로, 영역.y1 - y);
  return 4 * 다름 > 가로 * static_cast<size_t>(영역.세로()) ? 타일방식::원본 : 타일방식::차분;
}

void 화면평문(const 화면머리& 머리, 바이트열& 메시지) {
  트릿쓰기 쓰기;
  쓰기.바이트 = std::move(메시지);
  쓰기.바이트.clear();
  쓰기.바이트.reserve(64 + 5 * 머리.타일Δ.size() + 머리.화소.size());
  쓰기.바이트.push_back(v3세대);
  쓰기.바이트.push_back(v3화면종류);
  쓰기.정수(머리.키프레임 ? 1 : 0);
  쓰기.정수(머리.기준Δ);
  쓰기.정수(머리.시각Δ);
  쓰기.정수(머리.반영Δ);
  쓰기.정수(머리.커서Δx);
  쓰기.정수(머리.커서Δy);
  쓰기.정수(머리.모양Δ);
  if (머리.키프레임) {
    쓰기.정수(머리.폭Δ);
    쓰기.정수(머리.높이Δ);
    쓰기.정수(머리.타일크기);
    쓰기.정수(머리.팔레트형);
  } else {
    쓰기.정수(static_cast<int64_t>(머리.타일Δ.size()));
    쓰기.열(머리.타일Δ);
  }
  쓰기.정수(머리.화소방식);
  쓰기.정수(static_cast<int64_t>(머리.화소.size()));
  쓰기.구분();
  if (머리.반영Δ != 0) 쓰기.원시(머리.반영머리);
  쓰기.원시(머리.화소);
  메시지 = std::move(쓰기.바이트);
}

바이트열 화면평문(const 화면머리& 머리) {
  바이트열 메시지;
  화면평문(머리, 메시지);
  return 메시지;
}

void 화면부호기::마무리(화면머리& 머리, 바이트뷰 흐름, bool 압축허용, 바이트열& 메시지) {
  const 화소부분 부분 = 화소압축(흐름, 압축허용, 압축_);
  머리.화소방식 = 부분.화소방식;
  머리.화소 = 부분.바이트;
  화면평문(머리, 메시지);
  머리.화소 = 꼬리(메시지, 부분.바이트.size());
}

화면머리 화면부호기::키프레임(바이트뷰 색, int 폭, int 높이, bool 압축허용, 화면머리 머리,
                              바이트열& 메시지) {
  머리.키프레임 = true;
  머리.기준Δ = 0;
  머리.폭Δ = 폭;
  머리.높이Δ = 높이;
  if (머리.타일크기 == 0) 머리.타일크기 = 기본타일;
  머리.타일Δ.clear();

  const size_t 크기 = static_cast<size_t>(폭) * static_cast<size_t>(높이);
  uint8_t* 쓰기 = 공간(흐름_, 크기);
  const int 개수 = 타일수(폭, 높이, 머리.타일크기);
  for (int k = 0; k < 개수; ++k) {
    쓰기 = 타일복사(색, 폭, 타일영역(폭, 높이, 머리.타일크기, k), 쓰기);
  }
  마무리(머리, 바이트뷰(흐름_.data(), 크기), 압축허용, 메시지);
  return 머리;
}

int 화면부호기::델타(바이트뷰 기준, 바이트뷰 새, int 폭, int 높이, int 타일, 화면머리 머리,
                     int 팔크기, bool 압축허용, 바이트열& 메시지) {
  머리.키프레임 = false;
  항목_.clear();
  // Every tile goes at most once, in at most its own size.
  uint8_t* const 시작 = 공간(흐름_, static_cast<size_t>(폭) * static_cast<size_t>(높이));
  uint8_t* 쓰기 = 시작;
  const int 열수 = 타일가로수(폭, 타일);
  const size_t 행바이트 = static_cast<size_t>(폭);
  int 이전 = -1;
  for (int y0 = 0, 줄 = 0; y0 < 높이; y0 += 타일, ++줄) {
    const int y1 = std::min(높이, y0 + 타일);
    // A band of tile rows whose image rows are all equal has no changed tile:
    // one long compare per image row instead of one short compare per tile row.
    const size_t 띠시작 = static_cast<size_t>(y0) * 행바이트;
    const size_t 띠길이 = static_cast<size_t>(y1 - y0) * 행바이트;
    if (std::memcmp(기준.data() + 띠시작, 새.data() + 띠시작, 띠길이) == 0) continue;
    for (int 칸 = 0; 칸 < 열수; ++칸) {
      const int k = 줄 * 열수 + 칸;
      const 사각형 영역 = 타일영역(폭, 높이, 타일, k);
      const 타일방식 방식 = 차분선택(기준, 새, 폭, 영역);
      if (방식 == 타일방식::같음) continue;
      if (방식 == 타일방식::원본) {
        항목_.push_back(k - 이전);
        쓰기 = 타일복사(새, 폭, 영역, 쓰기);
      } else {
        항목_.push_back(-(k - 이전));
        쓰기 = 차분복사(기준, 새, 폭, 영역, 팔크기, 쓰기);
      }
      이전 = k;
    }
  }
  // The entries travel in 머리 only while the message is written.
  std::swap(머리.타일Δ, 항목_);
  마무리(머리, 바이트뷰(시작, static_cast<size_t>(쓰기 - 시작)), 압축허용, 메시지);
  std::swap(머리.타일Δ, 항목_);
  return static_cast<int>(항목_.size());
}

namespace {

// Callers without an encoder of their own borrow a kept one.
객체풀<화면부호기>& 부호기들() {
  static 객체풀<화면부호기> 풀([] { return std::make_unique<화면부호기>(); });
  return 풀;
}

}  // namespace

키프레임결과 키프레임인코드(바이트뷰 색, int 폭, int 높이, bool 압축허용, 화면머리 머리) {
  return 부호기들().빌려쓰기([&](화면부호기* 부호기) {
    키프레임결과 결과;
    결과.머리 = 부호기->키프레임(색, 폭, 높이, 압축허용, std::move(머리), 결과.메시지);
    return 결과;
  });
}

델타결과 델타인코드(바이트뷰 기준, 바이트뷰 새, int 폭, int 높이, int 타일, 화면머리 머리,
                    int 팔크기, bool 압축허용) {
  return 부호기들().빌려쓰기([&](화면부호기* 부호기) {
    델타결과 결과;
    결과.바뀐타일 =
        부호기->델타(기준, 새, 폭, 높이, 타일, std::move(머리), 팔크기, 압축허용, 결과.메시지);
    return 결과;
  });
}

화면해석결과 화면해석(바이트뷰 메시지) {
  화면해석결과 결과;
  auto [읽기, 오] = 평문읽기(메시지, v3화면종류);
  if (오) return {{}, 오};
  화면머리& 머리 = 결과.머리;
  const int64_t 키 = 읽기.정수();
  if (!읽기.오() && 키 != 0 && 키 != 1) return {{}, v3형식오류()};
  머리.키프레임 = 키 == 1;
  머리.기준Δ = 읽기.정수();
  머리.시각Δ = 읽기.정수();
  머리.반영Δ = 읽기.정수();
  머리.커서Δx = 읽기.정수();
  머리.커서Δy = 읽기.정수();
  머리.모양Δ = 읽기.정수();
  if (머리.키프레임) {
    머리.폭Δ = 읽기.정수();
    머리.높이Δ = 읽기.정수();
    // TV values fit in int: |v| <= TV최대 < 2^31.
    머리.타일크기 = static_cast<int>(읽기.정수());
    머리.팔레트형 = static_cast<int>(읽기.정수());
  } else {
    const int64_t n = 읽기.정수();
    if (!읽기.오() && (n < 0 || n > 타일Δ최대)) return {{}, v3형식오류()};
    머리.타일Δ = 읽기.열(n);
  }
  const int64_t 방식 = 읽기.정수();
  const int64_t 길이 = 읽기.정수();
  읽기.구분();
  if (읽기.오()) return {{}, 읽기.오()};
  if (머리.반영Δ != 0) 읽기.원시(std::span<uint8_t>(머리.반영머리));
  if (길이 < 0 || 길이 > 화소길이최대 || (방식 != 화소평문 && 방식 != 화소압축됨)) {
    return {{}, v3형식오류()};
  }
  머리.화소방식 = static_cast<int>(방식);
  머리.화소 = 읽기.원시(길이);
  if (오류 끝 = 읽기.끝검사()) return {{}, 끝};
  return 결과;
}

델타적용결과 델타적용(바이트뷰 기준, const 화면머리& 머리, int 폭, int 높이, int 타일, int 팔크기) {
  if (폭 < 1 || 높이 < 1 || 타일 < 1 || 팔크기 < 1) return {{}, v3형식오류()};
  // Plain pixels are read in place; only a compressed stream needs a buffer.
  바이트열 풀린;
  바이트뷰 흐름 = 머리.화소;
  if (머리.화소방식 != 화소평문) {
    if (오류 오 = 화소풀기(머리.화소방식, 머리.화소, 풀린)) return {{}, 오};
    흐름 = 풀린;
  }
  const size_t 화소수 = static_cast<size_t>(폭) * static_cast<size_t>(높이);
  const int 개수 = 타일수(폭, 높이, 타일);

  if (머리.키프레임) {
    if (흐름.size() != 화소수) {
      return {{},
              오류만들기("키프레임 화소 %lld != %lld", static_cast<long long>(흐름.size()),
                         static_cast<long long>(화소수))};
    }
    바이트열 색(화소수);
    size_t 위치 = 0;
    for (int k = 0; k < 개수; ++k) {
      const 사각형 영역 = 타일영역(폭, 높이, 타일, k);
      const size_t 가로 = static_cast<size_t>(영역.가로());
      for (int y = 영역.y0; y < 영역.y1; ++y, 위치 += 가로) {
        std::memcpy(행주소(std::span<uint8_t>(색), 폭, 영역.x0, y), 흐름.data() + 위치, 가로);
      }
    }
    return {std::move(색), {}};
  }

  if (기준.size() != 화소수) return {{}, 오류문자("기준 색인 크기 불일치")};
  바이트열 색(기준.begin(), 기준.end());
  int64_t k = -1;
  size_t 위치 = 0;
  for (const int64_t 항목 : 머리.타일Δ) {
    const int64_t 크기 = 항목 < 0 ? -항목 : 항목;
    k += 크기;
    if (크기 == 0 || k >= 개수) return {{}, v3형식오류()};
    const 사각형 영역 = 타일영역(폭, 높이, 타일, static_cast<int>(k));
    const size_t 가로 = static_cast<size_t>(영역.가로());
    if (흐름.size() - 위치 < 가로 * static_cast<size_t>(영역.세로())) {
      return {{}, 바이트모자람오류()};
    }
    for (int y = 영역.y0; y < 영역.y1; ++y, 위치 += 가로) {
      uint8_t* 행 = 행주소(std::span<uint8_t>(색), 폭, 영역.x0, y);
      const uint8_t* 조각 = 흐름.data() + 위치;
      if (항목 > 0) {
        std::memcpy(행, 조각, 가로);
      } else {
        for (size_t x = 0; x < 가로; ++x) {
          행[x] = static_cast<uint8_t>((행[x] + 조각[x]) % 팔크기);
        }
      }
    }
  }
  if (위치 != 흐름.size()) return {{}, 오류문자("화소 구역 길이 불일치")};
  return {std::move(색), {}};
}

}  // namespace kelvra

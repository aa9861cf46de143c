#include "capture/image.h"

#include <turbojpeg.h>

#include <algorithm>
#include <cstring>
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

const RGBA그림& 축소(const RGBA그림& 원본, double 배율, RGBA그림& 보관) {
  const int W = 원본.가로(), H = 원본.세로();
  if (배율 >= 0.999 || W < 2 || H < 2) return 원본;
  const int w = std::max(2, static_cast<int>(W * 배율 + 0.5));
  const int h = std::max(2, static_cast<int>(H * 배율 + 0.5));
  보관 = 축소크기(원본, w, h);
  return 보관;
}

namespace {

// Division of a channel sum by a box's pixel count d through a precomputed
// reciprocal: with m = ceil(2^55 / d), (n * m) >> 55 == n / d for every
// n <= 255 * d as long as 255 * d * (d - 1) < 2^55, which d < 2^23 ensures,
// and n * m stays below 2^64. Bigger boxes (only on huge images) divide.
constexpr int 역수자리 = 55;
constexpr uint64_t 역수한계 = uint64_t{1} << 23;

uint64_t 역수(uint64_t d) { return d < 역수한계 ? ((uint64_t{1} << 역수자리) + d - 1) / d : 0; }

uint8_t 나누기(uint64_t 합, uint64_t 역, uint64_t d) {
  return static_cast<uint8_t>(역 != 0 ? (합 * 역) >> 역수자리 : 합 / d);
}

// Source span [시작, 끝) of destination cell i when 원 source cells map onto
// 목 destination cells: bounds truncate, and a cell always covers at least one.
std::pair<int, int> 구간(int i, int 원, int 목) {
  const int 시작 = static_cast<int>(int64_t{원} * i / 목);
  int 끝 = static_cast<int>(int64_t{원} * (i + 1) / 목);
  if (끝 <= 시작) 끝 = 시작 + 1;
  return {시작, 끝};
}

// Adds one source row into the per-destination-column sums (3 per column).
void 행더하기(const uint8_t* 행, const std::vector<int>& 열경계, std::vector<uint64_t>& 합) {
  const size_t w = 열경계.size() / 2;
  uint64_t* s = 합.data();
  for (size_t x = 0; x < w; ++x, s += 3) {
    const uint8_t* p = 행 + static_cast<size_t>(열경계[2 * x]) * 4;
    const uint8_t* 끝 = 행 + static_cast<size_t>(열경계[2 * x + 1]) * 4;
    uint32_t r = 0, g = 0, b = 0;
    for (; p < 끝; p += 4) {
      r += p[0];
      g += p[1];
      b += p[2];
    }
    s[0] += r;
    s[1] += g;
    s[2] += b;
  }
}

}  // namespace

RGBA그림 축소크기(const RGBA그림& 원본, int 가로, int 세로) {
  const int w = std::max(가로, 1), h = std::max(세로, 1);
  RGBA그림 결과 = RGBA그림::새그림(w, h);
  const int W = 원본.가로(), H = 원본.세로();
  if (W < 1 || H < 1 || !원본.온전한가()) {
    채우기(결과, 결과.영역, {});
    return 결과;
  }

  // Column bounds once per call, as start/end pairs; a column's width is 1 or
  // one of two neighbouring values, so its reciprocals repeat per row height.
  std::vector<int> 열경계(2 * static_cast<size_t>(w));
  std::vector<int> 열폭(w);
  for (int x = 0; x < w; ++x) {
    auto [x0, x1] = 구간(x, W, w);
    열경계[2 * x] = x0;
    열경계[2 * x + 1] = x1;
    열폭[x] = x1 - x0;
  }
  // Reciprocals per column for the row heights met so far (at most two).
  std::vector<std::pair<int, std::vector<uint64_t>>> 역수표;
  auto 역수들 = [&](int 행수) -> const std::vector<uint64_t>& {
    for (const auto& [높이, 값] : 역수표) {
      if (높이 == 행수) return 값;
    }
    std::vector<uint64_t> 값(w);
    for (int x = 0; x < w; ++x) 값[x] = 역수(uint64_t{static_cast<uint64_t>(열폭[x])} * 행수);
    역수표.emplace_back(행수, std::move(값));
    return 역수표.back().second;
  };

  std::vector<uint64_t> 합(3 * static_cast<size_t>(w));
  const uint8_t* 첫행 = 원본.화소.data();
  for (int y = 0; y < h; ++y) {
    auto [y0, y1] = 구간(y, H, h);
    std::fill(합.begin(), 합.end(), 0);
    for (int r = y0; r < y1; ++r) {
      행더하기(첫행 + static_cast<size_t>(r) * static_cast<size_t>(원본.보폭), 열경계, 합);
    }
    const int 행수 = y1 - y0;
    const std::vector<uint64_t>& 역 = 역수들(행수);
    uint8_t* 출력 = 결과.화소.data() + 결과.위치(0, y);
    for (int x = 0; x < w; ++x, 출력 += 4) {
      const uint64_t d = static_cast<uint64_t>(열폭[x]) * 행수;
      출력[0] = 나누기(합[3 * x], 역[x], d);
      출력[1] = 나누기(합[3 * x + 1], 역[x], d);
      출력[2] = 나누기(합[3 * x + 2], 역[x], d);
      출력[3] = 255;
    }
  }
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

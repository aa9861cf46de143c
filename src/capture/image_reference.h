// The box filter written straight from its definition, one pixel at a time:
// the yardstick that tests and benchmarks hold 축소크기 against.
#pragma once

#include <cstdint>

#include "capture/image.h"

namespace kelvra {

inline RGBA그림 참조축소(const RGBA그림& 원본, int w, int h) {
  const int W = 원본.가로(), H = 원본.세로();
  RGBA그림 결과 = RGBA그림::새그림(w, h);
  for (int y = 0; y < h; ++y) {
    int y0 = H * y / h, y1 = H * (y + 1) / h;
    if (y1 <= y0) y1 = y0 + 1;
    for (int x = 0; x < w; ++x) {
      int x0 = W * x / w, x1 = W * (x + 1) / w;
      if (x1 <= x0) x1 = x0 + 1;
      int64_t 합[3] = {}, 수 = 0;
      for (int r = y0; r < y1; ++r) {
        for (int c = x0; c < x1; ++c) {
          const uint8_t* p = 원본.화소.data() + static_cast<size_t>(r) * 원본.보폭 + c * 4;
          for (int k = 0; k < 3; ++k) 합[k] += p[k];
          ++수;
        }
      }
      uint8_t* q = 결과.화소.data() + 결과.위치(x, y);
      for (int k = 0; k < 3; ++k) q[k] = static_cast<uint8_t>(합[k] / 수);
      q[3] = 255;
    }
  }
  return 결과;
}

}  // namespace kelvra

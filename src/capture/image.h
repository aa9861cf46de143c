// The RGBA image record of the capture and frame paths: a rectangle, a stride
// in bytes, and 4 bytes per pixel in the order red, green, blue, alpha.
#pragma once

#include <cstdint>

#include "common/bytes.h"

namespace kelvra {

struct 사각형 {
  int x0 = 0, y0 = 0, x1 = 0, y1 = 0;  // x1, y1 exclusive
  int 가로() const { return x1 - x0; }
  int 세로() const { return y1 - y0; }
  friend bool operator==(const 사각형&, const 사각형&) = default;
};

struct RGBA그림 {
  사각형 영역;
  int 보폭 = 0;  // bytes from one row to the next
  바이트열 화소;

  // A new image of 가로 x 세로 at origin (0, 0), stride 가로 x 4, all bytes 0.
  static RGBA그림 새그림(int 가로, int 세로);

  int 가로() const { return 영역.가로(); }
  int 세로() const { return 영역.세로(); }
  // Offset of pixel (x, y) in 화소; x and y are in the rectangle's coordinates.
  size_t 위치(int x, int y) const {
    return static_cast<size_t>(y - 영역.y0) * static_cast<size_t>(보폭) +
           static_cast<size_t>(x - 영역.x0) * 4;
  }
};

}  // namespace kelvra

#include "capture/pixels.h"

namespace kelvra {

RGBA그림 BGRA에서RGBA로(const uint8_t* 원본, int 가로, int 세로, size_t 원본보폭) {
  RGBA그림 그림 = RGBA그림::새그림(가로, 세로);
  const size_t 줄바이트 = static_cast<size_t>(가로) * 4;
  for (int y = 0; y < 세로; ++y) {
    const uint8_t* s = 원본 + static_cast<size_t>(y) * 원본보폭;
    uint8_t* d = 그림.화소.data() + static_cast<size_t>(y) * 줄바이트;
    for (size_t i = 0; i < 줄바이트; i += 4) {
      d[i] = s[i + 2];
      d[i + 1] = s[i + 1];
      d[i + 2] = s[i];
      d[i + 3] = 255;
    }
  }
  return 그림;
}

}  // namespace kelvra

#include "capture/image.h"

namespace kelvra {

RGBA그림 RGBA그림::새그림(int 가로, int 세로) {
  RGBA그림 그림;
  그림.영역 = {0, 0, 가로, 세로};
  그림.보폭 = 가로 * 4;
  그림.화소.assign(static_cast<size_t>(가로) * static_cast<size_t>(세로) * 4, 0);
  return 그림;
}

}  // namespace kelvra

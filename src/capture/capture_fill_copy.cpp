// 캡처해넣기 for the backends that make a new image on every capture.
#include "capture/capture.h"

namespace kelvra {

캡처결과 캡처해넣기(RGBA그림& 그림) {
  auto [새, 오] = 캡처();
  if (오) return {false, 오};
  const bool 같음 = 새.영역 == 그림.영역 && 새.보폭 == 그림.보폭 && 새.화소 == 그림.화소;
  그림 = std::move(새);
  return {같음, {}};
}

}  // namespace kelvra

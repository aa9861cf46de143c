// 적응품질: the small controller that steers the v1 frame rate, JPEG quality
// and downscale from the measured upload time and frame size. Owned by the
// capture task; nothing else writes it.
#pragma once

#include <cstdint>

namespace kelvra {

// x rounded to one decimal: 0.45 gives 0.5, 0.34 gives 0.3.
double 반올림1(double x);

struct 적응품질 {
  int64_t FPS = 0;
  int64_t Quality = 0;
  double Scale = 0;
  int64_t 기준FPS = 0;  // ceilings for raising the values again
  int64_t 기준Quality = 0;
  double 기준Scale = 0;

  // Given the average upload time (ms) and frame size (bytes) of the last
  // accepted frames: degrades quality, then rate, then resolution when uploads
  // are too slow; restores resolution, then rate, then quality when they are
  // fast and small. Returns whether a value changed.
  bool 조정(int64_t 평균ms, int64_t 평균바이트);
  // A frame above the size limit: lowers quality, else resolution.
  bool 크기초과(int64_t 바이트);
};

적응품질 새적응(int64_t fps, int64_t quality, double scale);

}  // namespace kelvra

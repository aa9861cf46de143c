// Viewer events for the input tests, built the way the viewer sends them.
#pragma once

#include <cstdint>
#include <string>
#include <utility>

#include "input/keymap.h"

namespace kelvra::시험 {

inline 이벤트 사건(std::string T, double X = 0, double Y = 0) {
  이벤트 e;
  e.T = std::move(T);
  e.X = X;
  e.Y = Y;
  return e;
}

inline 이벤트 휠사건(double DX, double DY) {
  이벤트 e = 사건("scroll");
  e.DX = DX;
  e.DY = DY;
  return e;
}

inline 이벤트 키사건(std::string T, int64_t K, uint64_t F = 0) {
  이벤트 e = 사건(std::move(T));
  e.K = K;
  e.F = F;
  return e;
}

}  // namespace kelvra::시험

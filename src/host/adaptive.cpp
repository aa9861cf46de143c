/*
 * A step controller: each call to 조정 changes at most one value, quality in steps of 5, FPS in
 * steps of 1 or scale in steps of 0.1. Values are lowered toward floors of 30, 2 and about 0.3,
 * and raised back toward the 기준 values set by 새적응. 크기초과 uses the same lowering helpers but never
 * touches FPS.
 */
#include "host/adaptive.h"

#include <algorithm>

namespace kelvra {

namespace {
constexpr int64_t 최저Quality = 30;
constexpr int64_t 최저FPS = 2;
// 0.299 rather than 0.3 so that 0.4 - 0.1, which is slightly below 0.3 in
// binary floating point, still counts as reaching the lowest scale.
constexpr double 최저Scale = 0.299;
// Average frames up to this many bytes count as small enough to raise values again; at 204800
// nothing is raised.
constexpr int64_t 작은프레임 = 204799;

bool Quality낮추기(적응품질& a) {
  // Refuses a step that would cross the floor, so quality 32 stays at 32 rather than dropping to
  // 30.
  if (a.Quality - 5 < 최저Quality) return false;
  a.Quality -= 5;
  return true;
}

bool Scale낮추기(적응품질& a) {
  if (a.Scale - 0.1 < 최저Scale) return false;
  a.Scale = 반올림1(a.Scale - 0.1);
  return true;
}
}  // namespace

// Adds 0.5 and truncates toward zero, which rounds the non-negative scales used here; 0.45 gives
// 4.5 + 0.5 = 5.0, then 0.5.
double 반올림1(double x) { return static_cast<double>(static_cast<int64_t>(x * 10 + 0.5)) / 10; }

적응품질 새적응(int64_t fps, int64_t quality, double scale) {
  return {fps, quality, scale, fps, quality, scale};
}

bool 적응품질::조정(int64_t 평균ms, int64_t 평균바이트) {
  const double 간격 = 1000.0 / static_cast<double>(FPS);
  const double m = static_cast<double>(평균ms);
  // At FPS 6 the interval is about 166.7 ms, so averages above 250 ms count as slow and averages
  // below about 83.3 ms count as fast.
  if (m > 1.5 * 간격) {
    if (Quality낮추기(*this)) return true;
    if (FPS > 최저FPS) return --FPS, true;
    return Scale낮추기(*this);
  }
  if (m < 0.5 * 간격 && 평균바이트 <= 작은프레임) {
    // The 0.001 margin keeps floating-point noise from counting as a gap to restore.
    if (기준Scale > Scale + 0.001) {
      Scale = std::min(반올림1(Scale + 0.1), 기준Scale);
      return true;
    }
    if (FPS < 기준FPS) return ++FPS, true;
    if (Quality < 기준Quality) {
      Quality = std::min(Quality + 5, 기준Quality);
      return true;
    }
  }
  return false;
}

bool 적응품질::크기초과(int64_t) { return Quality낮추기(*this) || Scale낮추기(*this); }

}  // namespace kelvra

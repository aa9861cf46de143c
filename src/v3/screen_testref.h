// Tests only: the screen encoders written straight from their definitions,
// one tile copy at a time, as the reference that the fast encoders must match
// byte for byte.
#pragma once

#include <cstdint>
#include <vector>

#include "common/bytes.h"
#include "v3/screen.h"
#include "v3/screen_codec.h"
#include "v3/screen_pixels.h"
#include "v3/screen_tiles.h"

namespace kelvra::시험 {

inline 바이트열 참조마무리(화면머리 머리, const 바이트열& 흐름, bool 압축허용) {
  const 압축결과 압축 = 화소압축(흐름, 압축허용);
  머리.화소방식 = 압축.화소방식;
  머리.화소 = 압축.바이트;
  return 화면평문(머리);
}

inline 바이트열 참조키프레임(바이트뷰 색, int 폭, int 높이, bool 압축허용, 화면머리 머리) {
  머리.키프레임 = true;
  머리.기준Δ = 0;
  머리.폭Δ = 폭;
  머리.높이Δ = 높이;
  if (머리.타일크기 == 0) 머리.타일크기 = 기본타일;
  머리.타일Δ.clear();
  바이트열 흐름;
  for (int k = 0; k < 타일수(폭, 높이, 머리.타일크기); ++k) {
    const 바이트열 조각 = 타일화소(색, 폭, 높이, 머리.타일크기, k);
    흐름.insert(흐름.end(), 조각.begin(), 조각.end());
  }
  return 참조마무리(std::move(머리), 흐름, 압축허용);
}

inline 바이트열 참조델타(바이트뷰 기준, 바이트뷰 새, int 폭, int 높이, int 타일, 화면머리 머리,
                         int 팔크기, bool 압축허용) {
  머리.키프레임 = false;
  머리.타일Δ.clear();
  바이트열 흐름;
  int 이전 = -1;
  for (int k = 0; k < 타일수(폭, 높이, 타일); ++k) {
    const 바이트열 a = 타일화소(기준, 폭, 높이, 타일, k);
    const 바이트열 b = 타일화소(새, 폭, 높이, 타일, k);
    if (a == b) continue;
    size_t 다름 = 0;
    for (size_t i = 0; i < a.size(); ++i) 다름 += a[i] != b[i];
    const bool 원본 = 4 * 다름 > a.size();
    머리.타일Δ.push_back(원본 ? k - 이전 : -(k - 이전));
    for (size_t i = 0; i < a.size(); ++i) {
      const int d = ((static_cast<int>(b[i]) - a[i]) % 팔크기 + 팔크기) % 팔크기;
      흐름.push_back(원본 ? b[i] : static_cast<uint8_t>(d));
    }
    이전 = k;
  }
  return 참조마무리(std::move(머리), 흐름, 압축허용);
}

}  // namespace kelvra::시험

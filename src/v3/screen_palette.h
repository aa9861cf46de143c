// The two fixed screen palettes and the conversions between RGBA pixels and
// palette indices.
//
//   type 0: 64 colours, levels 0, 85, 170, 255;            index 16 q(R) + 4 q(G) + q(B), q(v) = (v
//   + 42) / 85 type 1: 216 colours, levels 0, 51, 102, ..., 255;      index 36 q(R) + 6 q(G) +
//   q(B), q(v) = (v + 25) / 51
// Every type other than 1 is read as type 0.
#pragma once

#include <array>
#include <cstdint>

#include "capture/image.h"
#include "common/bytes.h"

namespace kelvra {

inline constexpr int 팔레트64형 = 0;
inline constexpr int 팔레트216형 = 1;

// 216 for type 1, 64 for any other type; also the modulus of difference tiles.
int 팔레트크기(int 팔레트형);

uint8_t 색인64(uint8_t r, uint8_t g, uint8_t b);
uint8_t 색인216(uint8_t r, uint8_t g, uint8_t b);
// The colour (R, G, B) of an index; indices past the palette wrap each channel to 8 bits.
std::array<uint8_t, 3> 복원64(uint8_t i);
std::array<uint8_t, 3> 복원216(uint8_t i);

// Palette indices of every pixel, row by row (alpha is ignored).
바이트열 양자화(const RGBA그림& 그림, int 팔레트형);
// The same into 색인 (resized to width x height), so a frame loop can reuse its buffer.
void 양자화(const RGBA그림& 그림, int 팔레트형, 바이트열& 색인);

// 양자화 of 축소크기(그림, 가로, 세로), one row at a time, without the scaled image.
void 축소양자화(const RGBA그림& 그림, int 가로, int 세로, int 팔레트형, 바이트열& 색인);

// A new opaque RGBA image of the indices' colours. 색인 holds 폭 x 높이 bytes.
RGBA그림 색인그림(바이트뷰 색인, int 폭, int 높이, int 팔레트형);

}  // namespace kelvra

// Pixel conversion shared by the capture backends.
#pragma once

#include <cstddef>
#include <cstdint>

#include "capture/image.h"

namespace kelvra {

// A new RGBA image of 가로 x 세로 from rows of 4-byte pixels in the order blue,
// green, red, unused (GDI DIBs, 32-bit X images), 원본보폭 bytes apart, top row
// first. The fourth byte is never read into the result: alpha is always 255.
RGBA그림 BGRA에서RGBA로(const uint8_t* 원본, int 가로, int 세로, size_t 원본보폭);

// The same conversion into 대상, reusing its buffer: 대상 becomes 가로 x 세로
// at (0, 0) with packed rows, and only the pixels that differ are written, so
// an unchanged screen costs reads only. True when any byte of 대상 changed.
bool BGRA를RGBA로덮기(const uint8_t* 원본, int 가로, int 세로, size_t 원본보폭, RGBA그림& 대상);

}  // namespace kelvra

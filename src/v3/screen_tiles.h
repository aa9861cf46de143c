// Square tiles of an indexed screen, their hashes and the screen fingerprint.
//
// Tiles are numbered row by row from the top left; tile k lies in column
// k mod 타일가로수 and row k / 타일가로수, and the last column and row may be
// narrower or shorter. A tile's bytes are its rows top to bottom, each row
// left to right. All functions take 폭, 높이, 타일 >= 1 and an index buffer of
// 폭 x 높이 bytes in image order.
#pragma once

#include <array>
#include <cstdint>
#include <span>
#include <vector>

#include "capture/image.h"
#include "common/bytes.h"
#include "v3/screen.h"

namespace kelvra {

int 타일가로수(int 폭, int 타일);
int 타일수(int 폭, int 높이, int 타일);
// The rectangle of tile k (0 <= k < 타일수).
사각형 타일영역(int 폭, int 높이, int 타일, int k);

// A copy of tile k's bytes.
바이트열 타일화소(바이트뷰 색, int 폭, int 높이, int 타일, int k);
// Writes tile k from 바이트 (its width x height bytes) into 색 in place.
void 타일쓰기(std::span<uint8_t> 색, int 폭, int 높이, int 타일, int k, 바이트뷰 바이트);

// 64-bit FNV-1a.
inline constexpr uint64_t FNV기저 = 0xCBF29CE484222325ULL;
inline constexpr uint64_t FNV소수 = 0x100000001B3ULL;
uint64_t FNV64(바이트뷰 바이트);

// FNV64 of every tile's bytes, in tile order.
std::vector<uint64_t> 타일해시표(바이트뷰 색, int 폭, int 높이, int 타일);
// The same into 해시 (resized to 타일수), so callers can reuse the buffer.
void 타일해시표(바이트뷰 색, int 폭, int 높이, int 타일, std::vector<uint64_t>& 해시);

// FNV64 of the tile hashes written big-endian one after the other, as 8
// big-endian bytes. Depends only on 색, 폭, 높이 and 타일.
std::array<uint8_t, 8> 화면지문(const 화면상태& 상태);

}  // namespace kelvra

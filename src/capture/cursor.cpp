/*
 * Turns cursor identities into shape codes and draws cursor images into RGBA frames. Windows
 * system cursor ids map through 시스템커서표 and X cursor names through 이름표. 커서보임 tells a hidden, fully
 * transparent cursor from a shown one. 커서합성 blends an ARGB cursor over the frame with its hot spot
 * on the pointer.
 */
#include "capture/cursor.h"

#include <algorithm>
#include <string>

namespace kelvra {

// Several ids share one shape, such as the four resize arrows all mapping to 크기모양.
const std::array<시스템커서줄, 10> 시스템커서표 = {{
    {32512, 화살표모양},  // IDC_ARROW
    {32513, 글자모양},    // IDC_IBEAM
    {32649, 손모양},      // IDC_HAND
    {32514, 바쁨모양},    // IDC_WAIT
    {32650, 바쁨모양},    // IDC_APPSTARTING
    {32642, 크기모양},    // IDC_SIZENWSE
    {32643, 크기모양},    // IDC_SIZENESW
    {32644, 크기모양},    // IDC_SIZEWE
    {32645, 크기모양},    // IDC_SIZENS
    {32646, 크기모양},    // IDC_SIZEALL
}};

namespace {

struct 이름줄 {
  std::string_view 이름;
  커서모양 모양;
};

// Names from the X cursor font and the freedesktop cursor themes (CSS names).
constexpr 이름줄 이름표[] = {
    {"left_ptr", 화살표모양},
    {"default", 화살표모양},
    {"arrow", 화살표모양},
    {"top_left_arrow", 화살표모양},
    {"left_arrow", 화살표모양},
    {"xterm", 글자모양},
    {"text", 글자모양},
    {"ibeam", 글자모양},
    {"vertical-text", 글자모양},
    {"hand", 손모양},
    {"hand1", 손모양},
    {"hand2", 손모양},
    {"pointer", 손모양},
    {"pointing_hand", 손모양},
    {"watch", 바쁨모양},
    {"wait", 바쁨모양},
    {"progress", 바쁨모양},
    {"left_ptr_watch", 바쁨모양},
    {"half-busy", 바쁨모양},
    {"fleur", 크기모양},
    {"move", 크기모양},
    {"all-scroll", 크기모양},
    {"size_all", 크기모양},
    {"size_hor", 크기모양},
    {"size_ver", 크기모양},
    {"size_fdiag", 크기모양},
    {"size_bdiag", 크기모양},
    {"sb_h_double_arrow", 크기모양},
    {"sb_v_double_arrow", 크기모양},
    {"h_double_arrow", 크기모양},
    {"v_double_arrow", 크기모양},
    {"ew-resize", 크기모양},
    {"ns-resize", 크기모양},
    {"nwse-resize", 크기모양},
    {"nesw-resize", 크기모양},
    {"col-resize", 크기모양},
    {"row-resize", 크기모양},
    {"n-resize", 크기모양},
    {"s-resize", 크기모양},
    {"e-resize", 크기모양},
    {"w-resize", 크기모양},
    {"ne-resize", 크기모양},
    {"nw-resize", 크기모양},
    {"se-resize", 크기모양},
    {"sw-resize", 크기모양},
    {"top_side", 크기모양},
    {"bottom_side", 크기모양},
    {"left_side", 크기모양},
    {"right_side", 크기모양},
    {"top_left_corner", 크기모양},
    {"top_right_corner", 크기모양},
    {"bottom_left_corner", 크기모양},
    {"bottom_right_corner", 크기모양},
};

// Premultiplied "over": the cursor's colour plus what shows through it.
uint8_t 덮기(uint32_t 커서색, uint8_t 아래, uint32_t 알파) {
  // The +127 rounds to nearest. For example, colour 128, under 200 and alpha 128 gives 128 +
  // (25400+127)/255 = 128 + 100 = 228. The min caps the sum when a colour exceeds its alpha.
  const uint32_t 값 = 커서색 + (아래 * (255 - 알파) + 127) / 255;
  return static_cast<uint8_t>(std::min<uint32_t>(값, 255));
}

}  // namespace

// This is a linear, case-sensitive exact match. Any name not in the table, including an empty one,
// gives 기타모양.
커서모양 커서이름모양(std::string_view 이름) {
  for (const auto& 줄 : 이름표) {
    if (줄.이름 == 이름) return 줄.모양;
  }
  return 기타모양;
}

// A cursor counts as shown when any pixel has a nonzero alpha byte. An empty image reads as
// hidden.
bool 커서보임(const 커서그림& 커서) {
  return std::any_of(커서.화소.begin(), 커서.화소.end(), [](uint32_t p) { return (p >> 24) != 0; });
}

void 커서합성(RGBA그림& 그림, const 커서그림& 커서, int64_t x, int64_t y) {
  // A pixel vector shorter than width times height draws nothing, so indexing below stays in
  // bounds.
  if (커서.화소.size() < static_cast<size_t>(커서.가로) * static_cast<size_t>(커서.세로)) return;
  // Example: pointer (0,0) with hot spot (3,2) on a 7x5 cursor gives 왼쪽 -3 and 위 -2. Only the 4x3
  // part from (0,0) is drawn.
  const int64_t 왼쪽 = x - 커서.핫x, 위 = y - 커서.핫y;
  const int64_t 시작x = std::max<int64_t>(왼쪽, 그림.영역.x0);
  const int64_t 끝x = std::min<int64_t>(왼쪽 + 커서.가로, 그림.영역.x1);
  const int64_t 시작y = std::max<int64_t>(위, 그림.영역.y0);
  const int64_t 끝y = std::min<int64_t>(위 + 커서.세로, 그림.영역.y1);
  for (int64_t py = 시작y; py < 끝y; ++py) {
    for (int64_t px = 시작x; px < 끝x; ++px) {
      const uint32_t c = 커서.화소[static_cast<size_t>((py - 위) * 커서.가로 + (px - 왼쪽))];
      const uint32_t a = c >> 24;
      // Transparent pixels leave the frame as it is. Alpha byte d[3] is never written.
      if (a == 0) continue;
      uint8_t* d = 그림.화소.data() + 그림.위치(static_cast<int>(px), static_cast<int>(py));
      d[0] = 덮기((c >> 16) & 0xff, d[0], a);
      d[1] = 덮기((c >> 8) & 0xff, d[1], a);
      d[2] = 덮기(c & 0xff, d[2], a);
    }
  }
}

}  // namespace kelvra

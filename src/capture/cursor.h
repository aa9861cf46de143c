// Cursor shapes and cursor images, shared by the capture backends.
#pragma once

#include <array>
#include <cstdint>
#include <string_view>
#include <vector>

#include "capture/image.h"

namespace kelvra {

// Shape codes carried by the screen state apart from the pixels.
enum 커서모양 : int {
  화살표모양 = 0,
  글자모양 = 1,  // text beam
  손모양 = 2,
  바쁨모양 = 3,
  크기모양 = 4,  // resize or move
  기타모양 = 5,  // any other cursor, or hidden
};

// Windows system cursors (LoadCursorW identifiers) in the order they are
// matched against the current cursor handle.
struct 시스템커서줄 {
  uint16_t 식별자;
  커서모양 모양;
};
extern const std::array<시스템커서줄, 10> 시스템커서표;

// Shape code of an X cursor by its name (cursor-font and theme names such as
// "left_ptr", "xterm", "hand2", "watch", "fleur"); unknown or empty names
// give 기타모양.
커서모양 커서이름모양(std::string_view 이름);

// A cursor image: premultiplied ARGB (alpha in the top byte), row by row,
// with the hot spot that lands on the pointer position.
struct 커서그림 {
  int 가로 = 0;
  int 세로 = 0;
  int 핫x = 0;
  int 핫y = 0;
  std::vector<uint32_t> 화소;  // 가로 x 세로 values
};

// True when at least one pixel of the cursor is not fully transparent.
bool 커서보임(const 커서그림& 커서);

// Draws the cursor over 그림 with its hot spot at (x, y) in the image's
// coordinates; the parts outside the image are left out.
void 커서합성(RGBA그림& 그림, const 커서그림& 커서, int64_t x, int64_t y);

}  // namespace kelvra

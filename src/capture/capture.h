// Screen capture of the primary screen with the mouse cursor drawn in.
//
// One process-wide capture state, chosen at build time: GDI on Windows
// (capture_windows.cpp), X11 on Linux (capture_x11.cpp), or none
// (capture_none.cpp). One task captures at a time; 커서읽기 is called from the
// capturing task. A failed set-up leaves nothing half-made: the next 캡처
// tries the whole set-up again.
#pragma once

#include <cstdint>
#include <string>
#include <utility>

#include "capture/image.h"
#include "common/error.h"

namespace kelvra {

// Sets up the capture resources for the current screen size. Without a
// screen the error is "화면 크기를 얻지 못했습니다".
오류 캡처초기화();

// A new image of the whole primary screen (R, G, B, alpha 255) with the
// cursor drawn at its hot spot. A change of screen size, or an earlier failed
// set-up, rebuilds the resources first. The caller owns the image.
std::pair<RGBA그림, 오류> 캡처();

// What 캡처해넣기 did: 같음 only when 그림 came out exactly as it went in, so
// that whatever the caller derived from it last time still holds (false may
// also come for an image that happens to be the same).
struct 캡처결과 {
  bool 같음 = false;
  오류 오;
};
// 캡처 into 그림, reusing its buffer: a frame loop keeps one image and hands
// it in every time, untouched in between, and an unchanged screen then costs
// little more than reading it. On an error 그림 holds nothing usable.
캡처결과 캡처해넣기(RGBA그림& 그림);

// Releases the capture resources; a later 캡처 sets them up again.
void 캡처종료();

// Cursor position in screen pixels (the pixels 캡처 returns) and its shape
// code (커서모양 in capture/cursor.h); (0, 0, 5) when hidden or unknown.
struct 커서정보 {
  int64_t x = 0;
  int64_t y = 0;
  int64_t 모양 = 5;
  friend bool operator==(const 커서정보&, const 커서정보&) = default;
};
커서정보 커서읽기();

// "<method label> <width>x<height>" of the last set-up.
std::string 캡처방식문();

}  // namespace kelvra

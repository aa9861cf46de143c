// Settings of the X11 capture backend only (tests and benchmarks compare the
// two ways of reading the screen).
#pragma once

namespace kelvra {

// Whether the next set-up tries XShm before XGetImage (on by default). Takes
// effect at the next 캡처초기화, or at the next rebuild.
void XShm사용설정(bool 사용);

}  // namespace kelvra

// Capture for builds without any display: every set-up fails, so the host
// runs only on the test image.
#include "capture/capture.h"

namespace kelvra {

namespace {
constexpr char 크기없음[] = "화면 크기를 얻지 못했습니다";
}  // namespace

오류 캡처초기화() { return 오류(크기없음); }

std::pair<RGBA그림, 오류> 캡처() { return {{}, 오류(크기없음)}; }

void 캡처종료() {}

커서정보 커서읽기() { return {}; }

std::string 캡처방식문() { return "없음 0x0"; }

}  // namespace kelvra

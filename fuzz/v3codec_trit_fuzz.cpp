// TV fields, columns and the trit reader on arbitrary bytes: no crash, and
// whatever decodes re-encodes to bytes that decode to the same values.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <vector>

#include "v3/v3codec.h"

using namespace kelvra;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size == 0) return 0;
  // The first byte picks a column count; the rest is the field bytes.
  const size_t n = data[0] % 64;
  const 바이트뷰 b(data + 1, size - 1);

  for (size_t 위치 = 0; 위치 < b.size();) {
    const auto 필드 = TV디코드(b, 위치);
    if (필드.오) break;
    if (필드.위치 <= 위치 || 필드.위치 - 위치 > 5) std::abort();
    바이트열 다시;
    tv추가(다시, 필드.값, 필드.표지);
    const auto 재 = TV디코드(다시, 0);
    if (재.오 || 재.값 != 필드.값 || 재.표지 != 필드.표지 || 재.위치 != 다시.size()) std::abort();
    위치 = 필드.위치;
  }

  const auto 열 = TV열디코드(b, 0, n);
  if (!열.오) {
    if (열.값들.size() != n) std::abort();
    const 바이트열 다시 = TV열인코드(열.값들);
    const auto 재 = TV열디코드(다시, 0, n);
    if (재.오 || 재.값들 != 열.값들 || 재.위치 != 다시.size()) std::abort();
  }

  auto [읽기, 오] = 평문읽기(b, b.size() > 1 ? b[1] : 0);
  for (size_t i = 0; i < 8; ++i) {
    switch ((i + n) % 4) {
      case 0:
        읽기.정수();
        break;
      case 1:
        읽기.열(static_cast<int64_t>(n % 9));
        break;
      case 2:
        읽기.구분();
        break;
      default:
        읽기.원시(static_cast<int64_t>(i));
        break;
    }
  }
  (void)읽기.끝검사();
  return 0;
}

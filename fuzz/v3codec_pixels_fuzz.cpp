// Pixel streams: inflating arbitrary bytes never overruns the cap, and
// compressing them inflates back to the same bytes.
#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstdlib>

#include "v3/screen_pixels.h"

using namespace kelvra;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const 바이트뷰 바이트(data, size);
  const 풀기결과 풀린 = 화소풀기(화소압축됨, 바이트);
  if (풀린.오 ? !풀린.흐름.empty() : 풀린.흐름.size() >= 풀기상한) std::abort();

  const 압축결과 압축 = 화소압축(바이트, true);
  if (압축.화소방식 == 화소압축됨 && 압축.바이트.size() >= size) std::abort();
  const 풀기결과 다시 = 화소풀기(압축.화소방식, 압축.바이트);
  if (다시.오 || !std::equal(다시.흐름.begin(), 다시.흐름.end(), 바이트.begin(), 바이트.end())) {
    std::abort();
  }
  return 0;
}

// Sync messages: parse, and what parses survives encode and parse unchanged.
#include "roundtrip.h"
#include "v3/v3control.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* 데이터, size_t 크기) {
  using namespace kelvra;
  퍼즈::왕복점검(
      데이터, 크기, [](바이트뷰 b) { return 동기해석(b); },
      [](const auto& d) { return 동기인코드(d); });
  return 0;
}

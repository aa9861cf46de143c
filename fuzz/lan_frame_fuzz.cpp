// Frames on a direct connection come from the peer: the reader must never
// crash, and each frame it returns must be one the rules allow, read back
// byte for byte from the stream.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstring>

#include "lan/direct.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size == 0) return 0;
  // The first byte picks how the stream is cut into reads.
  const size_t 조각 = data[0] + 1;
  const kelvra::바이트열 스트림(data + 1, data + size);
  auto 원천 = std::make_shared<kelvra::메모리원천>(스트림, 조각);
  kelvra::버퍼읽개 읽개(원천, 64);
  size_t 위치 = 0;
  for (;;) {
    auto [종류, 내용, 오] = kelvra::틀읽기(읽개);
    if (오) break;
    if (!kelvra::틀머리유효(종류, static_cast<uint32_t>(내용.size()))) std::abort();
    if (종류 == kelvra::하트비트종류 && 내용[0] != kelvra::하트비트바이트) std::abort();
    const kelvra::바이트열 틀 = kelvra::틀만들기(종류, 내용);
    if (위치 + 틀.size() > 스트림.size() ||
        std::memcmp(스트림.data() + 위치, 틀.data(), 틀.size()) != 0) {
      std::abort();
    }
    위치 += 틀.size();
  }
  return 0;
}

// The first line of a direct connection comes from anyone on the network:
// reading and checking it must never crash, and only a line that carries the
// right proof for its token may pass.
#include <cctype>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>

#include "lan/direct.h"
#include "lan/listener.h"
#include "v3/v3chain.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  static const kelvra::방키 키 = kelvra::키("ABCDE23456");
  static const std::string 방 = kelvra::방("ABCDE23456");
  kelvra::버퍼읽개 읽개(
      std::make_shared<kelvra::메모리원천>(kelvra::바이트열(data, data + size), size % 7 + 1));
  auto [줄, 오] = kelvra::첫줄읽기(읽개);
  if (오) return 0;
  if (줄.size() > kelvra::첫줄최대) std::abort();
  auto [토큰, 이유] = kelvra::악수줄검사(줄, 키, 방);
  if (이유.empty()) {
    if (토큰.size() != 32) std::abort();
    const std::string 기대 = "XRV3 " + 방 + " " + 토큰 + " ";
    if (줄.compare(0, 기대.size(), 기대) != 0) std::abort();
    // The proof as sent matches the one computed, ignoring case.
    const std::string 증명 = kelvra::악수증명(키, 방, 토큰);
    for (size_t k = 0; k < 증명.size(); ++k) {
      if (std::tolower(static_cast<unsigned char>(줄[기대.size() + k])) != 증명[k]) std::abort();
    }
  }
  kelvra::응답줄맞나(줄, kelvra::악수응답(키, 방, "00112233445566778899aabbccddeeff"));
  return 0;
}

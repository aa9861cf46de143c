// Screen messages: parse, then apply to a base, on arbitrary bytes. A message
// that parses must survive being written again and parsed back unchanged.
#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstdlib>

#include "v3/screen_codec.h"

using namespace kelvra;

namespace {

// Sizes stay small so that each input runs quickly.
constexpr int 기준폭 = 67, 기준높이 = 45, 기준타일 = 8;

bool 같은머리(const 화면머리& a, const 화면머리& b) {
  return a.키프레임 == b.키프레임 && a.기준Δ == b.기준Δ && a.시각Δ == b.시각Δ &&
         a.반영Δ == b.반영Δ && (a.반영Δ == 0 || a.반영머리 == b.반영머리) && a.커서Δx == b.커서Δx &&
         a.커서Δy == b.커서Δy && a.모양Δ == b.모양Δ && a.폭Δ == b.폭Δ && a.높이Δ == b.높이Δ &&
         a.타일크기 == b.타일크기 && a.팔레트형 == b.팔레트형 && a.타일Δ == b.타일Δ &&
         a.화소방식 == b.화소방식 &&
         std::equal(a.화소.begin(), a.화소.end(), b.화소.begin(), b.화소.end());
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const 바이트뷰 메시지(data, size);
  const auto [머리, 오] = 화면해석(메시지);
  if (오) return 0;

  const 바이트열 다시 = 화면평문(머리);
  const auto [재머리, 재오] = 화면해석(다시);
  if (재오 || !같은머리(머리, 재머리)) std::abort();

  const int 팔크기 = 머리.팔레트형 == 1 ? 216 : 64;
  if (머리.키프레임) {
    if (머리.폭Δ < 1 || 머리.폭Δ > 128 || 머리.높이Δ < 1 || 머리.높이Δ > 128 || 머리.타일크기 < 4 ||
        머리.타일크기 > 256) {
      return 0;
    }
    const int 폭 = static_cast<int>(머리.폭Δ), 높이 = static_cast<int>(머리.높이Δ);
    const auto [색, 적용오] = 델타적용({}, 머리, 폭, 높이, 머리.타일크기, 팔크기);
    if (!적용오 && 색.size() != static_cast<size_t>(폭) * 높이) std::abort();
    return 0;
  }
  바이트열 기준(static_cast<size_t>(기준폭) * 기준높이);
  for (size_t i = 0; i < 기준.size(); ++i) 기준[i] = static_cast<uint8_t>(i % 팔크기);
  const auto [색, 적용오] = 델타적용(기준, 머리, 기준폭, 기준높이, 기준타일, 팔크기);
  if (!적용오 && 색.size() != 기준.size()) std::abort();
  return 0;
}

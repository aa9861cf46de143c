// Byte strings shared by every module.
#pragma once

#include <cstdint>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace kelvra {

using 바이트열 = std::vector<uint8_t>;
using 바이트뷰 = std::span<const uint8_t>;

inline 바이트뷰 바이트로(std::string_view s) {
  return {reinterpret_cast<const uint8_t*>(s.data()), s.size()};
}
inline 바이트열 바이트열로(std::string_view s) { return {s.begin(), s.end()}; }
inline std::string 문자열로(바이트뷰 b) { return {b.begin(), b.end()}; }

// Lower-case hexadecimal text of the bytes.
std::string 십육진(바이트뷰 b);

}  // namespace kelvra

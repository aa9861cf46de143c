#include "relay/json_writer.h"

#include <cstdint>

namespace kelvra {
namespace {

constexpr char 십육[] = "0123456789abcdef";

void 유니코드탈출(std::string& 출력, uint32_t 값) {
  출력 += "\\u";
  for (int 자리 = 12; 자리 >= 0; 자리 -= 4) 출력 += 십육[(값 >> 자리) & 0xF];
}

// Length of the valid UTF-8 sequence at the start of 문, 0 when it is not one.
size_t 글자길이(std::string_view 문, uint32_t& 값) {
  const auto b = [&](size_t i) { return static_cast<uint8_t>(문[i]); };
  const uint8_t 첫 = b(0);
  size_t n;
  uint32_t 최소;
  if (첫 < 0x80) {
    값 = 첫;
    return 1;
  } else if ((첫 & 0xE0) == 0xC0) {
    n = 2, 값 = 첫 & 0x1F, 최소 = 0x80;
  } else if ((첫 & 0xF0) == 0xE0) {
    n = 3, 값 = 첫 & 0x0F, 최소 = 0x800;
  } else if ((첫 & 0xF8) == 0xF0) {
    n = 4, 값 = 첫 & 0x07, 최소 = 0x10000;
  } else {
    return 0;
  }
  // A sequence cut short by the end of the text is rejected. For example, "\xe2\x82" fails here at
  // the first byte, then at the second byte alone.
  if (문.size() < n) return 0;
  for (size_t i = 1; i < n; ++i) {
    if ((b(i) & 0xC0) != 0x80) return 0;
    값 = (값 << 6) | (b(i) & 0x3F);
  }
  // Overlong forms, surrogates and values past U+10FFFF are rejected. For example, "\xc0\xaf"
  // decodes to 0x2F, which is below 0x80.
  if (값 < 최소 || 값 > 0x10FFFF || (값 >= 0xD800 && 값 <= 0xDFFF)) return 0;
  return n;
}

}  // namespace

std::string json문자열(std::string_view 문) {
  std::string 출력;
  출력.reserve(문.size() + 2);
  출력 += '"';
  while (!문.empty()) {
    uint32_t 값 = 0;
    const size_t n = 글자길이(문, 값);
    if (n == 0) {
      출력 += "\\ufffd";
      문.remove_prefix(1);
      continue;
    }
    switch (값) {
      case '"':
        출력 += "\\\"";
        break;
      case '\\':
        출력 += "\\\\";
        break;
      case '\b':
        출력 += "\\b";
        break;
      case '\f':
        출력 += "\\f";
        break;
      case '\n':
        출력 += "\\n";
        break;
      case '\r':
        출력 += "\\r";
        break;
      case '\t':
        출력 += "\\t";
        break;
      case '<':
      case '>':
      case '&':
      case 0x2028:
      case 0x2029:
        유니코드탈출(출력, 값);
        break;
      default:
        if (값 < 0x20)
          유니코드탈출(출력, 값);
        else
          출력.append(문.substr(0, n));
    }
    문.remove_prefix(n);
  }
  출력 += '"';
  return 출력;
}

바이트열 jsonBytes(const std::map<std::string, std::string>& 멤버) {
  std::string 출력 = "{";
  for (const auto& [이름, 값] : 멤버) {
    // A size above 1 means a member has already been written after the "{".
    if (출력.size() > 1) 출력 += ',';
    출력 += json문자열(이름);
    출력 += ':';
    출력 += json문자열(값);
  }
  출력 += '}';
  return 바이트열로(출력);
}

}  // namespace kelvra

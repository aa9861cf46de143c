/*
 * Fits text into one pipe-separated cell by swapping the separator and line breaks. Builds an
 * interface entry from a name, an address and a lowercased hardware address.
 */
#include "common/psv.h"

#include <cctype>

namespace kelvra {

std::string 기록칸(std::string_view 문) {
  std::string 결과(문);
  for (char& c : 결과) {
    if (c == '|') c = '/';
    if (c == '\n' || c == '\r') c = ' ';
  }
  return 결과;
}

std::string 인터페이스항목(std::string_view 이름, std::string_view 주소,
                           std::string_view 하드웨어) {
  std::string 소문자(하드웨어);
  for (char& c : 소문자) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  return 기록칸(이름) + "=" + std::string(주소) + "/" + 소문자;
}

}  // namespace kelvra

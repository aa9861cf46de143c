/*
 * Builds failed 오류 values from a printf-style format, an HTTP status or bare text, or by putting a
 * prefix before another error's text, which drops its kind and status.
 */
#include "common/error.h"

#include <cstdarg>

#include "common/text.h"

namespace kelvra {

오류::오류(std::string 문, 오류종류 종류, int 상태)
    : 문_(std::move(문)), 종류_(종류), 상태_(상태) {}

오류 오류만들기(const char* 형식, ...) {
  va_list 인자;
  va_start(인자, 형식);
  std::string 문 = 형식목록(형식, 인자);
  va_end(인자);
  return 오류(std::move(문));
}

오류 상태오류(int 상태) { return 오류(형식("서버 %d", 상태), 오류종류::상태, 상태); }

오류 오류문자(std::string 문) { return 오류(std::move(문), 오류종류::문자); }

오류 감싸기(std::string_view 앞말, const 오류& 내부) { return 오류(std::string(앞말) + 내부.문()); }

}  // namespace kelvra

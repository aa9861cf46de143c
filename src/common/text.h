// Small text helpers: printf-style formatting into std::string, Go-style quoting.
#pragma once

#include <cstdarg>
#include <string>
#include <string_view>

#include "common/printf_check.h"

namespace kelvra {

std::string 형식(const char* 형식문, ...) KELVRA_PRINTF(1, 2);
std::string 형식목록(const char* 형식문, va_list 인자);

// The text in double quotes with escapes for quotes, backslashes and control
// characters, as error messages show a user's value ("알 수 없는 -mode \"HOST\"").
std::string 따옴표(std::string_view 값);

}  // namespace kelvra

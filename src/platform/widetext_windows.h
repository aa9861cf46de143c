// UTF-8 from the UTF-16 texts of the Windows API (Windows build only).
#pragma once

#include <string>
#include <string_view>

namespace kelvra {

// 넓은 in UTF-8; empty when it is empty or cannot be converted.
std::string UTF8로(std::wstring_view 넓은);

}  // namespace kelvra

// Paths from and to UTF-8 text. The narrow-string forms of std::filesystem
// use the system's code page on Windows, which loses Korean names; these
// keep every name on every system.
#pragma once

#include <filesystem>
#include <string>
#include <string_view>

namespace kelvra {

std::filesystem::path 경로로(std::string_view 문);
std::string 경로문(const std::filesystem::path& 경로);

}  // namespace kelvra

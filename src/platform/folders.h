// The per-user folder where the program keeps its files.
#pragma once

#include <string>

namespace kelvra {

// LOCALAPPDATA when it is set and not empty, else the user's configuration
// folder of the system (UTF-8); empty when neither can be found.
std::string 사용자자료폴더();

}  // namespace kelvra

// Process facilities that differ between systems: the command line, the
// computer's name, the names of the build target, and interrupt/termination
// signals.
#pragma once

#include <string>
#include <vector>

namespace kelvra {

// The arguments after the program's name, in UTF-8. On Windows they are read
// from the wide command line: argv holds them in the ANSI code page, which
// loses Korean names.
std::vector<std::string> 명령줄인자(int argc, char** argv);

// The computer's host name; empty when it cannot be read.
std::string 호스트이름();

// System and processor names of the build target, as the banner shows them.
const char* 시스템이름();
const char* 프로세서이름();

enum class 신호 { 인터럽트, 종료요청 };

// Routes interrupt and termination requests to 신호기다리기. Call once on the
// main thread before any other thread starts.
void 신호받기준비();
// Blocks until the next interrupt or termination request arrives.
신호 신호기다리기();

}  // namespace kelvra

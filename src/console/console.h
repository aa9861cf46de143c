// Console output. Every human-readable line goes through 콘솔줄, which keeps
// lines whole and makes room above the live status line that the host's
// display loop redraws in place.
#pragma once

#include <cstdio>
#include <mutex>
#include <string_view>

namespace kelvra {

// Serialises every console line, every status-line redraw and the host run's
// final line break.
extern std::mutex 콘솔잠금;
// True once a status line was drawn; never reset. Guarded by 콘솔잠금.
extern bool 상태줄있음;

// Once, first thing at start: UTF-8 code pages and no quick-edit selection on
// Windows; nothing to do elsewhere. Failures are ignored.
void 콘솔준비();

// Writes one line; blanks the status line first when there is one. Safe from
// any thread. Write errors are ignored; every line is flushed at once.
void 콘솔줄(std::string_view 문);

// Writes raw text to the console output and flushes it. The caller holds 콘솔잠금.
void 콘솔쓰기(std::string_view 문);

// After a fatal error: an empty line, the prompt, then reads standard input up
// to a line break, end of input or a read error. Does not take 콘솔잠금.
void 엔터대기();

// True when standard output is a terminal (not a file or a pipe).
bool 터미널인가();

// Test seam: sends console output to 출력 and returns the previous target.
std::FILE* 콘솔출력바꾸기(std::FILE* 출력);

}  // namespace kelvra

// The time of the last Ctrl+C injected on the viewer's behalf, shared by the
// v1 and v3 input paths (which record it) and the signal task (which reads it).
#pragma once

#include <atomic>
#include <chrono>
#include <cstdint>

namespace kelvra {

struct 이벤트;

// Steady-clock time since its epoch in nanoseconds; 0 = never.
extern std::atomic<int64_t> 원격CtrlC시각;

// Stamps 지금 when the event is a press or release of C (macOS code 8) whose
// flags make a Ctrl (Command or Control). Run on every event just before it
// is injected, so the Ctrl+C it produces does not stop the host.
void 원격CtrlC기록(const 이벤트& e,
                   std::chrono::steady_clock::time_point 지금 = std::chrono::steady_clock::now());

// True when a remote Ctrl+C was injected less than 2 s before 지금.
bool 원격CtrlC직후(std::chrono::steady_clock::time_point 지금 = std::chrono::steady_clock::now());

}  // namespace kelvra

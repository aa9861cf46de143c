// The time of the last Ctrl+C injected on the viewer's behalf, shared by the
// v1 and v3 input paths (which record it) and the signal task (which reads it).
#pragma once

#include <atomic>
#include <chrono>
#include <cstdint>

namespace kelvra {

// Steady-clock time since its epoch in nanoseconds; 0 = never.
extern std::atomic<int64_t> 원격CtrlC시각;

// True when a remote Ctrl+C was injected less than 2 s before 지금.
bool 원격CtrlC직후(std::chrono::steady_clock::time_point 지금 = std::chrono::steady_clock::now());

}  // namespace kelvra

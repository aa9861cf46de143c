// Local time stamps for the text files the program writes.
#pragma once

#include <chrono>
#include <ctime>
#include <string>

namespace kelvra {

// The local calendar time of t (thread-safe, unlike std::localtime).
std::tm 지역시간(std::time_t t);

// Local time in RFC 3339 form with seconds and the zone offset,
// e.g. "2025-03-14T09:30:05+09:00"; "Z" stands for a zero offset.
std::string RFC3339시각(std::chrono::system_clock::time_point 시각);

// Local date as eight digits YYYYMMDD.
std::string 날짜여덟자리(std::chrono::system_clock::time_point 시각);

// The same local clock time 일수 calendar days earlier (daylight-saving
// changes in between keep the clock time, not the number of hours).
std::chrono::system_clock::time_point 며칠전(std::chrono::system_clock::time_point 시각, int 일수);

}  // namespace kelvra

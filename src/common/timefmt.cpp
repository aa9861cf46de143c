#include "common/timefmt.h"

#include <cstdio>
#include <ctime>

namespace kelvra {

std::tm 지역시간(std::time_t t) {
  std::tm 결과{};
#ifdef _WIN32
  localtime_s(&결과, &t);
#else
  localtime_r(&t, &결과);
#endif
  return 결과;
}

namespace {

std::string 서식(std::chrono::system_clock::time_point 시각, const char* 형식문) {
  const std::tm 때 = 지역시간(std::chrono::system_clock::to_time_t(시각));
  char 버퍼[64];
  const size_t 길이 = std::strftime(버퍼, sizeof 버퍼, 형식문, &때);
  return std::string(버퍼, 길이);
}

// Seconds east of UTC at t: the local clock read as if it were UTC, minus t.
// (The C library's %z is no help: Windows' msvcrt prints the zone's name.)
int64_t 시차초(std::time_t t) {
  using namespace std::chrono;
  const std::tm 때 = 지역시간(t);
  const sys_days 날{year{때.tm_year + 1900} / month{static_cast<unsigned>(때.tm_mon + 1)} /
                    day{static_cast<unsigned>(때.tm_mday)}};
  const int64_t 지역초 = duration_cast<seconds>(날.time_since_epoch()).count() + 때.tm_hour * 3600 +
                         때.tm_min * 60 + 때.tm_sec;
  return 지역초 - static_cast<int64_t>(t);
}

}  // namespace

std::string RFC3339시각(std::chrono::system_clock::time_point 시각) {
  std::string 결과 = 서식(시각, "%Y-%m-%dT%H:%M:%S");
  // RFC 3339 wants "+hh:mm", or "Z" for a zero offset.
  const int64_t 차 = 시차초(std::chrono::system_clock::to_time_t(시각));
  if (차 == 0) return 결과 + "Z";
  const int64_t 분 = (차 < 0 ? -차 : 차) / 60;
  char 꼬리[24];
  std::snprintf(꼬리, sizeof 꼬리, "%c%02d:%02d", 차 < 0 ? '-' : '+', static_cast<int>(분 / 60),
                static_cast<int>(분 % 60));
  return 결과 + 꼬리;
}

std::string 날짜여덟자리(std::chrono::system_clock::time_point 시각) {
  return 서식(시각, "%Y%m%d");
}

std::chrono::system_clock::time_point 며칠전(std::chrono::system_clock::time_point 시각, int 일수) {
  const auto 초 = std::chrono::system_clock::to_time_t(시각);
  std::tm 때 = 지역시간(초);
  때.tm_mday -= 일수;
  때.tm_isdst = -1;  // let mktime find the offset of the earlier day
  const std::time_t 이전 = std::mktime(&때);
  if (이전 == static_cast<std::time_t>(-1)) return 시각 - std::chrono::days(일수);
  // Keep the sub-second part of the original time.
  return std::chrono::system_clock::from_time_t(이전) +
         (시각 - std::chrono::system_clock::from_time_t(초));
}

}  // namespace kelvra

#include "common/timefmt.h"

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

}  // namespace

std::string RFC3339시각(std::chrono::system_clock::time_point 시각) {
  std::string 결과 = 서식(시각, "%Y-%m-%dT%H:%M:%S");
  // %z gives "+hhmm"; RFC 3339 wants "+hh:mm", or "Z" for a zero offset.
  const std::string 차 = 서식(시각, "%z");
  if (차.size() != 5 || 차 == "+0000" || 차 == "-0000") return 결과 + "Z";
  return 결과 + 차.substr(0, 3) + ":" + 차.substr(3);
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

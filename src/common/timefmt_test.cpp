#include "common/timefmt.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <ctime>
#include <string>

#include "support/testsupport.h"

namespace kelvra {
namespace {

#ifdef _WIN32
// The Windows C library reads TZ only in the form "NAME[+-]h[:mm]" and knows
// no zone database.
constexpr bool 시간대자료있음 = false;
#else
constexpr bool 시간대자료있음 = true;
#endif

// Sets TZ for the test's life and restores it afterwards.
class 시간대 {
 public:
  explicit 시간대(const char* 값) {
    const char* 이전 = std::getenv("TZ");
    있었음_ = 이전 != nullptr;
    if (있었음_) 이전_ = 이전;
    시험::환경바꾸기("TZ", 값);
    tzset();
  }
  ~시간대() {
    if (있었음_) {
      시험::환경바꾸기("TZ", 이전_.c_str());
    } else {
      시험::환경지우기("TZ");
    }
    tzset();
  }

 private:
  bool 있었음_ = false;
  std::string 이전_;
};

std::chrono::system_clock::time_point 초로(std::time_t t) {
  return std::chrono::system_clock::from_time_t(t);
}

TEST(TimeFormat, LocalTimeWithZoneOffset) {
  const auto t = 초로(1741912205);  // 2025-03-14T00:30:05Z
  {
    시간대 tz("KST-9");
    EXPECT_EQ(RFC3339시각(t), "2025-03-14T09:30:05+09:00");
    EXPECT_EQ(날짜여덟자리(t), "20250314");
  }
  {
    시간대 tz("NDT+2:30");
    EXPECT_EQ(RFC3339시각(t), "2025-03-13T22:00:05-02:30");
    EXPECT_EQ(날짜여덟자리(t), "20250313");
  }
  {
    시간대 tz("UTC0");
    EXPECT_EQ(RFC3339시각(t), "2025-03-14T00:30:05Z");
  }
}

TEST(TimeFormat, DaysBeforeKeepsLocalClockAcrossDaylightSaving) {
  if (!시간대자료있음) GTEST_SKIP() << "no zone database";
  시간대 tz("Europe/Berlin");
  // 2025-04-02T12:00:00+02:00; seven days earlier the offset was +01:00.
  const auto t = 초로(1743588000);
  EXPECT_EQ(RFC3339시각(며칠전(t, 7)), "2025-03-26T12:00:00+01:00");
}

}  // namespace
}  // namespace kelvra

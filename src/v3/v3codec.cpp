/*
 * Encodes and decodes balanced-ternary TV fields and run-collapsed columns, and builds the message
 * reader on top of them. 트릿쓰기 appends fields to its own vector, while 트릿읽기 advances a position
 * through borrowed bytes. A reader keeps only its first error, and after that every read returns
 * zero values. TV열디코드 expands each run marker by repeating the last value it produced.
 */
#include "v3/v3codec.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>

namespace kelvra {

오류 v3형식오류() { return 오류문자("v3 형식 오류"); }
오류 바이트모자람오류() { return 오류문자("바이트가 모자랍니다"); }
오류 구분자오류() { return 오류문자("구분자 U"); }
오류 예약바이트오류() { return 오류문자("예약 바이트 244~255"); }
오류 트릿넘침오류() { return 오류문자("트릿 필드 넘침"); }
오류 체이닝표지오류() { return 오류문자("체이닝 표지 위치 오류"); }

namespace {

constexpr int 필드최대바이트 = 5;
// With every trit 0 the byte is 121, and the weighted trits add at most ±121, so field bytes fall
// in 0..242.
constexpr int 바이트중심 = 121;  // all five trits 0

}  // namespace

int 양나머지(int64_t v) {
  const int64_t r = v % 3;
  return static_cast<int>(r < 0 ? r + 3 : r);
}

// Shifting by one maps the remainders 0, 1, 2 of v + 1 to -1, 0, +1; for v = 2, 양나머지(3) = 0 gives
// -1.
int 균형자리(int64_t v) { return 양나머지(v + 1) - 1; }

uint8_t 트릿바이트(const std::array<int, 5>& 트릿) {
  return static_cast<uint8_t>(바이트중심 + 트릿[0] + 3 * 트릿[1] + 9 * 트릿[2] + 27 * 트릿[3] +
                              81 * 트릿[4]);
}

std::array<int, 5> 바이트트릿(uint8_t 바이트) {
  std::array<int, 5> 트릿{};
  int x = 바이트;
  for (int& t : 트릿) {
    // Inverse of 트릿바이트: each base-3 digit 0..2 minus one.
    t = x % 3 - 1;
    x /= 3;
  }
  return 트릿;
}

void tv추가(바이트열& 열, int64_t v, int 표지) {
  if (v < -TV최대 || v > TV최대) {
    // A caller handed a value it must have bounded: no message can carry it.
    std::fputs("v3 값 범위 초과\n", stderr);
    std::abort();
  }
  std::array<int, 4 * 필드최대바이트> 자리{};
  int 개수 = 0;
  // Example v = 5: the digits come out -1 (v becomes 2), -1 (v becomes 1), then +1 (v becomes 0),
  // since 5 = -1 - 3 + 9; that is three trits, so one byte.
  while (v != 0) {
    const int d = 균형자리(v);
    자리[개수++] = d;
    v = (v - d) / 3;
  }
  // Zero still takes one byte, and trits beyond 개수 in the last group stay 0 from the zero fill.
  const int 바이트수 = 개수 == 0 ? 1 : (개수 + 3) / 4;
  for (int i = 0; i < 바이트수; ++i) {
    // Every byte but the last carries flag +1 ("more follows"), and the last carries 표지.
    const int f = i + 1 < 바이트수 ? 1 : 표지;
    열.push_back(트릿바이트({자리[4 * i], 자리[4 * i + 1], 자리[4 * i + 2], 자리[4 * i + 3], f}));
  }
}

TV디코드결과 TV디코드(바이트뷰 b, size_t 시작) {
  int64_t 합 = 0;
  int64_t 자리값 = 1;
  for (size_t i = 0; i < 필드최대바이트; ++i) {
    if (시작 + i >= b.size()) return {0, 시작, 0, 바이트모자람오류()};
    const uint8_t x = b[시작 + i];
    // The separator and reserved bytes are rejected before 바이트트릿, which only makes sense for
    // 0..242.
    if (x == 구분자U) return {0, 시작, 0, 구분자오류()};
    if (x > 구분자U) return {0, 시작, 0, 예약바이트오류()};
    const auto t = 바이트트릿(x);
    합 += (t[0] + 3 * t[1] + 9 * t[2] + 27 * t[3]) * 자리값;
    자리값 *= 81;
    // Any flag other than +1 ends the field, and five bytes all flagged +1 count as overflow.
    if (t[4] != 1) return {합, 시작 + i + 1, t[4], {}};
  }
  return {0, 시작, 0, 트릿넘침오류()};
}

바이트열 TV열인코드(std::span<const int64_t> 값들) {
  바이트열 열;
  size_t i = 0;
  while (i < 값들.size()) {
    size_t j = i + 1;
    while (j < 값들.size() && 값들[j] == 값들[i]) ++j;
    const size_t 길이 = j - i;
    tv추가(열, 값들[i], 0);
    if (길이 == 2) {
      tv추가(열, 값들[i], 0);
    } else if (길이 >= 3) {
      tv추가(열, static_cast<int64_t>(길이 - 1), -1);
    }
    i = j;
  }
  return 열;
}

TV열결과 TV열디코드(바이트뷰 b, size_t 시작, size_t n) {
  TV열결과 결과;
  결과.값들.reserve(n);
  size_t 위치 = 시작;
  while (결과.값들.size() < n) {
    auto [값, 다음, 표지, 오] = TV디코드(b, 위치);
    if (오) return {{}, 시작, 오};
    위치 = 다음;
    if (표지 == -1) {
      const size_t 있음 = 결과.값들.size();
      // A marker needs a value before it, a repeat of at least 2 (runs under 3 are written out),
      // and no more than the values still owed; on an error no values are returned and the
      // position stays at 시작.
      if (있음 == 0 || 값 < 2 || static_cast<uint64_t>(값) > n - 있음) {
        return {{}, 시작, 체이닝표지오류()};
      }
      결과.값들.insert(결과.값들.end(), static_cast<size_t>(값), 결과.값들.back());
    } else {
      결과.값들.push_back(값);
    }
  }
  결과.위치 = 위치;
  return 결과;
}

void 트릿쓰기::열(std::span<const int64_t> 값들) {
  const 바이트열 열 = TV열인코드(값들);
  원시(열);
}

int64_t 트릿읽기::정수() {
  if (오_) return 0;
  auto [값, 다음, 표지, 오] = TV디코드(메시지_, 위치_);
  if (오) {
    기록(std::move(오));
    return 0;
  }
  // A single integer cannot repeat anything, so a marker here is an error.
  if (표지 == -1) {
    기록(체이닝표지오류());
    return 0;
  }
  위치_ = 다음;
  return 값;
}

std::vector<int64_t> 트릿읽기::열(int64_t n) {
  if (오_) return {};
  if (n < 0) {
    기록(v3형식오류());
    return {};
  }
  auto [값들, 다음, 오] = TV열디코드(메시지_, 위치_, static_cast<size_t>(n));
  if (오) {
    기록(std::move(오));
    return {};
  }
  위치_ = 다음;
  return std::move(값들);
}

void 트릿읽기::구분() {
  if (오_) return;
  if (위치_ >= 메시지_.size() || 메시지_[위치_] != 구분자U) {
    기록(v3형식오류());
    return;
  }
  ++위치_;
}

바이트뷰 트릿읽기::원시(int64_t n) {
  if (오_) return {};
  if (n < 0 || static_cast<uint64_t>(n) > 남은()) {
    기록(바이트모자람오류());
    return {};
  }
  const 바이트뷰 필드 = 메시지_.subspan(위치_, static_cast<size_t>(n));
  위치_ += static_cast<size_t>(n);
  return 필드;
}

void 트릿읽기::원시(std::span<uint8_t> 칸) {
  const 바이트뷰 필드 = 원시(static_cast<int64_t>(칸.size()));
  // If the read fell short, the field is empty, and 칸 is zeroed rather than partly filled.
  if (필드.size() == 칸.size()) {
    std::copy(필드.begin(), 필드.end(), 칸.begin());
  } else {
    std::fill(칸.begin(), 칸.end(), 0);
  }
}

오류 트릿읽기::끝검사() const {
  if (오_) return 오_;
  if (남은() != 0) return v3형식오류();
  return {};
}

평문읽기결과 평문읽기(바이트뷰 메시지, uint8_t 종류) {
  // Besides the two prefix bytes, at least one more byte must follow.
  if (메시지.size() < 3 || 메시지[0] != v3세대 || 메시지[1] != 종류) {
    // The reader returned with the error already holds it, so every read on it yields zero values.
    트릿읽기 읽기(메시지, 0);
    읽기.기록(v3형식오류());
    return {읽기, v3형식오류()};
  }
  return {트릿읽기(메시지, 2), {}};
}

}  // namespace kelvra

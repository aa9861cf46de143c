// Balanced-ternary fields: the integer encoding and the message frame that
// every v3 message kind shares.
//
// Byte layout of one field byte (five trits, each -1, 0 or +1):
//   byte = 121 + a + 3b + 9c + 27d + 81f
// a..d are value trits (a least significant), f is the flag trit:
//   +1 another byte of the same integer follows
//    0 last byte of a plain integer
//   -1 last byte of a run marker (columns only: repeat the previous value k more times)
// Bytes run 0..242; 243 (0xF3) is the separator U; 244..255 are never written.
// A TV field is 1..5 bytes, four trits per byte, least significant group
// first, so it holds exactly -TV최대..+TV최대.
//
// A column is a list of TV fields with runs collapsed: a run of 1 or 2 equal
// values is written out, a run of L >= 3 as the value then the marker L - 1.
// It carries no count; the reader is told how many values to produce.
//
// Message frame:
//   byte 0   0x33 (generation "3")
//   byte 1   message kind (7 screen, 8 command, 9 sync, 10 advertisement, 11 mode)
//   ...      TV fields and columns, in the order of the message kind
//   U        the separator 0xF3
//   ...      raw part: fixed-size byte fields, then raw strings
// A parse succeeds only if it consumes every byte.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <span>
#include <utility>
#include <vector>

#include "common/bytes.h"
#include "common/error.h"

namespace kelvra {

inline constexpr int64_t TV최대 = 1'743'392'200;  // (3^20 - 1) / 2
inline constexpr uint8_t 구분자U = 243;
inline constexpr uint8_t v3세대 = 0x33;

// Message kinds of byte 1.
inline constexpr uint8_t v3화면종류 = 7;
inline constexpr uint8_t v3명령종류 = 8;
inline constexpr uint8_t v3동기종류 = 9;
inline constexpr uint8_t v3광고종류 = 10;
inline constexpr uint8_t v3모드종류 = 11;

// The fixed error texts of v3 parsing (errors of kind 오류문자, equal by text).
오류 v3형식오류();        // "v3 형식 오류"
오류 바이트모자람오류();  // "바이트가 모자랍니다"
오류 구분자오류();        // "구분자 U"
오류 예약바이트오류();    // "예약 바이트 244~255"
오류 트릿넘침오류();      // "트릿 필드 넘침"
오류 체이닝표지오류();    // "체이닝 표지 위치 오류"

// v mod 3 in 0..2, also for negative v.
int 양나머지(int64_t v);
// The lowest balanced-ternary digit (-1, 0 or +1) of v.
int 균형자리(int64_t v);
// Five trits (least significant first, each -1..+1) to one byte value.
uint8_t 트릿바이트(const std::array<int, 5>& 트릿);
// One byte value (0..242) to its five trits, least significant first.
std::array<int, 5> 바이트트릿(uint8_t 바이트);

// Appends v's TV field to 열; 표지 is 0 for a plain integer, -1 for a run
// marker. v outside ±TV최대 is a broken invariant of the caller: the process
// ends with "v3 값 범위 초과".
void tv추가(바이트열& 열, int64_t v, int 표지);

struct TV디코드결과 {
  int64_t 값 = 0;
  size_t 위치 = 0;  // after the field; the start position on an error
  int 표지 = 0;     // flag trit of the last byte: 0 plain, -1 run marker
  오류 오;
};
// Decodes one TV field of b starting at 시작. Longer-than-shortest forms are accepted.
TV디코드결과 TV디코드(바이트뷰 b, size_t 시작);

// The run-collapsed column of 값들 (empty list: no bytes).
바이트열 TV열인코드(std::span<const int64_t> 값들);

struct TV열결과 {
  std::vector<int64_t> 값들;
  size_t 위치 = 0;
  오류 오;
};
// Reads a column of exactly n values from 시작. n is bounded by the caller;
// room for n values is reserved up front.
TV열결과 TV열디코드(바이트뷰 b, size_t 시작, size_t n);

// Writer of one v3 message: a growing byte vector.
struct 트릿쓰기 {
  바이트열 바이트;

  트릿쓰기() = default;
  // Starts a message of the given kind with its two prefix bytes.
  explicit 트릿쓰기(uint8_t 종류) : 바이트{v3세대, 종류} {}

  void 정수(int64_t v) { tv추가(바이트, v, 0); }
  void 열(std::span<const int64_t> 값들);
  void 구분() { 바이트.push_back(구분자U); }
  void 원시(바이트뷰 b) { 바이트.insert(바이트.end(), b.begin(), b.end()); }
};

// Reader of one v3 message. It borrows the message bytes, which must outlive
// it. The first error met is kept; every read after it returns zero values
// without reading.
class 트릿읽기 {
 public:
  explicit 트릿읽기(바이트뷰 메시지, size_t 위치 = 0) : 메시지_(메시지), 위치_(위치) {}
  // A temporary byte vector would leave the reader dangling.
  explicit 트릿읽기(바이트열&&, size_t = 0) = delete;

  // One plain TV field; 0 on any error (a run marker here is an error).
  int64_t 정수();
  // A column of n values; empty on any error (negative n is "v3 형식 오류").
  std::vector<int64_t> 열(int64_t n);
  // The separator U.
  void 구분();
  // The next n raw bytes as a view into the message; empty on an error.
  바이트뷰 원시(int64_t n);
  // Fills 칸 with the next 칸.size() raw bytes; all zero on an error.
  void 원시(std::span<uint8_t> 칸);
  template <size_t N>
  std::array<uint8_t, N> 고정원시() {
    std::array<uint8_t, N> 칸{};
    원시(std::span<uint8_t>(칸));
    return 칸;
  }

  size_t 남은() const { return 위치_ < 메시지_.size() ? 메시지_.size() - 위치_ : 0; }
  size_t 위치() const { return 위치_; }
  const 오류& 오() const { return 오_; }
  // The end check of every parser: the first recorded error, else
  // "v3 형식 오류" if bytes remain, else success.
  오류 끝검사() const;
  // Records 오 unless an earlier error is kept (parsers use it for field
  // values their message kind does not allow).
  void 기록(오류 오) {
    if (!오_) 오_ = std::move(오);
  }

 private:
  바이트뷰 메시지_;
  size_t 위치_ = 0;
  오류 오_;
};

struct 평문읽기결과 {
  트릿읽기 읽기;
  오류 오;
};
// A reader at position 2 of a message of the expected kind; "v3 형식 오류" if
// the message is shorter than 3 bytes or its prefix is not 0x33, 종류 (the
// reader then holds that error too).
평문읽기결과 평문읽기(바이트뷰 메시지, uint8_t 종류);
평문읽기결과 평문읽기(바이트열&&, uint8_t) = delete;

}  // namespace kelvra

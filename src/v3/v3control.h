// v3 control messages: sync (kind 9), advertisement (kind 10) and mode (kind 11),
// with the endpoint and identity blocks they carry.
//
// Endpoint block (TV): count (0..16); per endpoint the four address bytes and
//   the port, each as a difference to the previous endpoint (the first
//   against 0.0.0.0:0).
// Identity block F (TV): interface count (0..16); per interface the four
//   address bytes as differences to the previous interface, then its name
//   length (0..64); then the lengths of 이름, OS and 버전 (0..255 each).
// Identity block T (raw): per interface its 6 MAC bytes and its name; then
//   이름, OS and 버전.
//
// Advertisement: 0x33 0x0A | 호스트판, endpoint block, block F | U |
//   메아리 16, 토큰 16, 호스트챌린지 16, block T
// Sync: 0x33 0x09 | 형, then by 형 | U | raw fields by 형:
//   0 acknowledgement  화면순번Δ, 메아리있음 (1 or 0) | 메아리 16 if present
//   1 hello            앱판, 원하는모드, endpoint block, block F |
//                      챌린지 16, 역방향토큰 16, block T
//   2 fingerprint      화면순번Δ, 반영Δ | 지문 8, 머리 8
//   3 re-request       이유, 사슬Δ | 머리 8
//   4 chain position   반영Δ | 머리 8
// Mode: 0x33 0x0B | palette type (-1 no change, 0 or 1) | U
#pragma once

#include <array>
#include <cstdint>
#include <string>
#include <vector>

#include "common/bytes.h"
#include "common/error.h"
#include "v3/v3codec.h"

namespace kelvra {

inline constexpr int64_t 끝점최대 = 16;
inline constexpr int64_t 인터페이스최대 = 16;
inline constexpr int64_t 인터페이스이름최대 = 64;
inline constexpr int64_t 신원문자최대 = 255;

enum 동기형값 : int64_t {
  동기확인 = 0,
  동기안녕 = 1,
  동기지문 = 2,
  동기재요청 = 3,
  동기사슬위치 = 4
};

using 바이트16 = std::array<uint8_t, 16>;

// 16 bytes from the secure random source; ends the process when it fails,
// since nothing safe is left to do then.
바이트16 난수16();
using 바이트8 = std::array<uint8_t, 8>;
using IPv4주소 = std::array<uint8_t, 4>;
using MAC주소 = std::array<uint8_t, 6>;

struct 끝점 {
  IPv4주소 IP{};
  int64_t 포트 = 0;
  friend bool operator==(const 끝점&, const 끝점&) = default;
};

struct 신원인터페이스 {
  IPv4주소 IP{};
  MAC주소 MAC{};
  std::string 이름;
  friend bool operator==(const 신원인터페이스&, const 신원인터페이스&) = default;
};

struct 신원 {
  std::vector<신원인터페이스> 인터페이스;
  std::string 이름;
  std::string OS;
  std::string 버전;
  friend bool operator==(const 신원&, const 신원&) = default;
};

struct 광고 {
  int64_t 호스트판 = 0;
  std::vector<kelvra::끝점> 끝점;
  kelvra::신원 신원;
  바이트16 메아리{};
  바이트16 토큰{};
  바이트16 호스트챌린지{};
  friend bool operator==(const 광고&, const 광고&) = default;
};

// One sync message; each 형 uses some fields, the rest stay zero.
struct 동기 {
  int64_t 형 = 0;
  int64_t 화면순번Δ = 0;
  bool 메아리있음 = false;
  바이트16 메아리{};
  int64_t 앱판 = 0;
  int64_t 원하는모드 = 0;
  std::vector<kelvra::끝점> 끝점;
  kelvra::신원 신원;
  바이트16 챌린지{};
  바이트16 역방향토큰{};
  int64_t 반영Δ = 0;
  바이트8 지문{};
  바이트8 머리{};
  int64_t 이유 = 0;
  int64_t 사슬Δ = 0;
  friend bool operator==(const 동기&, const 동기&) = default;
};

void 끝점블록(트릿쓰기& w, const std::vector<끝점>& 끝점들);
// Records "v3 형식 오류" in the reader for a count or a value out of range.
std::vector<끝점> 끝점블록읽기(트릿읽기& r);

void 신원블록F(트릿쓰기& w, const 신원& 값);
void 신원블록T(트릿쓰기& w, const 신원& 값);

// What block F tells about the identity that block T carries.
struct 신원틀 {
  std::vector<IPv4주소> 주소들;
  std::vector<int64_t> 이름길이들;
  int64_t 이름길이 = 0;
  int64_t OS길이 = 0;
  int64_t 버전길이 = 0;
};
신원틀 신원블록F읽기(트릿읽기& r);
신원 신원블록T읽기(트릿읽기& r, const 신원틀& 틀);

바이트열 광고인코드(const 광고& 값);
std::pair<광고, 오류> 광고해석(바이트뷰 메시지);

// A 형 outside 0..4 is a broken invariant of the caller: the process ends
// with "동기형".
바이트열 동기인코드(const 동기& 값);
std::pair<동기, 오류> 동기해석(바이트뷰 메시지);

// The desired palette type: -1, 0 or 1.
std::pair<int64_t, 오류> 모드해석(바이트뷰 메시지);
// The program only parses mode messages; tools and tests write them.
바이트열 모드인코드(int64_t 모드);

}  // namespace kelvra

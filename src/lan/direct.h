// The direct TCP connection between host and viewer: the handshake lines that
// open it, the dialling side, and the framing of sealed envelopes.
//
// Handshake, US-ASCII lines ending in "\n", at most 200 bytes before it
// (a trailing "\r" is tolerated by both checks):
//   dialler  → "XRV3 <room id> <token: 32 lowercase hex> <proof: 64 hex>\n"
//   listener → "OK3 <answer: 64 lowercase hex>\n"
// proof = 악수증명(room key, room id, token), answer = 악수응답(...).
//
// Frame (integers big-endian):
//   offset 0  4 bytes  payload length L
//   offset 4  1 byte   kind
//   offset 5  L bytes  payload
// kinds 7..11: one sealed envelope of that kind, 28 <= L <= 8,388,608
// kind 12:     heartbeat, L = 1, payload 'y' (0x79), not sealed
// Anything else is "직결 틀 오류"; the stream cannot be resynchronised.
#pragma once

#include <chrono>
#include <memory>
#include <mutex>
#include <string>
#include <string_view>
#include <tuple>
#include <utility>
#include <vector>

#include "common/bytes.h"
#include "common/error.h"
#include "platform/socket.h"
#include "relay/protocol.h"

namespace kelvra {

inline constexpr uint8_t 하트비트종류 = 12;
inline constexpr uint8_t 하트비트바이트 = 'y';
inline constexpr uint32_t 봉투최소길이 = 28;
inline constexpr uint32_t 봉투최대길이 = 8 * 1024 * 1024;
inline constexpr size_t 첫줄최대 = 200;
inline constexpr auto 직결쓰기기한 = std::chrono::seconds(5);
inline constexpr char 틀오류문[] = "직결 틀 오류";
inline constexpr char 첫줄초과문[] = "첫 줄 200B 초과";
inline constexpr char OK3실패문[] = "OK3 검증 실패";

// Whether a frame header of this kind and length may be followed by a payload.
bool 틀머리유효(uint8_t 종류, uint32_t 길이);
// The whole frame as it goes on the stream.
바이트열 틀만들기(uint8_t 종류, 바이트뷰 내용);
// Reads one frame: (kind, payload, error). Read errors come back as they are.
std::tuple<uint8_t, 바이트열, 오류> 틀읽기(버퍼읽개& 읽개);

// The first line without its "\n" (a "\r" before it stays). Bytes behind the
// line stay in the reader.
std::pair<std::string, 오류> 첫줄읽기(버퍼읽개& 읽개);

// Trailing carriage returns removed.
std::string_view 끝CR제거(std::string_view 줄);
// Fields between every single blank ("a  b" has an empty middle field).
std::vector<std::string_view> 공백으로나누기(std::string_view 줄);

// "XRV3 " + room + " " + token + " " + proof + "\n".
std::string 악수줄(std::string_view 방, std::string_view 토큰, std::string_view 증명);
// Whether 줄 (as read by 첫줄읽기) is exactly "OK3 " + 기대응답.
bool 응답줄맞나(std::string_view 줄, std::string_view 기대응답);

// One direct connection. 쓰기 may be called from any number of threads, 읽기
// from one reader thread, 닫기 from any thread (a blocked 읽기 then fails).
class 직결연결 {
 public:
  using 시각 = 소켓시계::time_point;

  직결연결(TCP연결포인터 c, std::unique_ptr<버퍼읽개> br);
  직결연결(const 직결연결&) = delete;
  직결연결& operator=(const 직결연결&) = delete;

  std::tuple<uint8_t, 바이트열, 오류> 읽기();
  // One whole frame in one write, within 직결쓰기기한.
  오류 쓰기(uint8_t 종류, 바이트뷰 내용);
  시각 마지막수신시각() const;
  시각 마지막송신시각() const;
  // "a.b.c.d:port" of the other side.
  std::string 원격() const;
  void 닫기();
  // A deadline for the reads to come (기한없음 clears it).
  void 읽기기한(시각 기한);

 private:
  TCP연결포인터 c_;
  std::unique_ptr<버퍼읽개> br_;  // used by the one reader thread only
  std::mutex wmu_;
  시각 마지막수신_, 마지막송신_;  // guarded by mu_
  mutable std::mutex mu_;
};

using 직결포인터 = std::shared_ptr<직결연결>;

// Wraps a connected socket; without a reader it makes one of 64 KiB. The
// reader, when given, must read from c (it may hold bytes behind a handshake).
직결포인터 새직결연결(TCP연결포인터 c, std::unique_ptr<버퍼읽개> br = nullptr);

// Dials 주소 ("a.b.c.d:port") and runs the dialling side of the handshake;
// dial, request and answer share one deadline of now + 기간.
std::pair<직결포인터, 오류> 직결다이얼(std::string_view 주소, const 방키& 키, std::string_view 방,
                                       std::string_view 토큰, 소켓시계::duration 기간);

}  // namespace kelvra

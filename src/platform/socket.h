// TCP over IPv4: listening on a system-chosen port, accepting, dialling with
// a time-out, read and write deadlines, and a buffered reader.
//
// Closing is split in two so that any thread may wake a blocked reader or
// acceptor: 닫기() shuts the socket down at once (blocked calls return an
// error), and the descriptor is released only when the owning object goes.
// The header carries no system types so that the Winsock build can share it.
#pragma once

#include <algorithm>
#include <array>
#include <atomic>
#include <chrono>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <mutex>
#include <span>
#include <string>
#include <string_view>
#include <utility>

#include "common/bytes.h"
#include "common/error.h"

namespace kelvra {

using 소켓시계 = std::chrono::steady_clock;
// A deadline of 기한없음 never passes.
inline constexpr 소켓시계::time_point 기한없음 = 소켓시계::time_point::max();

// Error texts the socket layer returns, for callers that tell them apart.
inline constexpr char 시간초과문[] = "시간 초과";
inline constexpr char 연결끝문[] = "연결이 끝났습니다";
inline constexpr char 소켓닫힘문[] = "소켓이 닫혔습니다";

// An IPv4 address and port.
struct 소켓주소 {
  std::array<uint8_t, 4> IP{};
  int 포트 = 0;
  // "a.b.c.d:port"
  std::string 문() const;
  // "a.b.c.d"
  std::string IP문() const;
};

// Parses "a.b.c.d:port" (dotted decimal only: no name is ever looked up).
std::pair<소켓주소, 오류> 소켓주소해석(std::string_view 문);

// Anything a 버퍼읽개 can read from.
class 읽기원천 {
 public:
  virtual ~읽기원천() = default;
  // Reads at least one byte into 버퍼 (blocking), or fails; the end of the
  // stream is the error 연결끝문.
  virtual std::pair<size_t, 오류> 읽기(std::span<uint8_t> 버퍼) = 0;
};

// Bytes in memory as a source, at most 조각 bytes per read (tests and fuzzing
// use it to feed a reader in odd pieces).
class 메모리원천 : public 읽기원천 {
 public:
  explicit 메모리원천(바이트열 데이터, size_t 조각 = SIZE_MAX)
      : 데이터_(std::move(데이터)), 조각_(조각 ? 조각 : 1) {}
  std::pair<size_t, 오류> 읽기(std::span<uint8_t> 버퍼) override {
    if (위치_ == 데이터_.size()) return {0, 오류(연결끝문)};
    const size_t n = std::min({버퍼.size(), 조각_, 데이터_.size() - 위치_});
    std::copy_n(데이터_.begin() + static_cast<std::ptrdiff_t>(위치_), n, 버퍼.begin());
    위치_ += n;
    return {n, 오류()};
  }
  size_t 읽은양() const { return 위치_; }

 private:
  바이트열 데이터_;
  size_t 조각_;
  size_t 위치_ = 0;
};

// A connected TCP socket. Thread-safe as far as TCP allows: one reader and
// any number of writers that serialise themselves, 닫기 from any thread.
class TCP연결 : public 읽기원천 {
 public:
  ~TCP연결() override;
  TCP연결(const TCP연결&) = delete;
  TCP연결& operator=(const TCP연결&) = delete;

  std::pair<size_t, 오류> 읽기(std::span<uint8_t> 버퍼) override;
  // Writes every byte, or fails (the write deadline included).
  오류 쓰기(바이트뷰 데이터);

  void 읽기기한(소켓시계::time_point 시각);
  void 쓰기기한(소켓시계::time_point 시각);
  void 기한(소켓시계::time_point 시각) { 읽기기한(시각), 쓰기기한(시각); }
  void 기한해제() { 기한(기한없음); }

  // Shuts the socket down; blocked and later reads and writes fail.
  void 닫기();
  bool 닫혔나() const { return 닫힘_.load(); }

  const 소켓주소& 원격() const { return 원격_; }
  const 소켓주소& 로컬() const { return 로컬_; }

 private:
  friend class TCP리스너;
  friend std::pair<std::shared_ptr<TCP연결>, 오류> 다이얼(std::string_view, 소켓시계::duration);
  TCP연결(std::intptr_t 기술자, 소켓주소 로컬, 소켓주소 원격);
  오류 기다리기(bool 쓰기용, 소켓시계::time_point 시각) const;

  std::intptr_t 기술자_;
  소켓주소 로컬_, 원격_;
  std::atomic<bool> 닫힘_{false};
  std::atomic<소켓시계::rep> 읽기기한_, 쓰기기한_;
};

using TCP연결포인터 = std::shared_ptr<TCP연결>;

// Dials host "a.b.c.d:port" over IPv4 within 기간.
std::pair<TCP연결포인터, 오류> 다이얼(std::string_view 주소, 소켓시계::duration 기간);

// A listening socket. 수락 blocks in one thread; 닫기 from any thread ends it.
class TCP리스너 {
 public:
  // Listens on every IPv4 interface (or on loopback only) at 포트, 0 for a
  // port of the system's choice.
  static std::pair<std::unique_ptr<TCP리스너>, 오류> 듣기(int 포트 = 0, bool 루프백만 = false);
  ~TCP리스너();
  TCP리스너(const TCP리스너&) = delete;
  TCP리스너& operator=(const TCP리스너&) = delete;

  int 포트() const { return 포트_; }
  // The next connection, or an error once the listener was closed.
  std::pair<TCP연결포인터, 오류> 수락();
  void 닫기();

 private:
  TCP리스너(std::intptr_t 기술자, int 포트) : 기술자_(기술자), 포트_(포트) {}
  std::intptr_t 기술자_;
  int 포트_;
  std::atomic<bool> 닫힘_{false};
};

// Reads from a 읽기원천 through a buffer (64 KiB unless told). The source
// must outlive the reader; the reader is used by one thread at a time.
class 버퍼읽개 {
 public:
  static constexpr size_t 기본크기 = 65536;
  explicit 버퍼읽개(std::shared_ptr<읽기원천> 원천, size_t 크기 = 기본크기);

  std::pair<uint8_t, 오류> 바이트읽기();
  // Fills 버퍼 completely or fails.
  오류 정확히읽기(std::span<uint8_t> 버퍼);
  // Bytes read from the source and not yet handed out.
  size_t 남은양() const { return 끝_ - 처음_; }

 private:
  오류 채우기();
  std::shared_ptr<읽기원천> 원천_;
  바이트열 버퍼_;
  size_t 처음_ = 0, 끝_ = 0;
};

}  // namespace kelvra

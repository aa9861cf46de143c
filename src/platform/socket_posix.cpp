/*
 * Implements the system-call half of socket.h on POSIX non-blocking sockets. Each socket is
 * created or accepted with SOCK_NONBLOCK. Reads, writes, connects and accepts try the call first
 * and, on EAGAIN, wait in short poll slices through 한번기다리기. The deadline is read again on every
 * slice, so a deadline changed from another thread takes effect within 최대대기. 닫기 only shuts the
 * socket down, which wakes blocked calls; the descriptor is closed by the destructor. 주소로 and
 * 소켓주소로 convert between 소켓주소 and sockaddr_in, keeping the IP bytes in network order.
 */
#include <arpa/inet.h>
#include <fcntl.h>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>

#include "common/text.h"
#include "platform/socket.h"

namespace kelvra {

namespace {

// A blocked poll wakes at least this often, so that a deadline moved while
// waiting takes effect.
constexpr auto 최대대기 = std::chrono::milliseconds(200);

오류 시스템오류(const char* 무엇, int 번호) {
  return 오류만들기("%s: %s", 무엇, std::strerror(번호));
}

소켓주소 주소로(const sockaddr_in& sa) {
  소켓주소 a;
  std::memcpy(a.IP.data(), &sa.sin_addr.s_addr, 4);
  a.포트 = ntohs(sa.sin_port);
  return a;
}

sockaddr_in 소켓주소로(const 소켓주소& a) {
  sockaddr_in sa{};
  sa.sin_family = AF_INET;
  std::memcpy(&sa.sin_addr.s_addr, a.IP.data(), 4);
  sa.sin_port = htons(static_cast<uint16_t>(a.포트));
  return sa;
}

enum class 대기결과 { 준비, 다시, 시간초과, 실패 };

// One wait of at most 최대대기 for fd to be ready for 사건. 다시 means the
// caller should retry its call (reading its deadline again); 실패 sets errno.
대기결과 한번기다리기(int fd, short 사건, 소켓시계::time_point 시각) {
  const auto 지금 = 소켓시계::now();
  // A deadline that has passed gives 시간초과 without polling. For example, with 50 ms left the poll
  // waits 50 ms, while 기한없음 waits a full 200 ms slice.
  if (시각 != 기한없음 && 지금 >= 시각) return 대기결과::시간초과;
  const auto 남음 =
      시각 == 기한없음 ? 최대대기 : std::min<소켓시계::duration>(시각 - 지금, 최대대기);
  pollfd p{fd, 사건, 0};
  const int r =
      poll(&p, 1, static_cast<int>(std::chrono::ceil<std::chrono::milliseconds>(남음).count()));
  // A poll time-out or EINTR gives 다시, so the caller retries its own call and checks its deadline
  // again.
  if (r < 0 && errno != EINTR) return 대기결과::실패;
  return r > 0 ? 대기결과::준비 : 대기결과::다시;
}

소켓주소 로컬주소(int fd) {
  sockaddr_in sa{};
  socklen_t 길이 = sizeof sa;
  getsockname(fd, reinterpret_cast<sockaddr*>(&sa), &길이);
  return 주소로(sa);
}

}  // namespace

TCP연결::~TCP연결() { ::close(static_cast<int>(기술자_)); }

void TCP연결::닫기() {
  // exchange makes the shutdown happen once, even when several threads call 닫기.
  if (닫힘_.exchange(true)) return;
  ::shutdown(static_cast<int>(기술자_), SHUT_RDWR);
}

오류 TCP연결::기다리기(bool 쓰기용, 소켓시계::time_point 시각) const {
  switch (한번기다리기(static_cast<int>(기술자_), 쓰기용 ? POLLOUT : POLLIN, 시각)) {
    case 대기결과::실패:
      return 시스템오류("poll", errno);
    case 대기결과::시간초과:
      return 오류(시간초과문);
    default:
      return 오류();
  }
}

std::pair<size_t, 오류> TCP연결::읽기(std::span<uint8_t> 버퍼) {
  const int fd = static_cast<int>(기술자_);
  for (;;) {
    if (닫힘_) return {0, 오류(소켓닫힘문)};
    if (버퍼.empty()) return {0, 오류()};
    const ssize_t n = ::recv(fd, 버퍼.data(), 버퍼.size(), 0);
    if (n > 0) return {static_cast<size_t>(n), 오류()};
    // recv returning 0 means the peer ended the stream. After a local 닫기 it is reported as 소켓닫힘문
    // instead.
    if (n == 0) return {0, 오류(닫힘_ ? 소켓닫힘문 : 연결끝문)};
    if (errno == EINTR) continue;
    if (errno != EAGAIN && errno != EWOULDBLOCK) return {0, 시스템오류("읽기", errno)};
    // The deadline is loaded again on each pass, so a call to 읽기기한 during the wait takes effect.
    const 소켓시계::time_point 시각{소켓시계::duration(읽기기한_.load())};
    if (auto 오 = 기다리기(false, 시각)) return {0, 오};
  }
}

오류 TCP연결::쓰기(바이트뷰 데이터) {
  const int fd = static_cast<int>(기술자_);
  while (!데이터.empty()) {
    if (닫힘_) return 오류(소켓닫힘문);
    // MSG_NOSIGNAL makes a write to a closed peer fail with EPIPE instead of raising SIGPIPE.
    const ssize_t n = ::send(fd, 데이터.data(), 데이터.size(), MSG_NOSIGNAL);
    if (n > 0) {
      데이터 = 데이터.subspan(static_cast<size_t>(n));
      continue;
    }
    if (n < 0 && errno == EINTR) continue;
    if (n < 0 && errno != EAGAIN && errno != EWOULDBLOCK) return 시스템오류("쓰기", errno);
    const 소켓시계::time_point 시각{소켓시계::duration(쓰기기한_.load())};
    if (auto 오 = 기다리기(true, 시각)) return 오;
  }
  return 오류();
}

std::pair<TCP연결포인터, 오류> 다이얼(std::string_view 주소, 소켓시계::duration 기간) {
  // The deadline is taken before parsing, so the connect and its wait together fit within 기간.
  const auto 기한 = 소켓시계::now() + 기간;
  const auto 해석 = 소켓주소해석(주소);
  if (해석.second) return {nullptr, 해석.second};
  const 소켓주소& 대상 = 해석.first;
  const int fd = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC | SOCK_NONBLOCK, 0);
  if (fd < 0) return {nullptr, 시스템오류("socket", errno)};
  // Closes fd on every failure after the socket exists, and prefixes the error with the target
  // address.
  auto 실패 = [&](오류 e) -> std::pair<TCP연결포인터, 오류> {
    ::close(fd);
    return {nullptr, 감싸기(형식("%s 연결 실패: ", 대상.문().c_str()), e)};
  };
  const sockaddr_in sa = 소켓주소로(대상);
  if (::connect(fd, reinterpret_cast<const sockaddr*>(&sa), sizeof sa) != 0) {
    if (errno != EINPROGRESS) return 실패(시스템오류("connect", errno));
    // Polls until the socket is writable. Writable does not mean connected; the real outcome comes
    // from SO_ERROR next.
    for (auto r = 대기결과::다시; r != 대기결과::준비;) {
      r = 한번기다리기(fd, POLLOUT, 기한);
      if (r == 대기결과::실패) return 실패(시스템오류("poll", errno));
      if (r == 대기결과::시간초과) return 실패(오류(시간초과문));
    }
    int 결과 = 0;
    socklen_t 길이 = sizeof 결과;
    // If getsockopt itself fails, its errno is treated as the connect error.
    if (getsockopt(fd, SOL_SOCKET, SO_ERROR, &결과, &길이) != 0) 결과 = errno;
    if (결과 != 0) return 실패(시스템오류("connect", 결과));
  }
  const int 켬 = 1;
  // TCP_NODELAY sends small writes at once. A failure to set it is ignored.
  setsockopt(fd, IPPROTO_TCP, TCP_NODELAY, &켬, sizeof 켬);
  return {TCP연결포인터(new TCP연결(fd, 로컬주소(fd), 대상)), 오류()};
}

std::pair<std::unique_ptr<TCP리스너>, 오류> TCP리스너::듣기(int 포트, bool 루프백만) {
  const int fd = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC | SOCK_NONBLOCK, 0);
  if (fd < 0) return {nullptr, 시스템오류("socket", errno)};
  const int 켬 = 1;
  // SO_REUSEADDR lets the port be bound again while old connections on it are still in TIME_WAIT.
  setsockopt(fd, SOL_SOCKET, SO_REUSEADDR, &켬, sizeof 켬);
  sockaddr_in sa{};
  sa.sin_family = AF_INET;
  sa.sin_addr.s_addr = htonl(루프백만 ? INADDR_LOOPBACK : INADDR_ANY);
  sa.sin_port = htons(static_cast<uint16_t>(포트));
  if (::bind(fd, reinterpret_cast<const sockaddr*>(&sa), sizeof sa) != 0 ||
      ::listen(fd, SOMAXCONN) != 0) {
    // errno is saved first, because close may overwrite it.
    const int 번호 = errno;
    ::close(fd);
    return {nullptr, 시스템오류("listen", 번호)};
  }
  // The port is read back from the socket, so a request for port 0 reports the port the system
  // chose.
  return {std::unique_ptr<TCP리스너>(new TCP리스너(fd, 로컬주소(fd).포트)), 오류()};
}

TCP리스너::~TCP리스너() { ::close(static_cast<int>(기술자_)); }

void TCP리스너::닫기() {
  if (닫힘_.exchange(true)) return;
  ::shutdown(static_cast<int>(기술자_), SHUT_RDWR);
}

std::pair<TCP연결포인터, 오류> TCP리스너::수락() {
  const int fd = static_cast<int>(기술자_);
  for (;;) {
    if (닫힘_) return {nullptr, 오류(소켓닫힘문)};
    sockaddr_in sa{};
    socklen_t 길이 = sizeof sa;
    const int c =
        ::accept4(fd, reinterpret_cast<sockaddr*>(&sa), &길이, SOCK_CLOEXEC | SOCK_NONBLOCK);
    if (c >= 0) {
      const int 켬 = 1;
      setsockopt(c, IPPROTO_TCP, TCP_NODELAY, &켬, sizeof 켬);
      return {TCP연결포인터(new TCP연결(c, 로컬주소(c), 주소로(sa))), 오류()};
    }
    // A connection reset before it was taken is not the listener's failure.
    if (errno == EINTR || errno == ECONNABORTED || errno == EPROTO) continue;
    // After 닫기 shuts the listener down, accept fails; that failure is reported as 소켓닫힘문, not as a
    // system error.
    if (errno != EAGAIN && errno != EWOULDBLOCK) {
      return {nullptr, 닫힘_ ? 오류(소켓닫힘문) : 시스템오류("accept", errno)};
    }
    // There is no deadline here, but each wait lasts at most 최대대기, so 닫힘_ is checked again at
    // least that often.
    if (한번기다리기(fd, POLLIN, 기한없음) == 대기결과::실패) {
      return {nullptr, 시스템오류("poll", errno)};
    }
  }
}

}  // namespace kelvra

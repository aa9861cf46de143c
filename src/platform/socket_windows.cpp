// Winsock version of the socket layer. Sockets are non-blocking and every
// wait is a WSAPoll of at most 200 ms, so a close from another thread (which
// Winsock does not always signal to a waiting poll) is seen promptly.
#include <winsock2.h>
#include <ws2tcpip.h>

#include <algorithm>
#include <cstring>

#include "common/text.h"
#include "platform/socket.h"

namespace kelvra {

namespace {

constexpr auto 최대대기 = std::chrono::milliseconds(200);

// Winsock is started once for the process and left running until it ends.
bool 윈속준비() {
  // The static initializer runs once even across threads, and its result is cached, so a failed
  // WSAStartup is not retried and every later caller gets false.
  static const bool 됨 = [] {
    WSADATA 자료;
    return WSAStartup(MAKEWORD(2, 2), &자료) == 0;
  }();
  return 됨;
}

오류 시스템오류(const char* 무엇, int 번호) {
  return 오류만들기("%s: Winsock 오류 %d", 무엇, 번호);
}

SOCKET 소켓(std::intptr_t 기술자) { return static_cast<SOCKET>(기술자); }

소켓주소 주소로(const sockaddr_in& sa) {
  소켓주소 a;
  // The four address bytes are copied as s_addr stores them, in network order; only the port goes
  // through ntohs/htons.
  std::memcpy(a.IP.data(), &sa.sin_addr.s_addr, 4);
  a.포트 = ntohs(sa.sin_port);
  return a;
}

sockaddr_in 소켓주소로(const 소켓주소& a) {
  sockaddr_in sa{};
  sa.sin_family = AF_INET;
  std::memcpy(&sa.sin_addr.s_addr, a.IP.data(), 4);
  sa.sin_port = htons(static_cast<u_short>(a.포트));
  return sa;
}

bool 비차단으로(SOCKET s) {
  u_long 켬 = 1;
  return ioctlsocket(s, FIONBIO, &켬) == 0;
}

void 지연끄기(SOCKET s) {
  const BOOL 켬 = TRUE;
  setsockopt(s, IPPROTO_TCP, TCP_NODELAY, reinterpret_cast<const char*>(&켬), sizeof 켬);
}

enum class 대기결과 { 준비, 다시, 시간초과, 실패 };

// Returns 시간초과 only when the deadline has already passed before polling. 다시 means the poll ended
// with no event, and callers loop to re-check their closed flag and the deadline.
대기결과 한번기다리기(SOCKET s, short 사건, 소켓시계::time_point 시각) {
  const auto 지금 = 소켓시계::now();
  if (시각 != 기한없음 && 지금 >= 시각) return 대기결과::시간초과;
  const auto 남음 =
      시각 == 기한없음 ? 최대대기 : std::min<소켓시계::duration>(시각 - 지금, 최대대기);
  WSAPOLLFD p{};
  p.fd = s;
  p.events = 사건;
  const int r =
      WSAPoll(&p, 1, static_cast<INT>(std::chrono::ceil<std::chrono::milliseconds>(남음).count()));
  if (r == SOCKET_ERROR) return 대기결과::실패;
  return r > 0 ? 대기결과::준비 : 대기결과::다시;
}

소켓주소 로컬주소(SOCKET s) {
  sockaddr_in sa{};
  int 길이 = sizeof sa;
  getsockname(s, reinterpret_cast<sockaddr*>(&sa), &길이);
  return 주소로(sa);
}

}  // namespace

TCP연결::~TCP연결() { closesocket(소켓(기술자_)); }

void TCP연결::닫기() {
  // exchange makes 닫기 idempotent, so only the first call shuts down. The handle itself is released
  // only by the destructor, so threads still in recv or send keep a valid socket.
  if (닫힘_.exchange(true)) return;
  shutdown(소켓(기술자_), SD_BOTH);
}

오류 TCP연결::기다리기(bool 쓰기용, 소켓시계::time_point 시각) const {
  switch (한번기다리기(소켓(기술자_), 쓰기용 ? POLLWRNORM : POLLRDNORM, 시각)) {
    case 대기결과::실패:
      return 시스템오류("WSAPoll", WSAGetLastError());
    case 대기결과::시간초과:
      return 오류(시간초과문);
    default:
      return 오류();
  }
}

std::pair<size_t, 오류> TCP연결::읽기(std::span<uint8_t> 버퍼) {
  for (;;) {
    if (닫힘_) return {0, 오류(소켓닫힘문)};
    if (버퍼.empty()) return {0, 오류()};
    // Each call is capped at 1 << 30 bytes so the length fits the int that recv takes; larger
    // buffers just get a partial read.
    const int 크기 = static_cast<int>(std::min<size_t>(버퍼.size(), 1 << 30));
    const int n = recv(소켓(기술자_), reinterpret_cast<char*>(버퍼.data()), 크기, 0);
    if (n > 0) return {static_cast<size_t>(n), 오류()};
    // A return of 0 means the peer finished sending; 닫힘_ tells that apart from a local 닫기, whose
    // shutdown also ends the stream.
    if (n == 0) return {0, 오류(닫힘_ ? 소켓닫힘문 : 연결끝문)};
    const int 번호 = WSAGetLastError();
    if (번호 != WSAEWOULDBLOCK) return {0, 닫힘_ ? 오류(소켓닫힘문) : 시스템오류("읽기", 번호)};
    // The deadline is stored as a tick count and reloaded on every pass, so a deadline changed by
    // another thread applies from the next wait.
    const 소켓시계::time_point 시각{소켓시계::duration(읽기기한_.load())};
    if (auto 오 = 기다리기(false, 시각)) return {0, 오};
  }
}

오류 TCP연결::쓰기(바이트뷰 데이터) {
  while (!데이터.empty()) {
    if (닫힘_) return 오류(소켓닫힘문);
    const int 크기 = static_cast<int>(std::min<size_t>(데이터.size(), 1 << 30));
    const int n = send(소켓(기술자_), reinterpret_cast<const char*>(데이터.data()), 크기, 0);
    if (n > 0) {
      // A partial send advances the view, so the call returns only once every byte is sent or an
      // error or the deadline stops it.
      데이터 = 데이터.subspan(static_cast<size_t>(n));
      continue;
    }
    const int 번호 = WSAGetLastError();
    if (번호 != WSAEWOULDBLOCK) return 시스템오류("쓰기", 번호);
    const 소켓시계::time_point 시각{소켓시계::duration(쓰기기한_.load())};
    if (auto 오 = 기다리기(true, 시각)) return 오;
  }
  return 오류();
}

std::pair<TCP연결포인터, 오류> 다이얼(std::string_view 주소, 소켓시계::duration 기간) {
  // The deadline is fixed before parsing, so the whole dial, the connect wait included, counts
  // toward 기간.
  const auto 기한 = 소켓시계::now() + 기간;
  const auto 해석 = 소켓주소해석(주소);
  if (해석.second) return {nullptr, 해석.second};
  const 소켓주소& 대상 = 해석.first;
  if (!윈속준비()) return {nullptr, 시스템오류("WSAStartup", WSAGetLastError())};
  const SOCKET s = socket(AF_INET, SOCK_STREAM, IPPROTO_TCP);
  if (s == INVALID_SOCKET) return {nullptr, 시스템오류("socket", WSAGetLastError())};
  // Closes the socket on every failure path and prefixes the error with the target address.
  auto 실패 = [&](오류 e) -> std::pair<TCP연결포인터, 오류> {
    closesocket(s);
    return {nullptr, 감싸기(형식("%s 연결 실패: ", 대상.문().c_str()), e)};
  };
  if (!비차단으로(s)) return 실패(시스템오류("ioctlsocket", WSAGetLastError()));
  const sockaddr_in sa = 소켓주소로(대상);
  // A non-blocking connect normally fails with WSAEWOULDBLOCK. Writability then marks its end, and
  // SO_ERROR tells success from failure.
  if (connect(s, reinterpret_cast<const sockaddr*>(&sa), sizeof sa) != 0) {
    if (WSAGetLastError() != WSAEWOULDBLOCK) {
      return 실패(시스템오류("connect", WSAGetLastError()));
    }
    for (auto r = 대기결과::다시; r != 대기결과::준비;) {
      r = 한번기다리기(s, POLLWRNORM, 기한);
      if (r == 대기결과::실패) return 실패(시스템오류("WSAPoll", WSAGetLastError()));
      if (r == 대기결과::시간초과) return 실패(오류(시간초과문));
    }
    int 결과 = 0;
    int 길이 = sizeof 결과;
    if (getsockopt(s, SOL_SOCKET, SO_ERROR, reinterpret_cast<char*>(&결과), &길이) != 0) {
      결과 = WSAGetLastError();
    }
    if (결과 != 0) return 실패(시스템오류("connect", 결과));
  }
  지연끄기(s);
  return {TCP연결포인터(new TCP연결(static_cast<std::intptr_t>(s), 로컬주소(s), 대상)), 오류()};
}

std::pair<std::unique_ptr<TCP리스너>, 오류> TCP리스너::듣기(int 포트, bool 루프백만) {
  if (!윈속준비()) return {nullptr, 시스템오류("WSAStartup", WSAGetLastError())};
  const SOCKET s = socket(AF_INET, SOCK_STREAM, IPPROTO_TCP);
  if (s == INVALID_SOCKET) return {nullptr, 시스템오류("socket", WSAGetLastError())};
  // No other program may bind the same port while we listen on it.
  const BOOL 켬 = TRUE;
  setsockopt(s, SOL_SOCKET, SO_EXCLUSIVEADDRUSE, reinterpret_cast<const char*>(&켬), sizeof 켬);
  sockaddr_in sa{};
  sa.sin_family = AF_INET;
  sa.sin_addr.s_addr = htonl(루프백만 ? INADDR_LOOPBACK : INADDR_ANY);
  sa.sin_port = htons(static_cast<u_short>(포트));
  if (!비차단으로(s) || bind(s, reinterpret_cast<const sockaddr*>(&sa), sizeof sa) != 0 ||
      listen(s, SOMAXCONN) != 0) {
    // The error number is read before closesocket, which could overwrite it.
    const int 번호 = WSAGetLastError();
    closesocket(s);
    return {nullptr, 시스템오류("listen", 번호)};
  }
  return {
      std::unique_ptr<TCP리스너>(new TCP리스너(static_cast<std::intptr_t>(s), 로컬주소(s).포트)),
      오류()};
}

TCP리스너::~TCP리스너() { closesocket(소켓(기술자_)); }

// Only sets the flag; a blocked 수락 sees it when its current poll of at most 200 ms ends.
void TCP리스너::닫기() { 닫힘_.store(true); }

std::pair<TCP연결포인터, 오류> TCP리스너::수락() {
  const SOCKET 듣는 = 소켓(기술자_);
  for (;;) {
    if (닫힘_) return {nullptr, 오류(소켓닫힘문)};
    sockaddr_in sa{};
    int 길이 = sizeof sa;
    const SOCKET c = accept(듣는, reinterpret_cast<sockaddr*>(&sa), &길이);
    if (c != INVALID_SOCKET) {
      // A socket that cannot be made non-blocking is dropped and the loop accepts the next one.
      if (!비차단으로(c)) {
        closesocket(c);
        continue;
      }
      지연끄기(c);
      return {TCP연결포인터(new TCP연결(static_cast<std::intptr_t>(c), 로컬주소(c), 주소로(sa))),
              오류()};
    }
    const int 번호 = WSAGetLastError();
    // A connection reset before it was accepted is skipped rather than reported.
    if (번호 == WSAECONNRESET) continue;
    if (번호 != WSAEWOULDBLOCK) return {nullptr, 시스템오류("accept", 번호)};
    if (한번기다리기(듣는, POLLRDNORM, 기한없음) == 대기결과::실패) {
      return {nullptr, 시스템오류("WSAPoll", WSAGetLastError())};
    }
  }
}

}  // namespace kelvra

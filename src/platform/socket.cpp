// The parts of the socket layer that need no system call.
#include <algorithm>
#include <cstring>

#include "common/text.h"
#include "platform/socket.h"

namespace kelvra {

namespace {

// A decimal number of 1 to 최대자리 digits without a leading zero (except "0").
bool 십진수(std::string_view 문, size_t 최대자리, int& 값) {
  // Rejects empty text, too many digits and a leading zero such as "08". The cap of 3 or 5 digits
  // keeps 값 well inside int.
  if (문.empty() || 문.size() > 최대자리 || (문.size() > 1 && 문[0] == '0')) return false;
  값 = 0;
  for (const char c : 문) {
    if (c < '0' || c > '9') return false;
    값 = 값 * 10 + (c - '0');
  }
  return true;
}

}  // namespace

std::string 소켓주소::IP문() const { return 형식("%u.%u.%u.%u", IP[0], IP[1], IP[2], IP[3]); }
std::string 소켓주소::문() const { return IP문() + 형식(":%d", 포트); }

std::pair<소켓주소, 오류> 소켓주소해석(std::string_view 문) {
  소켓주소 a;
  // Uses the last colon to split host from port. With no colon, 남은 is empty and 맞음 starts false,
  // so the text is refused as an address.
  const auto 콜론 = 문.rfind(':');
  std::string_view 남은 = 문.substr(0, 콜론 == std::string_view::npos ? 0 : 콜론);
  bool 맞음 = 콜론 != std::string_view::npos;
  for (size_t k = 0; k < 4 && 맞음; ++k) {
    // Each of the first three parts runs up to the next dot; the fourth takes the rest. So
    // "1.2.3.4.5:80" fails, because "4.5" is not a number.
    const auto 점 = k < 3 ? 남은.find('.') : 남은.size();
    int 값 = 0;
    맞음 = 점 != std::string_view::npos && 십진수(남은.substr(0, 점), 3, 값) && 값 <= 255;
    a.IP[k] = static_cast<uint8_t>(값);
    남은.remove_prefix(std::min(남은.size(), 점 + 1));
  }
  if (!맞음) return {a, 오류만들기("IPv4 주소가 아닙니다: %s", std::string(문).c_str())};
  // The port follows the last colon, with at most 5 digits and a value up to 65535; ":0" is
  // accepted.
  if (!십진수(문.substr(콜론 + 1), 5, a.포트) || a.포트 > 65535) {
    return {a, 오류만들기("포트가 잘못되었습니다: %s", std::string(문).c_str())};
  }
  return {a, 오류()};
}

// The buffer holds at least one byte, so a refill always asks the source for something.
버퍼읽개::버퍼읽개(std::shared_ptr<읽기원천> 원천, size_t 크기)
    : 원천_(std::move(원천)), 버퍼_(std::max<size_t>(크기, 1)) {}

오류 버퍼읽개::채우기() {
  auto [n, 오] = 원천_->읽기(버퍼_);
  if (오) return 오;
  // Positions are reset only after a successful read. On error the buffer stays empty, because 처음_
  // already equals 끝_.
  처음_ = 0;
  끝_ = n;
  return 오류();
}

std::pair<uint8_t, 오류> 버퍼읽개::바이트읽기() {
  if (처음_ == 끝_) {
    if (auto 오 = 채우기()) return {0, 오};
  }
  return {버퍼_[처음_++], 오류()};
}

오류 버퍼읽개::정확히읽기(std::span<uint8_t> 버퍼) {
  while (!버퍼.empty()) {
    if (처음_ == 끝_) {
      // Large payloads go straight to the caller's buffer.
      if (버퍼.size() >= 버퍼_.size()) {
        auto [n, 오] = 원천_->읽기(버퍼);
        if (오) return 오;
        버퍼 = 버퍼.subspan(n);
        continue;
      }
      if (auto 오 = 채우기()) return 오;
    }
    const size_t n = std::min(버퍼.size(), 끝_ - 처음_);
    std::memcpy(버퍼.data(), 버퍼_.data() + 처음_, n);
    처음_ += n;
    버퍼 = 버퍼.subspan(n);
  }
  return 오류();
}

// The parts of a connection that need no system call.
TCP연결::TCP연결(std::intptr_t 기술자, 소켓주소 로컬, 소켓주소 원격)
    : 기술자_(기술자),
      로컬_(로컬),
      원격_(원격),
      읽기기한_(기한없음.time_since_epoch().count()),
      쓰기기한_(기한없음.time_since_epoch().count()) {}

void TCP연결::읽기기한(소켓시계::time_point 시각) {
  읽기기한_.store(시각.time_since_epoch().count());
}
void TCP연결::쓰기기한(소켓시계::time_point 시각) {
  쓰기기한_.store(시각.time_since_epoch().count());
}

}  // namespace kelvra

/*
 * Builds and parses the direct link's wire format, meaning length-prefixed frames and the one-line
 * handshake, and wraps a socket as a connection that uses it. 직결다이얼 runs the handshake through its
 * own buffered reader and hands that same reader to the connection, so frame bytes that arrived
 * right behind the answer line are kept. Writers share one lock so each frame goes out in a single
 * write, and reads are left to one reader thread.
 */
#include "lan/direct.h"

#include <algorithm>

#include "platform/crypto.h"
#include "v3/v3chain.h"

namespace kelvra {

bool 틀머리유효(uint8_t 종류, uint32_t 길이) {
  if (종류 == 하트비트종류) return 길이 == 1;
  if (종류 >= 7 && 종류 <= 11) return 길이 >= 봉투최소길이 && 길이 <= 봉투최대길이;
  return false;
}

바이트열 틀만들기(uint8_t 종류, 바이트뷰 내용) {
  const auto L = static_cast<uint32_t>(내용.size());
  바이트열 틀(5 + 내용.size());
  틀[0] = static_cast<uint8_t>(L >> 24);
  틀[1] = static_cast<uint8_t>(L >> 16);
  틀[2] = static_cast<uint8_t>(L >> 8);
  틀[3] = static_cast<uint8_t>(L);
  틀[4] = 종류;
  std::copy(내용.begin(), 내용.end(), 틀.begin() + 5);
  return 틀;
}

std::tuple<uint8_t, 바이트열, 오류> 틀읽기(버퍼읽개& 읽개) {
  uint8_t 머리[5];
  if (auto 오 = 읽개.정확히읽기(머리)) return {0, {}, 오};
  const uint32_t L = uint32_t{머리[0]} << 24 | uint32_t{머리[1]} << 16 | uint32_t{머리[2]} << 8 |
                     uint32_t{머리[3]};
  const uint8_t 종류 = 머리[4];
  // The header is judged before the payload buffer is allocated, so a claimed L of 0xFFFFFFFF
  // fails without reserving 4 GiB.
  if (!틀머리유효(종류, L)) return {0, {}, 오류(틀오류문)};
  바이트열 내용(L);
  if (auto 오 = 읽개.정확히읽기(내용)) return {0, {}, 오};
  // A heartbeat header already passed only with L equal to 1, so 내용[0] exists.
  if (종류 == 하트비트종류 && 내용[0] != 하트비트바이트) return {0, {}, 오류(틀오류문)};
  return {종류, std::move(내용), 오류()};
}

std::pair<std::string, 오류> 첫줄읽기(버퍼읽개& 읽개) {
  std::string 줄;
  for (;;) {
    // Reading byte by byte leaves everything after the "\n" in the reader for the frames that
    // follow.
    auto [b, 오] = 읽개.바이트읽기();
    if (오) return {"", 오};
    if (b == '\n') return {줄, 오류()};
    // The limit is tested before appending. 200 bytes followed by "\n" pass, but a 201st byte that
    // is not "\n" fails, even when it is "\r".
    if (줄.size() == 첫줄최대) return {"", 오류(첫줄초과문)};
    줄 += static_cast<char>(b);
  }
}

std::string_view 끝CR제거(std::string_view 줄) {
  while (!줄.empty() && 줄.back() == '\r') 줄.remove_suffix(1);
  return 줄;
}

std::vector<std::string_view> 공백으로나누기(std::string_view 줄) {
  std::vector<std::string_view> 칸;
  for (;;) {
    const auto k = 줄.find(' ');
    // An empty line gives one empty field, and "OK3" alone gives the single field "OK3".
    칸.push_back(줄.substr(0, k));
    if (k == std::string_view::npos) return 칸;
    줄.remove_prefix(k + 1);
  }
}

std::string 악수줄(std::string_view 방, std::string_view 토큰, std::string_view 증명) {
  std::string 줄 = "XRV3 ";
  줄.append(방).append(" ").append(토큰).append(" ").append(증명).append("\n");
  return 줄;
}

bool 응답줄맞나(std::string_view 줄, std::string_view 기대응답) {
  const auto 칸 = 공백으로나누기(끝CR제거(줄));
  // Exactly two fields are allowed, so a doubled or trailing blank makes three and fails. The
  // length test comes first so the comparison only sees inputs of equal length.
  if (칸.size() != 2 || 칸[0] != "OK3" || 칸[1].size() != 기대응답.size()) return false;
  return 상수시간같음(바이트로(칸[1]), 바이트로(기대응답));
}

직결연결::직결연결(TCP연결포인터 c, std::unique_ptr<버퍼읽개> br)
    : c_(std::move(c)),
      br_(br ? std::move(br) : std::make_unique<버퍼읽개>(c_)),
      마지막수신_(소켓시계::now()),
      마지막송신_(마지막수신_) {}

직결포인터 새직결연결(TCP연결포인터 c, std::unique_ptr<버퍼읽개> br) {
  return std::make_shared<직결연결>(std::move(c), std::move(br));
}

std::tuple<uint8_t, 바이트열, 오류> 직결연결::읽기() {
  auto 결과 = 틀읽기(*br_);
  // Only successful reads refresh the receive time, and a heartbeat counts as one.
  if (!std::get<2>(결과)) {
    std::lock_guard 잠금(mu_);
    마지막수신_ = 소켓시계::now();
  }
  return 결과;
}

오류 직결연결::쓰기(uint8_t 종류, 바이트뷰 내용) {
  // The frame is built before locking, so only the deadline and the write are serialised under
  // wmu_.
  const 바이트열 틀 = 틀만들기(종류, 내용);
  std::lock_guard 쓰기잠금(wmu_);
  c_->쓰기기한(소켓시계::now() + 직결쓰기기한);
  오류 오 = c_->쓰기(틀);
  std::lock_guard 잠금(mu_);
  마지막송신_ = 소켓시계::now();
  return 오;
}

직결연결::시각 직결연결::마지막수신시각() const {
  std::lock_guard 잠금(mu_);
  return 마지막수신_;
}

직결연결::시각 직결연결::마지막송신시각() const {
  std::lock_guard 잠금(mu_);
  return 마지막송신_;
}

std::string 직결연결::원격() const { return c_->원격().문(); }
void 직결연결::닫기() { c_->닫기(); }
void 직결연결::읽기기한(시각 기한) { c_->읽기기한(기한); }

std::pair<직결포인터, 오류> 직결다이얼(std::string_view 주소, const 방키& 키, std::string_view 방,
                                       std::string_view 토큰, 소켓시계::duration 기간) {
  const auto 기한 = 소켓시계::now() + 기간;
  auto [c, 오] = 다이얼(주소, 기간);
  if (오) return {nullptr, 오};
  // One deadline bounds both the request write and the wait for the answer line.
  c->기한(기한);
  if (auto 쓰기오 = c->쓰기(바이트로(악수줄(방, 토큰, 악수증명(키, 방, 토큰))))) {
    c->닫기();
    return {nullptr, 쓰기오};
  }
  auto 읽개 = std::make_unique<버퍼읽개>(c);
  auto [줄, 읽기오] = 첫줄읽기(*읽개);
  if (읽기오) {
    c->닫기();
    return {nullptr, 읽기오};
  }
  // The expected answer is computed locally from the key, room and token.
  if (!응답줄맞나(줄, 악수응답(키, 방, 토큰))) {
    c->닫기();
    return {nullptr, 오류(OK3실패문)};
  }
  // The handshake deadline is lifted so the connection starts without one; each 쓰기 then sets its
  // own.
  c->기한해제();
  // The reader moves with the socket, keeping any frame bytes it has already buffered.
  return {새직결연결(std::move(c), std::move(읽개)), 오류()};
}

}  // namespace kelvra

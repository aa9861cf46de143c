/*
 * Seals and opens v3 envelopes and wraps them in a numbering sender and an ordering receiver. v3봉인
 * builds the nonce from epoch, kind and big-endian number, binds direction and kind as additional
 * data, and appends the GCM output after the nonce; v3개봉 checks length, reads the clear header
 * back and authenticates. 송신기 issues per-kind numbers under its mutex, and 수신기 judges order
 * against what 수락 recorded, so its marks advance only when the caller accepts.
 */
#include "v3/v3session.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>

#include "v3/v3codec.h"

namespace kelvra {

namespace {

// Carries the 인증실패 kind, which 수신기::열기 counts as corruption rather than an error.
오류 개봉실패() { return 오류(std::string(개봉실패문), 오류종류::인증실패); }

// Shape of a plaintext inside an envelope of the given kind.
bool 모양맞음(const 열린봉투& 봉투, int 기대종류) {
  // Requires three plaintext bytes, the generation byte first, byte 1 equal to the envelope kind,
  // a kind between v3화면종류 and v3모드종류, and a match with 기대종류 unless it is -1.
  const auto& p = 봉투.평문;
  return p.size() >= 3 && p[0] == v3세대 && p[1] == 봉투.종류 && 봉투.종류 >= v3화면종류 &&
         봉투.종류 <= v3모드종류 && (기대종류 == -1 || 봉투.종류 == 기대종류);
}

}  // namespace

std::pair<GCM, 오류> v3gcm(바이트뷰 키) { return gcm(키); }

// Sequence 0x01020304 fills bytes 8 to 11 with 01 02 03 04.
std::array<uint8_t, 12> v3논스(const 에포크& 에포크값, uint8_t 종류, uint32_t 순번) {
  std::array<uint8_t, 12> 논스{};
  std::copy(에포크값.begin(), 에포크값.end(), 논스.begin());
  논스[7] = 종류;
  논스[8] = static_cast<uint8_t>(순번 >> 24);
  논스[9] = static_cast<uint8_t>(순번 >> 16);
  논스[10] = static_cast<uint8_t>(순번 >> 8);
  논스[11] = static_cast<uint8_t>(순번);
  return 논스;
}

// Binding direction and kind means opening with the other side's direction byte fails
// authentication.
std::array<uint8_t, 6> v3연관(uint8_t 방향, uint8_t 종류) {
  return {static_cast<uint8_t>(v3표지[0]),
          static_cast<uint8_t>(v3표지[1]),
          static_cast<uint8_t>(v3표지[2]),
          static_cast<uint8_t>(v3표지[3]),
          방향,
          종류};
}

std::pair<바이트열, 오류> v3봉인(바이트뷰 키, uint8_t 종류, uint32_t 순번, uint8_t 방향,
                                 바이트뷰 평문, const 에포크& 에포크값) {
  auto [암호, 오] = v3gcm(키);
  if (오) return {{}, 오};
  const auto 논스 = v3논스(에포크값, 종류, 순번);
  const auto 연관 = v3연관(방향, 종류);
  바이트열 봉투(논스.begin(), 논스.end());
  const 바이트열 봉함 = 암호.봉하기(논스, 평문, 연관);
  봉투.insert(봉투.end(), 봉함.begin(), 봉함.end());
  return {std::move(봉투), {}};
}

v3개봉결과 v3개봉(바이트뷰 키, 바이트뷰 봉투, uint8_t 방향) {
  v3개봉결과 결과;
  // Checked before any work, so oversized input costs nothing.
  if (봉투.size() < v3최소봉투 || 봉투.size() > v3최대봉투) {
    결과.오 = 바이트모자람오류();
    return 결과;
  }
  auto [암호, 오] = v3gcm(키);
  if (오) {
    결과.오 = 오;
    return 결과;
  }
  열린봉투& 열린 = 결과.봉투;
  std::copy_n(봉투.begin(), 에포크길이, 열린.에포크값.begin());
  열린.종류 = 봉투[7];
  열린.순번 = (uint32_t{봉투[8]} << 24) | (uint32_t{봉투[9]} << 16) | (uint32_t{봉투[10]} << 8) |
              uint32_t{봉투[11]};
  const auto 연관 = v3연관(방향, 열린.종류);
  // The first twelve bytes serve as nonce; the rest is ciphertext with its tag.
  auto [평문, 열기오] = 암호.열기(봉투.first(v3봉투머리), 봉투.subspan(v3봉투머리), 연관);
  if (열기오) {
    결과.오 = 개봉실패();
    return 결과;
  }
  열린.평문 = std::move(평문);
  return 결과;
}

std::string_view 프레임판정(bool 통과) { return 통과 ? 판정티 : 판정타; }

송신기::송신기(바이트뷰 키, uint8_t 방향) : 키_(키.begin(), 키.end()), 방향_(방향) {
  // Any failure to fill the epoch with random bytes aborts the process.
  if (난수채우기(에포크_)) {
    std::fprintf(stderr, "보안 난수를 얻지 못했습니다\n");
    std::abort();
  }
}

std::unique_ptr<송신기> 새송신기(바이트뷰 키, uint8_t 방향) {
  return std::make_unique<송신기>(키, 방향);
}

송신기::봉인결과 송신기::봉인(uint8_t 종류, 바이트뷰 평문) {
  std::lock_guard 잠금(mu);
  // operator[] inserts zero for a new kind, so its first number is 1.
  uint32_t& 마지막 = 순번_[종류];
  // At 순번한계 nothing is consumed and other kinds keep working.
  if (마지막 >= 순번한계) return {{}, 0, 오류문자(std::string(순번소진문))};
  // A sealing error still uses up the number.
  const uint32_t 순번 = ++마지막;
  auto [봉투, 오] = v3봉인(키_, 종류, 순번, 방향_, 평문, 에포크_);
  return {std::move(봉투), 순번, 오};
}

// Peeks without inserting, so an unused kind reports 1.
uint32_t 송신기::다음순번(uint8_t 종류) const {
  std::lock_guard 잠금(mu);
  const auto 찾음 = 순번_.find(종류);
  return (찾음 == 순번_.end() ? 0 : 찾음->second) + 1;
}

// Overwrites the last used number; the next 봉인 uses 순번 + 1.
void 송신기::순번맞추기(uint8_t 종류, uint32_t 순번) {
  std::lock_guard 잠금(mu);
  순번_[종류] = 순번;
}

수신기::수신기(바이트뷰 키, uint8_t 방향) : 키_(키.begin(), 키.end()), 방향_(방향) {}

std::unique_ptr<수신기> 새수신기(바이트뷰 키, uint8_t 방향) {
  return std::make_unique<수신기>(키, 방향);
}

수신기::열기결과 수신기::열기(바이트뷰 봉투, int 기대종류, 열린봉투& 출력) {
  // Decryption runs outside the lock; only the bookkeeping below needs it.
  v3개봉결과 열림 = v3개봉(키_, 봉투, 방향_);
  출력 = std::move(열림.봉투);
  std::lock_guard 잠금(mu);
  if (열림.오) {
    if (열림.오.종류() == 오류종류::인증실패) {
      ++손상수_;
    } else {
      ++오류수_;
    }
    return {판정타, 열림.오};
  }
  const auto 찾음 = 마지막_.find(출력.종류);
  const uint32_t 마지막 = 찾음 == 마지막_.end() ? 0 : 찾음->second;
  // Before the first 수락 any epoch passes; after it every envelope must carry the learned epoch and
  // a number above its kind's mark.
  const bool 순서맞음 = 출력.순번 > 마지막 && (!에포크있음_ || 출력.에포크값 == 에포크_);
  if (모양맞음(출력, 기대종류) && 순서맞음) return {프레임판정(true), {}};
  ++오류수_;
  return {프레임판정(false), v3형식오류()};
}

// std::max keeps the mark from moving back if accepts arrive out of order.
void 수신기::수락(const 열린봉투& 봉투) {
  std::lock_guard 잠금(mu);
  if (!에포크있음_) {
    에포크_ = 봉투.에포크값;
    에포크있음_ = true;
  }
  uint32_t& 마지막 = 마지막_[봉투.종류];
  마지막 = std::max(마지막, 봉투.순번);
}

void 수신기::에포크고정() {
  std::lock_guard 잠금(mu);
  잠금_ = true;
}

bool 수신기::잠겼나() const {
  std::lock_guard 잠금(mu);
  return 잠금_;
}

std::optional<에포크> 수신기::배운에포크() const {
  std::lock_guard 잠금(mu);
  if (!에포크있음_) return std::nullopt;
  return 에포크_;
}

int64_t 수신기::손상() const {
  std::lock_guard 잠금(mu);
  return 손상수_;
}

int64_t 수신기::오류수() const {
  std::lock_guard 잠금(mu);
  return 오류수_;
}

}  // namespace kelvra

// Envelopes: opening arbitrary bytes through a receiver never accepts
// anything, and the input sealed as a plaintext opens to itself.
#include <cstddef>
#include <cstdint>

#include "relay/protocol.h"
#include "v3/v3session.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* 데이터, size_t 크기) {
  using namespace kelvra;
  static const 방키 키값 = 키("ABCDE23456");
  const 바이트뷰 입력(데이터, 크기);
  수신기 받음(키값, 뷰어방향);
  열린봉투 열린;
  const auto 결과 = 받음.열기(입력, -1, 열린);
  // Forging a tag by chance is out of reach: only authentic envelopes pass.
  if (결과.판정 == 판정티 || 받음.손상() + 받음.오류수() != 1) __builtin_trap();

  if (크기 > v3최대봉투 - v3최소봉투) return 0;
  const uint8_t 종류 = 크기 > 1 ? 데이터[1] : 9;
  const auto [봉투, 오] = v3봉인(키값, 종류, 7, 뷰어방향, 입력, 에포크{});
  const auto 다시 = v3개봉(키값, 봉투, 뷰어방향);
  if (오 || 다시.오 || 다시.봉투.평문.size() != 크기 || 다시.봉투.종류 != 종류 ||
      !std::equal(다시.봉투.평문.begin(), 다시.봉투.평문.end(), 데이터)) {
    __builtin_trap();
  }
  받음.수락(다시.봉투);
  return 0;
}

/*
 * Tests the envelope layer and the sender and receiver built on it with one room key. Cases cover
 * the clear header and additional data bytes, authentication failure for any flipped bit or wrong
 * direction, length bounds checked before decryption, per-kind ordering and epoch binding in the
 * receiver, shape refusals, the separate corruption and error counters, and per-kind exhaustion
 * and concurrent numbering in the sender.
 */
#include "v3/v3session.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <thread>

#include "v3/v3codec.h"

namespace kelvra {
namespace {

const 방키 키값 = 키("ABCDE23456");

// The smallest valid plaintext of a kind: prefix, one TV field, separator.
바이트열 평문(uint8_t 종류) { return {v3세대, 종류, 0x79, 구분자U}; }

TEST(V3Envelope, LayoutAndRoundTrip) {
  const 에포크 e{1, 2, 3, 4, 5, 6, 7};
  // A four-byte plaintext makes 12 + 4 + 16 = 32 bytes, and the clear header is the epoch, kind 9
  // and the number's four bytes.
  const auto [봉투, 오] = v3봉인(키값, 9, 0x01020304, 호스트방향, 평문(9), e);
  ASSERT_FALSE(오);
  ASSERT_EQ(봉투.size(), 12u + 4 + 16);
  EXPECT_EQ(십육진(바이트뷰(봉투).first(12)), "010203040506070901020304");
  const auto 열림 = v3개봉(키값, 봉투, 호스트방향);
  ASSERT_FALSE(열림.오) << 열림.오.문();
  EXPECT_EQ(열림.봉투.에포크값, e);
  EXPECT_EQ(열림.봉투.종류, 9);
  EXPECT_EQ(열림.봉투.순번, 0x01020304u);
  EXPECT_EQ(열림.봉투.평문, 평문(9));
  // The additional data is the four marker bytes, the viewer direction byte and kind 8.
  EXPECT_EQ(십육진(v3연관(뷰어방향, 8)),
            "7872763356"
            "08");
}

TEST(V3Envelope, AnyFlippedBitOrWrongDirectionFailsAuthentication) {
  const 에포크 e{9, 9, 9, 9, 9, 9, 9};
  const auto [봉투, 오] = v3봉인(키값, 7, 5, 호스트방향, 평문(7), e);
  ASSERT_FALSE(오);
  // All 256 bits are flipped in turn; header bits change nonce or additional data, so they fail
  // too.
  for (size_t i = 0; i < 봉투.size(); ++i) {
    for (int 비트 = 0; 비트 < 8; ++비트) {
      바이트열 변형 = 봉투;
      변형[i] ^= static_cast<uint8_t>(1 << 비트);
      const auto 열림 = v3개봉(키값, 변형, 호스트방향);
      ASSERT_EQ(열림.오.문(), "AES-GCM 개봉 실패") << i << ":" << 비트;
      EXPECT_EQ(열림.오.종류(), 오류종류::인증실패);
    }
  }
  const auto 반대 = v3개봉(키값, 봉투, 뷰어방향);
  EXPECT_EQ(반대.오.문(), "AES-GCM 개봉 실패");
  // The header is still handed back.
  EXPECT_EQ(반대.봉투.에포크값, e);
  EXPECT_EQ(반대.봉투.종류, 7);
  EXPECT_EQ(반대.봉투.순번, 5u);
}

TEST(V3Envelope, LengthCheckedBeforeAnything) {
  // Zero and 27 bytes are under the 28-byte minimum and one past 8 MiB is over; no header is read,
  // so kind and number stay 0.
  for (const size_t 길이 : {size_t{0}, size_t{27}, v3최대봉투 + 1}) {
    const 바이트열 봉투(길이, 0x11);
    const auto 열림 = v3개봉(키값, 봉투, 호스트방향);
    EXPECT_EQ(열림.오.문(), "바이트가 모자랍니다") << 길이;
    EXPECT_EQ(열림.봉투.순번, 0u);
    EXPECT_EQ(열림.봉투.종류, 0);
  }
  // The largest allowed length passes the length check and fails authentication.
  EXPECT_EQ(v3개봉(키값, 바이트열(v3최대봉투, 0x11), 호스트방향).오.문(), "AES-GCM 개봉 실패");
  // 31 bytes is not an AES key length.
  EXPECT_TRUE(v3gcm(바이트열(31, 0)).second);
}

TEST(V3Envelope, EmptyPlaintextRefusedByShapeOnly) {
  송신기 보냄(키값, 뷰어방향);
  수신기 받음(키값, 뷰어방향);
  // The empty plaintext seals to 28 bytes and authenticates; only the shape check refuses it,
  // counting an error but no corruption.
  const auto 결과 = 보냄.봉인(9, {});
  ASSERT_FALSE(결과.오);
  EXPECT_EQ(결과.봉투.size(), 28u);
  열린봉투 열린;
  const auto [판정, 오] = 받음.열기(결과.봉투, -1, 열린);
  EXPECT_EQ(판정, "타");
  EXPECT_EQ(오.문(), "v3 형식 오류");
  EXPECT_EQ(받음.손상(), 0);
  EXPECT_EQ(받음.오류수(), 1);
}

TEST(V3Receiver, OrderPerKindAndEpoch) {
  송신기 보냄(키값, 호스트방향);
  수신기 받음(키값, 호스트방향);
  // Setting the last number to 순번 - 1 makes the next seal use exactly 순번.
  const auto 봉인하기 = [](송신기& s, uint8_t 종류, uint32_t 순번) {
    s.순번맞추기(종류, 순번 - 1);
    return s.봉인(종류, 평문(종류)).봉투;
  };
  const auto 받기 = [&](const 바이트열& 봉투, bool 수락하기 = true) {
    열린봉투 열린;
    const auto 결과 = 받음.열기(봉투, -1, 열린);
    if (결과.판정 == 판정티 && 수락하기) 받음.수락(열린);
    return std::string(결과.판정);
  };
  // 5 passes, 4 is under the mark, 100 jumps ahead, and kind 9 has its own mark.
  EXPECT_EQ(받기(봉인하기(보냄, 7, 5)), "티");
  EXPECT_EQ(받기(봉인하기(보냄, 7, 4)), "타");
  EXPECT_EQ(받기(봉인하기(보냄, 7, 100)), "티");
  EXPECT_EQ(받기(봉인하기(보냄, 9, 1)), "티");  // kinds are independent

  // A dropped "티" is not accepted, so the same envelope passes again.
  const 바이트열 광고 = 봉인하기(보냄, 10, 1);
  EXPECT_EQ(받기(광고, false), "티");
  EXPECT_EQ(받기(광고), "티");
  EXPECT_EQ(받기(광고), "타");

  // The receiver has learned the first sender's epoch, so the second sender's envelope is refused,
  // while a fresh receiver accepts it.
  송신기 다른(키값, 호스트방향);
  ASSERT_NE(다른.에포크값(), 보냄.에포크값());
  EXPECT_EQ(받기(봉인하기(다른, 11, 50)), "타");
  수신기 새것(키값, 호스트방향);
  열린봉투 열린;
  EXPECT_EQ(새것.열기(봉인하기(다른, 11, 50), -1, 열린).판정, "티");
  // The three refusals are number 4, the replayed advertisement and the foreign epoch.
  EXPECT_EQ(받음.오류수(), 3);
  EXPECT_EQ(받음.손상(), 0);

  EXPECT_FALSE(받음.잠겼나());
  받음.에포크고정();
  EXPECT_TRUE(받음.잠겼나());
}

TEST(V3Receiver, ShapeAndExpectedKind) {
  const 에포크 e{};
  const auto 봉투로 = [&](uint8_t 종류, const 바이트열& p) {
    return v3봉인(키값, 종류, 1, 뷰어방향, p, e).first;
  };
  const struct {
    const char* 이름;
    바이트열 봉투;
    int 기대;
    bool 통과;
  } 표[] = {
      {"kind 12", 봉투로(12, 평문(12)), -1, false},
      {"kind 6", 봉투로(6, 평문(6)), -1, false},
      {"kind 9 carrying byte 1 = 8", 봉투로(9, 평문(8)), -1, false},
      {"byte 0 not 0x33", 봉투로(9, {0x34, 9, 0x79}), -1, false},
      {"two bytes", 봉투로(9, {0x33, 9}), -1, false},
      {"kind 7 where 9 expected", 봉투로(7, 평문(7)), 9, false},
      {"kind 9 where 9 expected", 봉투로(9, 평문(9)), 9, true},
      {"three bytes, any kind", 봉투로(8, {0x33, 8, 0x79}), -1, true},
  };
  // A fresh receiver per row keeps order out of play, so only shape and expected kind decide.
  for (const auto& 줄 : 표) {
    수신기 받음(키값, 뷰어방향);
    열린봉투 열린;
    const auto [판정, 오] = 받음.열기(줄.봉투, 줄.기대, 열린);
    EXPECT_EQ(판정, 줄.통과 ? "티" : "타") << 줄.이름;
    EXPECT_EQ(오.문(), 줄.통과 ? "" : "v3 형식 오류") << 줄.이름;
  }
}

// The tampered tag counts as corruption yet 출력 still holds number 1; the 10-byte input counts as
// an error.
TEST(V3Receiver, CountsCorruptionApartFromErrors) {
  송신기 보냄(키값, 호스트방향);
  수신기 받음(키값, 호스트방향);
  바이트열 봉투 = 보냄.봉인(8, 평문(8)).봉투;
  봉투.back() ^= 1;
  열린봉투 열린;
  EXPECT_EQ(받음.열기(봉투, -1, 열린).오.문(), "AES-GCM 개봉 실패");
  EXPECT_EQ(열린.순번, 1u);
  EXPECT_EQ(받음.열기(바이트열(10), -1, 열린).오.문(), "바이트가 모자랍니다");
  EXPECT_EQ(받음.손상(), 1);
  EXPECT_EQ(받음.오류수(), 1);
}

TEST(V3Sender, NextNumberPeeksAndExhaustionIsPerKind) {
  송신기 보냄(키값, 호스트방향);
  EXPECT_EQ(보냄.다음순번(7), 1u);
  EXPECT_EQ(보냄.다음순번(7), 1u);
  EXPECT_EQ(보냄.봉인(7, 평문(7)).순번, 1u);
  EXPECT_EQ(보냄.다음순번(7), 2u);
  EXPECT_EQ(보냄.다음순번(9), 1u);

  // From 순번한계 - 1 one seal uses 순번한계 itself, 4,294,967,280, and the next is refused.
  보냄.순번맞추기(7, 순번한계 - 1);
  const auto 마지막 = 보냄.봉인(7, 평문(7));
  EXPECT_FALSE(마지막.오);
  EXPECT_EQ(마지막.순번, 4'294'967'280u);
  const auto 소진 = 보냄.봉인(7, 평문(7));
  EXPECT_EQ(소진.오, 오류문자("순번 소진: 안녕을 다시 해 에포크를 바꿔야 합니다"));
  EXPECT_TRUE(소진.봉투.empty());
  EXPECT_EQ(보냄.다음순번(7), 4'294'967'281u);  // nothing was consumed
  EXPECT_FALSE(보냄.봉인(9, 평문(9)).오);
}

// Four threads sealing 100 each must take 1 to 400 exactly once, checked on the sorted merge.
TEST(V3Sender, ConcurrentSealsTakeEveryNumberOnce) {
  송신기 보냄(키값, 호스트방향);
  std::vector<std::vector<uint32_t>> 받은(4);
  std::vector<std::thread> 일꾼;
  for (size_t t = 0; t < 받은.size(); ++t) {
    일꾼.emplace_back([&, t] {
      for (int i = 0; i < 100; ++i) 받은[t].push_back(보냄.봉인(7, 평문(7)).순번);
    });
  }
  for (auto& w : 일꾼) w.join();
  std::vector<uint32_t> 모두;
  for (const auto& v : 받은) 모두.insert(모두.end(), v.begin(), v.end());
  std::sort(모두.begin(), 모두.end());
  for (size_t i = 0; i < 모두.size(); ++i) EXPECT_EQ(모두[i], i + 1);
}

}  // namespace
}  // namespace kelvra

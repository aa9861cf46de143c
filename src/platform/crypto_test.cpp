// Known answers for the cryptographic primitives; both system builds must pass
// the same table.
#include <gtest/gtest.h>

#include <string>

#include "platform/crypto.h"

namespace kelvra {
namespace {

// Turns each pair of hex digits into one byte, from left to right. An odd final digit is dropped,
// so "abc" gives one byte. Empty input gives an empty vector, and a pair that is not hex makes
// std::stoi throw.
바이트열 헥스풀기(std::string_view 헥스) {
  바이트열 결과;
  for (size_t i = 0; i + 1 < 헥스.size(); i += 2)
    결과.push_back(static_cast<uint8_t>(std::stoi(std::string(헥스.substr(i, 2)), nullptr, 16)));
  return 결과;
}

TEST(Crypto, DigestsKnownAnswers) {
  // FIPS 180-2 and RFC 4231 (test cases 1 and 2).
  EXPECT_EQ(십육진(sha256요약(바이트로(""))),
            "e3b0c44298fc1c149afbf4c8996fb92427ae41e4649b934ca495991b7852b855");
  EXPECT_EQ(십육진(sha256요약(바이트로("abc"))),
            "ba7816bf8f01cfea414140de5dae2223b00361a396177a9cb410ff61f20015ad");
  // Hashing "a", "" and "bc" as separate pieces must match the digest of "abc". This shows the
  // pieces are hashed as one stream and that an empty piece adds nothing.
  EXPECT_EQ(십육진(sha256요약({바이트로("a"), 바이트로(""), 바이트로("bc")})),
            "ba7816bf8f01cfea414140de5dae2223b00361a396177a9cb410ff61f20015ad");
  EXPECT_EQ(십육진(hmac256요약(바이트열(20, 0x0b), 바이트로("Hi There"))),
            "b0344c61d8db38535ca8afceaf0bf12b881dc200c9833da726e9376c2e32cff7");
  EXPECT_EQ(십육진(hmac256요약(바이트로("Jefe"), 바이트로("what do ya want for nothing?"))),
            "5bdcc146bf60754e6a042426089575c75a003f089d2739839dec58b964ec3843");
  // An empty key and an empty message must still give a real digest, not the zeroed result that
  // 요약하기 returns when it cannot create a hash.
  EXPECT_EQ(십육진(hmac256요약({}, {})),
            "b613679a0814d9ec772f95d778c35fc5ff1697c493715653c6c712144292c5ad");
}

TEST(Crypto, HkdfKnownAnswers) {
  // RFC 5869 test cases 1 and 3 (no salt, no info).
  바이트열 출력(42);
  // The 42-byte output buffer sets how many bytes hkdf256 derives. The same buffer is reused for
  // the next case, so that case also yields 42 bytes.
  hkdf256(바이트열(22, 0x0b), 헥스풀기("000102030405060708090a0b0c"),
          헥스풀기("f0f1f2f3f4f5f6f7f8f9"), 출력);
  EXPECT_EQ(십육진(출력),
            "3cb25f25faacd57a90434f64d0362f2a2d2d0a90cf1a5a4c5db02d56ecc4c5bf34007208d5b887185865");
  // Empty salt and info are passed as {}, so empty views must be accepted.
  hkdf256(바이트열(22, 0x0b), {}, {}, 출력);
  EXPECT_EQ(십육진(출력),
            "8da4e775a563c18f715f802a063c5a31b8a11f5c5ee1879ec3454e5f3c738d2d9d201395faa4b61a96c8");
}

TEST(Crypto, AesGcmKnownAnswersAndTampering) {
  // The published AES-GCM test vectors 13 (empty) and 16 (with additional data).
  struct 경우 {
    const char *키, *논스, *평문, *연관, *암호문태그;
  };
  for (const 경우& c : {
           경우{"0000000000000000000000000000000000000000000000000000000000000000",
                "000000000000000000000000", "", "", "530f8afbc74536b9a963b4f1c4cb738b"},
           경우{"feffe9928665731c6d6a8f9467308308feffe9928665731c6d6a8f9467308308",
                "cafebabefacedbaddecaf888",
                "d9313225f88406e5a55909c5aff5269a86a7a9531534f7da2e4c303d8a318a72"
                "1c3c0c95956809532fcf0e2449a6b525b16aedf5aa0de657ba637b39",
                "feedfacedeadbeeffeedfacedeadbeefabaddad2",
                "522dc1f099567d07f47f37a32a84427d643a8cdcbfe5c0c97598a2bd2555d1aa"
                "8cb08e48590dbb3da7b08b1056828838c5f61e6393ba7a0abcc9f662"
                "76fc6ece0f4e1768cddf8853bb2d551b"},
       }) {
    // Labels any failure with the plaintext hex so the two cases can be told apart; the empty case
    // gets an empty label.
    SCOPED_TRACE(c.평문);
    const 바이트열 키 = 헥스풀기(c.키), 논스 = 헥스풀기(c.논스), 평문 = 헥스풀기(c.평문),
                   연관 = 헥스풀기(c.연관);
    // The sealed form is the ciphertext with a 16-byte tag appended, so the expected hex is
    // ciphertext then tag.
    바이트열 봉한것(평문.size() + 16);
    ASSERT_TRUE(aesgcm봉하기(키, 논스, 평문, 연관, 봉한것));
    EXPECT_EQ(십육진(봉한것), c.암호문태그);
    바이트열 연것(평문.size());
    ASSERT_TRUE(aesgcm열기(키, 논스, 봉한것, 연관, 연것));
    EXPECT_EQ(연것, 평문);
    // Flips the low bit of the first and of the last sealed byte. With an empty plaintext, index 0
    // already falls in the tag. Opening must fail in both cases.
    for (size_t i : {size_t{0}, 봉한것.size() - 1}) {
      바이트열 변조 = 봉한것;
      변조[i] ^= 1;
      EXPECT_FALSE(aesgcm열기(키, 논스, 변조, 연관, 연것)) << i;
    }
    바이트열 다른연관 = 연관;
    다른연관.push_back(0);
    // One extra zero byte of associated data must make opening fail, even though the key, nonce
    // and sealed bytes are unchanged.
    EXPECT_FALSE(aesgcm열기(키, 논스, 봉한것, 다른연관, 연것));
  }
}

TEST(Crypto, RandomAndComparison) {
  바이트열 가(32), 나(32);
  ASSERT_TRUE(보안난수(가));
  ASSERT_TRUE(보안난수(나));
  // Two 32-byte random draws that come out equal would point to an unfilled or repeated buffer.
  EXPECT_NE(가, 나);
  EXPECT_TRUE(상수시간같음(가, 가));
  EXPECT_FALSE(상수시간같음(가, 나));
  // Views of different lengths compare unequal, even when one is a prefix of the other.
  EXPECT_FALSE(상수시간같음(가, 바이트뷰(가).first(31)));
  EXPECT_TRUE(상수시간같음({}, {}));
}

}  // namespace
}  // namespace kelvra

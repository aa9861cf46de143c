/*
 * Table tests cover code normalization, validity and display. The derived room id, proof and key
 * are checked for every form of a code and against fixed values. Seal round trips are tested along
 * with the ways opening can fail, as is the base64 coder.
 */
#include "relay/protocol.h"

#include <gtest/gtest.h>

#include <set>

#include "relay/base64.h"

namespace kelvra {
namespace {

TEST(Code, NormaliseTable) {
  struct 경우 {
    std::string 입력, 기대;
  };
  const 경우 경우들[] = {
      {" ab cd\tef\r\ngh-ij ", "ABCDEFGHIJ"},
      {"abcde-fghij", "ABCDEFGHIJ"},
      {"a1!é", "A1!É"},  // other characters are kept, upper-cased per code point
      {"ıſ", "IS"},      // simple Unicode mapping, not ASCII-only
      {"\xff"
       "a",
       "\xef\xbf\xbd"
       "A"},  // an invalid byte becomes U+FFFD
      {"", ""},
  };
  // The code is streamed after a failed check, so the row is named.
  for (const auto& c : 경우들) EXPECT_EQ(정규화(c.입력), c.기대) << c.입력;
}

TEST(Code, ValidityTable) {
  struct 경우 {
    std::string 코드;
    bool 유효;
  };
  const 경우 경우들[] = {
      {"abcde-fghij", true},  {"ABCDEFGHIJ", true}, {"ABCDE FGH27", true}, {"ABCDEFGHI1", false},
      {"ABCDEFGHIJK", false}, {"ABCDE", false},     {"ABCDEFGHIé", false}, {"", false},
      {"ıBCDEFGHIJ", true},
  };
  for (const auto& c : 경우들) EXPECT_EQ(코드유효(c.코드), c.유효) << c.코드;
}

TEST(Code, DisplayForm) {
  EXPECT_EQ(표기("abcdefghij"), "ABCDE-FGHIJ");
  // Five bytes after normalization, so no dash is inserted.
  EXPECT_EQ(표기("abc-de"), "ABCDE");
  EXPECT_EQ(표기("ABCDEFGHIé"), "ABCDEFGHIÉ") << "ten code points but eleven bytes";
}

TEST(Code, GeneratedCodesAreValidAndVary) {
  std::set<std::string> 코드들;
  for (int i = 0; i < 50; ++i) {
    const std::string c = 코드생성();
    EXPECT_TRUE(코드유효(c)) << c;
    EXPECT_EQ(c, 정규화(c));
    코드들.insert(c);
  }
  // Allows up to four repeats among 50 random codes.
  EXPECT_GT(코드들.size(), 45u);
}

TEST(Derivation, SameForEveryFormOfACode) {
  EXPECT_EQ(방("ABCDE-FGHIJ"), 방("abcdefghij"));
  EXPECT_EQ(증명("ABCDE-FGHIJ"), 증명("abcdefghij"));
  EXPECT_EQ(키("ABCDE-FGHIJ"), 키("abcdefghij"));
  // Codes differing in one letter must give different keys.
  EXPECT_NE(키("ABCDEFGHIJ"), 키("ABCDEFGHIK"));
}

TEST(Derivation, RoomProofAndBareHashDiffer) {
  const std::string r = 방("ABCDEFGHIJ"), p = 증명("ABCDEFGHIJ");
  EXPECT_EQ(r, sha256hex("room:ABCDEFGHIJ"));
  EXPECT_EQ(p, sha256hex("proof:ABCDEFGHIJ"));
  EXPECT_NE(r, p);
  // The room and proof hashes differ from the bare hash, so neither can be computed from the plain
  // code hash.
  EXPECT_NE(r, sha256hex("ABCDEFGHIJ"));
  EXPECT_NE(p, sha256hex("ABCDEFGHIJ"));
  EXPECT_EQ(r.size(), 64u);
  EXPECT_EQ(r.find_first_not_of("0123456789abcdef"), std::string::npos);
}

TEST(Derivation, KnownVectors) {
  // The well-known SHA-256 value for "abc".
  EXPECT_EQ(sha256hex("abc"), "ba7816bf8f01cfea414140de5dae2223b00361a396177a9cb410ff61f20015ad");
  // HKDF-SHA256(ikm = SHA-256("ABCDEFGHIJ"), salt, info), computed independently.
  EXPECT_EQ(십육진(키("abcde-fghij")),
            "63196ddfd8ccd4e1f55dd8c42e143b086f23127862d29c5332e592eb30b14eb3");
}

TEST(Seal, RoundTripAndFreshNonces) {
  const 방키 k = 키("ABCDEFGHIJ");
  for (const std::string& 평문 : std::vector<std::string>{"", "a", std::string(100000, 'x')}) {
    auto [봉, 오] = 봉인(바이트로(평문), k);
    ASSERT_FALSE(오);
    // 28 bytes are the 12-byte nonce and the 16-byte tag.
    EXPECT_EQ(봉.size(), 평문.size() + 28);
    auto [열린, 오2] = 개봉(봉, k);
    ASSERT_FALSE(오2) << 오2.문();
    EXPECT_EQ(문자열로(열린), 평문);
  }
  // Two seals of the same text differ because each draws a fresh nonce.
  EXPECT_NE(봉인(바이트로("같은 글"), k).first, 봉인(바이트로("같은 글"), k).first);
}

TEST(Seal, OpenFailures) {
  const 방키 k = 키("ABCDEFGHIJ");
  auto [봉, 오] = 봉인(바이트로("비밀"), k);
  ASSERT_FALSE(오);

  // 27 bytes is one below the minimum, so the length error comes back instead of the
  // authentication kind.
  const 오류 짧음 = 개봉(바이트열(27), k).second;
  EXPECT_EQ(짧음.문(), "봉인본이 너무 짧습니다");
  EXPECT_NE(짧음.종류(), 오류종류::인증실패);

  EXPECT_EQ(개봉(봉, 키("ABCDEFGHIK")).second.종류(), 오류종류::인증실패);
  // Flips one bit each in the nonce (byte 0), the first ciphertext byte (12) and the tag (last);
  // every flip must fail authentication.
  for (size_t i : {size_t{0}, size_t{12}, 봉.size() - 1}) {
    바이트열 변조 = 봉;
    변조[i] ^= 1;
    EXPECT_EQ(개봉(변조, k).second.종류(), 오류종류::인증실패) << "flipped byte " << i;
  }
}

TEST(Seal, GcmRejectsBadKeyLength) {
  // Only 16, 24 and 32 bytes are accepted, so 31 fails and 32 succeeds.
  EXPECT_TRUE(gcm(바이트열(31)).second);
  EXPECT_FALSE(gcm(바이트열(32)).second);
}

TEST(Base64, Table) {
  EXPECT_EQ(문자열로(b64(바이트로("ABC"))), "QUJD");
  EXPECT_EQ(문자열로(b64(바이트로(""))), "");
  EXPECT_EQ(문자열로(b64(바이트로("AB"))), "QUI=");
  EXPECT_EQ(문자열로(b64(바이트로("A"))), "QQ==");
  struct 경우 {
    std::string 입력;
    bool 됨;
    std::string 기대;
  };
  const 경우 경우들[] = {
      {" QUJD\n", true, "ABC"}, {"QUI=", true, "AB"},
      {"QQ==", true, "A"},      {"QUJ", false, ""},
      {"", false, ""},          {"  \n", false, ""},
      {"QU=D", false, ""},      {"Q===", false, ""},
      {"QU*D", false, ""},      {"/+/+", true, "\xff\xef\xfe"},
  };
  for (const auto& c : 경우들) {
    auto [바이트, 됨] = b64풀기(바이트로(c.입력));
    EXPECT_EQ(됨, c.됨) << c.입력;
    EXPECT_EQ(문자열로(바이트), c.기대) << c.입력;
  }
}

}  // namespace
}  // namespace kelvra

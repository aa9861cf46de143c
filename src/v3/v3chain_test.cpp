#include "v3/v3chain.h"

#include <gtest/gtest.h>

#include <cctype>

namespace kelvra {
namespace {

// Expected values were computed with the openssl command line, e.g.
//   printf 'chain3:%s' ROOM | openssl dgst -sha256 -mac HMAC -macopt hexkey:KEY
const std::string 방 = "0123456789abcdef0123";
const std::string 토큰 = "00112233445566778899aabbccddeeff";

방키 시험키() {
  방키 k{};
  for (size_t i = 0; i < k.size(); ++i) k[i] = static_cast<uint8_t>(i);
  return k;
}

TEST(V3Chain, KnownAnswers) {
  const 방키 k = 시험키();
  const 사슬값 기점 = 사슬기점(k, 방);
  EXPECT_EQ(십육진(기점), "2320b51e2cbcb0d3f6809f0b4890774261936570cc114f5272701acec7abc75d");
  // The body of a command without events is the single byte 0x79.
  const uint8_t 빈명령[] = {0x79};
  EXPECT_EQ(십육진(사슬다음(기점, 빈명령)),
            "d885eb052f49450740c9059f602b71f364c690b59134f0c225e10cf079ae0d10");
  // An empty body hashes the 32 chain bytes alone.
  EXPECT_EQ(십육진(사슬다음(기점, {})),
            "19a61b6b1e2b8d74f8787604d59b004ada6a74514a26405843739eac49d62a32");
  EXPECT_EQ(십육진(머리(기점)), "2320b51e2cbcb0d3");
}

TEST(V3Chain, RebaseWritesSignedDecimal) {
  const 방키 k = 시험키();
  const struct {
    int64_t n;
    const char* 기대;
  } 표[] = {
      {0, "ffa9f8241c8247e1af26392216b7fb332cf73c2ae862972d3c71251a09e23258"},
      {12, "fe2fe97fee71ddd69d9f78e07f42b287ece5b5e8527a4a818fcfef5d0b68abe1"},
      {-1, "dd9b99a5da531343451d9cdeca9325b3b4c1b9df5ad09b537044915446faab01"},
  };
  for (const auto& 줄 : 표) EXPECT_EQ(십육진(사슬재기점(k, 방, 줄.n)), 줄.기대) << 줄.n;
}

TEST(V3Chain, HandshakeProofAndAnswer) {
  const 방키 k = 시험키();
  const std::string 증명값 = 악수증명(k, 방, 토큰);
  const std::string 응답값 = 악수응답(k, 방, 토큰);
  EXPECT_EQ(증명값, "ee446235cf058b8a0225bc53014261dc832ccf10c0341756d9e126e4e0f7c34b");
  EXPECT_EQ(응답값, "e1f1efdbb5f255e2a36838a4a76ef27d669463941bb2c7c661b781c1b4988226");
  for (const std::string& s : {증명값, 응답값, 악수증명(k, "", "")}) {
    EXPECT_EQ(s.size(), 64u);
    for (const char c : s) EXPECT_TRUE(std::isdigit(c) || (c >= 'a' && c <= 'f')) << s;
  }
}

}  // namespace
}  // namespace kelvra

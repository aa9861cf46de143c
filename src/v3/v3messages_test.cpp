/*
 * Tests the v3 message codecs: commands, sync variants, advertisements, mode messages, endpoint
 * and identity blocks, and the device identity built from interface text. Each group checks fixed
 * hex encodings where given, round trips through the matching 해석 function, and refusal tables
 * whose expected error text is compared exactly, an empty string meaning success. Malformed field
 * sequences that no encoder would produce are built by hand with 트릿쓰기 through the 메시지 and 안녕
 * helpers.
 */
#include <gtest/gtest.h>

#include "v3/v3codec.h"
#include "v3/v3command.h"
#include "v3/v3common.h"
#include "v3/v3control.h"

namespace kelvra {
namespace {

// Appends b to a copy of a, so a trailing byte can be tacked onto a valid message to test the
// parsers' end-of-input checks.
바이트열 연결(바이트열 a, const 바이트열& b) {
  a.insert(a.end(), b.begin(), b.end());
  return a;
}

// A message of the kind from TV fields, a separator and raw bytes.
바이트열 메시지(uint8_t 종류, std::initializer_list<int64_t> 정수들, const 바이트열& 원시 = {}) {
  트릿쓰기 w(종류);
  for (const int64_t v : 정수들) w.정수(v);
  w.구분();
  w.원시(원시);
  return std::move(w.바이트);
}

// An empty event list encodes to one byte; the full message adds the kind prefix and a default
// eight-byte chain head, and parses back with nΔ 1, the same body and no events.
TEST(V3Command, EmptyCommandIsByteExact) {
  const 바이트열 본체 = 명령본체({});
  EXPECT_EQ(본체, 바이트열{0x79});
  const 바이트열 m = 명령인코드(1, 본체, 사슬머리{});
  EXPECT_EQ(십육진(m),
            "33087a79f3"
            "0000000000000000");
  const auto c = 명령해석(m);
  ASSERT_FALSE(c.오) << c.오.문();
  EXPECT_EQ(c.nΔ, 1);
  EXPECT_EQ(c.본체, 본체);
  EXPECT_TRUE(c.이벤트들.empty());
}

// Each body is encoded with nΔ -3 and a non-default head, then parsed; body bytes, events, nΔ and
// head must all come back equal.
TEST(V3Command, ViewerCommandsRoundTrip) {
  const std::vector<std::vector<이벤트v3>> 명령들 = {
      {{1, 16, 40, -30, 0, 0}, {2, 8, 0, 0, 0, 0}},
      {{3, 40, 0, 0, 0, 0}},
      {{7, 0, 8, 27, 0, 0}, {8, 30, 8, 27, 0, 0}},
      {{6, 0, 0, 0, 0, -3}},
      {{1, 0, 3280, 3280, 0, 0}, {1, 0, -100, 50, 0, 0}},
      {{9, 5, 77, 0, 0, 0}, {9, 6, -1, 0, 0, 0}},
  };
  // The first body written out: count 2; 1, 16, 40, -30; 2, 8, 0, 0.
  EXPECT_EQ(십육진(명령본체(명령들[0])), "7b7a89a15b7b817979");
  // A kind 9 event carries one field, a kind 6 event four.
  EXPECT_EQ(이벤트인코드({9, 0, 1, 2, 3, 4}).size(), 3u);
  EXPECT_EQ(이벤트인코드({6, 0, 1, 2, 3, 4}).size(), 6u);
  사슬머리 머리{1, 2, 3, 4, 5, 6, 7, 8};
  for (const auto& 이벤트들 : 명령들) {
    const 바이트열 본체 = 명령본체(이벤트들);
    const auto c = 명령해석(명령인코드(-3, 본체, 머리));
    ASSERT_FALSE(c.오) << c.오.문();
    EXPECT_EQ(c.nΔ, -3);
    EXPECT_EQ(c.본체, 본체);
    EXPECT_EQ(c.이벤트들, 이벤트들);
    EXPECT_EQ(c.머리, 머리);
  }
}

// 4096 events is the largest count accepted, so 4096 expects an empty error and 4097 a format
// error; truncated heads are a shortage, not a format error.
TEST(V3Command, Refusals) {
  const 바이트열 머리8(8, 0xAB);
  const 바이트열 좋음 = 명령인코드(1, 명령본체({}), 사슬머리{});
  바이트열 짧은 = 좋음;
  짧은.pop_back();
  const std::vector<이벤트v3> 최대(4096, 이벤트v3{9, 0, 0, 0, 0, 0});
  const std::vector<이벤트v3> 넘침(4097, 이벤트v3{9, 0, 0, 0, 0, 0});
  const struct {
    const char* 이름;
    바이트열 m;
    const char* 오류문;
  } 표[] = {
      {"4096 events", 명령인코드(1, 명령본체(최대), 사슬머리{}), ""},
      {"4097 events", 명령인코드(1, 명령본체(넘침), 사슬머리{}), "v3 형식 오류"},
      {"count -1", 메시지(8, {1, -1}, 머리8), "v3 형식 오류"},
      {"kind 0", 메시지(8, {1, 1, 0, 0, 0, 0}, 머리8), "v3 형식 오류"},
      {"kind 10", 메시지(8, {1, 1, 10, 0, 0}, 머리8), "v3 형식 오류"},
      {"kind 9 given two fields", 메시지(8, {1, 1, 9, 0, 5, 6}, 머리8), "v3 형식 오류"},
      {"one byte after the head", 연결(좋음, {0x00}), "v3 형식 오류"},
      {"seven head bytes", 짧은, "바이트가 모자랍니다"},
      {"no separator", 바이트열{0x33, 0x08, 0x7A, 0x79}, "v3 형식 오류"},
      {"wrong kind byte", 바이트열{0x33, 0x09, 0x7A, 0x79, 0xF3}, "v3 형식 오류"},
      {"count cut short", 바이트열{0x33, 0x08, 0x7A}, "v3 형식 오류"},
      {"DT reserved byte", 바이트열{0x33, 0x08, 0x7A, 0x7A, 0x7A, 0xF4}, "예약 바이트 244~255"},
  };
  for (const auto& 줄 : 표) {
    const auto c = 명령해석(줄.m);
    EXPECT_EQ(c.오.문(), 줄.오류문) << 줄.이름;
    // A refused command must come back with neither events nor body.
    if (c.오) {
      EXPECT_TRUE(c.이벤트들.empty() && c.본체.empty()) << 줄.이름;
    }
  }
}

// Both fixed encodings are compared as hex; the chain-position one must also parse back to an
// equal value with an empty error.
TEST(V3Sync, ByteExactExamples) {
  동기 확인;
  EXPECT_EQ(십육진(동기인코드(확인)), "3309797979f3");
  동기 위치;
  위치.형 = 동기사슬위치;
  위치.머리 = {1, 2, 3, 4, 5, 6, 7, 8};
  EXPECT_EQ(십육진(동기인코드(위치)),
            "33097d79f3"
            "0102030405060708");
  EXPECT_EQ(동기해석(동기인코드(위치)), std::make_pair(위치, 오류{}));

  // An echo flag of 2 means no echo: the separator must then be the last byte.
  const auto [둘, 오] = 동기해석(메시지(9, {0, 0, 2}));
  EXPECT_FALSE(오);
  EXPECT_FALSE(둘.메아리있음);
  // With echo flag 2, sixteen raw bytes after the separator are refused instead of being read as
  // an echo.
  EXPECT_EQ(동기해석(메시지(9, {0, 0, 2}, 바이트열(16, 1))).second.문(), "v3 형식 오류");
}

// One value per variant, including an echoed type 0 and an empty hello, must survive encode and
// parse unchanged; the type is printed on failure.
TEST(V3Sync, EveryVariantRoundTrips) {
  std::vector<동기> 값들(6);
  값들[0].화면순번Δ = 3;
  값들[0].메아리있음 = true;
  값들[0].메아리.fill(0xEE);
  값들[1].형 = 동기안녕;
  값들[1].앱판 = 210;
  값들[1].끝점 = {{{10, 0, 0, 2}, 5000}, {{192, 168, 1, 1}, 0}};
  값들[1].신원 = {
      {{{192, 168, 1, 9}, {1, 2, 3, 4, 5, 6}, "이더넷"}}, "view-pc", "qa-view/1.1.1", "1.1.1"};
  값들[1].챌린지.fill(0x11);
  값들[1].역방향토큰.fill(0x22);
  값들[2].형 = 동기지문;
  값들[2].반영Δ = -7;
  값들[2].지문.fill(0x33);
  값들[2].머리.fill(0x44);
  값들[3].형 = 동기재요청;
  값들[3].이유 = 4;
  값들[3].사슬Δ = 12;
  값들[3].머리.fill(0x55);
  값들[4].형 = 동기사슬위치;
  값들[4].반영Δ = 1'743'392'200;
  값들[5].형 = 동기안녕;  // no endpoints, no interfaces, empty texts
  for (const 동기& 값 : 값들) {
    const auto [읽음, 오] = 동기해석(동기인코드(값));
    ASSERT_FALSE(오) << 값.형 << ": " << 오.문();
    EXPECT_EQ(읽음, 값) << 값.형;
  }
}

TEST(V3Sync, Refusals) {
  const struct {
    const char* 이름;
    바이트열 m;
    const char* 오류문;
  } 표[] = {
      {"type 5", 메시지(9, {5}), "v3 형식 오류"},
      {"type -1", 메시지(9, {-1}), "v3 형식 오류"},
      {"prefix alone", 바이트열{0x33, 0x09}, "v3 형식 오류"},
      {"echo cut short", 메시지(9, {0, 0, 1}, 바이트열(15)), "바이트가 모자랍니다"},
      {"chain position without head", 메시지(9, {4, 0}), "바이트가 모자랍니다"},
      {"trailing byte", 메시지(9, {4, 0}, 바이트열(9)), "v3 형식 오류"},
      {"re-request missing separator", 바이트열{0x33, 0x09, 0x7C, 0x7A, 0x79}, "v3 형식 오류"},
  };
  for (const auto& 줄 : 표) EXPECT_EQ(동기해석(줄.m).second.문(), 줄.오류문) << 줄.이름;
}

TEST(V3Blocks, TwoEndpointsAsDifferences) {
  트릿쓰기 w;
  끝점블록(w, {{{192, 168, 0, 10}, 40000}, {{192, 168, 0, 11}, 40000}});
  트릿쓰기 기대;
  for (const int64_t v : {2, 192, 168, 0, 10, 40000, 0, 0, 0, 1, 0}) 기대.정수(v);
  EXPECT_EQ(w.바이트, 기대.바이트);
}

// A hello whose TV part is given field by field, with enough raw bytes.
바이트열 안녕(std::initializer_list<int64_t> 끝점과신원, const 바이트열& 원시) {
  트릿쓰기 w(v3동기종류);
  // These three leading fields come before the caller's, so each case spells out only its endpoint
  // and identity part.
  for (const int64_t v : {int64_t{1}, int64_t{210}, int64_t{0}}) w.정수(v);
  for (const int64_t v : 끝점과신원) w.정수(v);
  w.구분();
  w.원시(원시);
  return std::move(w.바이트);
}

// Each limit is probed one past its bound, while the largest identity, 16 interfaces with 64-byte
// names and a 255-byte OS, must still parse.
TEST(V3Blocks, LimitsRefused) {
  const 바이트열 토큰들(32, 0);
  동기 여럿;
  여럿.형 = 동기안녕;
  여럿.끝점.resize(17);
  신원 인터페이스17;
  인터페이스17.인터페이스.resize(17);
  신원 긴이름;
  긴이름.인터페이스.push_back({{}, {}, std::string(65, 'n')});
  신원 긴OS;
  긴OS.OS = std::string(256, 'o');
  const auto 신원안녕 = [](const 신원& s) {
    동기 d;
    d.형 = 동기안녕;
    d.신원 = s;
    return 동기인코드(d);
  };
  신원 최대;
  최대.인터페이스.assign(16, {{}, {}, std::string(64, 'n')});
  최대.OS = std::string(255, 'o');
  const struct {
    const char* 이름;
    바이트열 m;
    const char* 오류문;
  } 표[] = {
      {"17 endpoints", 동기인코드(여럿), "v3 형식 오류"},
      {"address byte 256", 안녕({1, 256, 0, 0, 0, 0, 0, 0, 0, 0}, 토큰들), "v3 형식 오류"},
      {"address byte -1", 안녕({2, 0, 0, 0, 0, 1, 0, 0, 0, -1, 0, 0, 0, 0, 0}, 토큰들),
       "v3 형식 오류"},
      {"port 65536", 안녕({1, 0, 0, 0, 0, 65536, 0, 0, 0, 0}, 토큰들), "v3 형식 오류"},
      {"17 interfaces", 신원안녕(인터페이스17), "v3 형식 오류"},
      {"65-byte interface name", 신원안녕(긴이름), "v3 형식 오류"},
      {"256-byte OS", 신원안녕(긴OS), "v3 형식 오류"},
      {"largest identity", 신원안녕(최대), ""},
      {"identity text cut short", 안녕({0, 0, 3, 0, 0}, 바이트열(34)), "바이트가 모자랍니다"},
  };
  for (const auto& 줄 : 표) EXPECT_EQ(동기해석(줄.m).second.문(), 줄.오류문) << 줄.이름;
}

// One byte fewer is a shortage, one byte more a format error, and a sync message given to the
// advertisement parser is refused.
TEST(V3Advertisement, RoundTripAndRefusals) {
  광고 값;
  값.호스트판 = 110;
  값.끝점 = {{{192, 168, 0, 10}, 40000}};
  값.신원 = 기기신원("PC-1", "windows/amd64", "Ethernet=192.168.0.10/00:11:22:aa:bb:cc", "1.1.1");
  값.메아리.fill(1);
  값.토큰.fill(2);
  값.호스트챌린지.fill(3);
  const 바이트열 m = 광고인코드(값);
  EXPECT_EQ(광고해석(m), std::make_pair(값, 오류{}));
  바이트열 짧은 = m;
  짧은.pop_back();
  EXPECT_EQ(광고해석(짧은).second.문(), "바이트가 모자랍니다");
  EXPECT_EQ(광고해석(연결(m, {0})).second.문(), "v3 형식 오류");
  EXPECT_EQ(광고해석(동기인코드(동기{})).second.문(), "v3 형식 오류");
}

// A trailing byte after the separator, or a message missing its final byte, is a format error.
TEST(V3Mode, OnlyMinusOneZeroOrOne) {
  for (const int64_t v : {-1, 0, 1}) EXPECT_EQ(모드해석(모드인코드(v)), std::make_pair(v, 오류{}));
  EXPECT_EQ(모드인코드(-1), (바이트열{0x33, 0x0B, 0x78, 0xF3}));
  EXPECT_EQ(모드해석(모드인코드(2)).second.문(), "v3 형식 오류");
  EXPECT_EQ(모드해석(연결(모드인코드(0), {0x79})).second.문(), "v3 형식 오류");
  EXPECT_EQ(모드해석(바이트열{0x33, 0x0B, 0x79}).second.문(), "v3 형식 오류");
}

// Only Ethernet is kept: the empty entry between ";;" is skipped, fe80::1 is not an IPv4-mapped
// address, and "aa:bb" has two bytes instead of six; the kept hardware address is rendered
// lowercase with colons.
TEST(V3Identity, DeviceIdentityFromInterfaceText) {
  const 신원 s = 기기신원("PC", "windows/amd64",
                          "Ethernet=192.168.0.5/AA-BB-CC-DD-EE-FF;;"
                          "Wi-Fi=fe80::1/00:11:22:33:44:55;"
                          "Odd=10.0.0.1/aa:bb",
                          "1.1.1");
  ASSERT_EQ(s.인터페이스.size(), 1u);
  EXPECT_EQ(신원인터페이스문(s), "Ethernet=192.168.0.5/aa:bb:cc:dd:ee:ff");
  EXPECT_EQ(s.이름, "PC");
  EXPECT_EQ(s.OS, "windows/amd64");
  EXPECT_EQ(s.버전, "1.1.1");
}

// Mapped IPv6 in short or long form and dotted, dashed or colon hardware addresses are accepted;
// pure IPv6, octets over 255 or with a leading zero, wrong-length or mixed-separator hardware
// addresses, and entries lacking "=" or "/" are dropped.
TEST(V3Identity, AddressForms) {
  const struct {
    const char* 항목;
    const char* 기대;  // rendered interface text, "" when skipped
  } 표[] = {
      {"a=::ffff:10.1.2.3/0011.2233.4455", "a=10.1.2.3/00:11:22:33:44:55"},
      {"a=0:0:0:0:0:ffff:c0a8:0001/00-11-22-33-44-55", "a=192.168.0.1/00:11:22:33:44:55"},
      {"x=y=1.2.3.4/00:11:22:33:44:55", ""},  // the address starts after the first "="
      {"a/b=1.2.3.4/00:11:22:33:44:55", "a/b=1.2.3.4/00:11:22:33:44:55"},  // the last "/"
      {"a=1.2.3.4", ""},
      {"a/1.2.3.4/00:11:22:33:44:55", ""},
      {"a=2001:db8::1/00:11:22:33:44:55", ""},
      {"a=1.2.3.256/00:11:22:33:44:55", ""},
      {"a=01.2.3.4/00:11:22:33:44:55", ""},
      {"a=1.2.3.4/00:11:22:33:44:55:66:77", ""},
      {"a=1.2.3.4/00:11-22:33:44:55", ""},
      {"a|b=1.2.3.4/00:11:22:33:44:55", "a/b=1.2.3.4/00:11:22:33:44:55"},
  };
  for (const auto& 줄 : 표) {
    EXPECT_EQ(신원인터페이스문(기기신원("", "", 줄.항목, "")), 줄.기대) << 줄.항목;
  }
}

TEST(V3Identity, LimitsOnNamesAndCount) {
  std::string 목록;
  for (int i = 0; i < 10; ++i)
    목록 += std::string(70, 'a' + i) + "=10.0.0." + std::to_string(i) + "/00:00:00:00:00:0" +
            std::to_string(i) + ";";
  const 신원 s = 기기신원(std::string(150, 'd'), std::string(300, 'o'), 목록, "v");
  ASSERT_EQ(s.인터페이스.size(), 8u);
  EXPECT_EQ(s.인터페이스[7].이름, std::string(60, 'h'));
  EXPECT_EQ(s.인터페이스[7].IP, (IPv4주소{10, 0, 0, 7}));
  EXPECT_EQ(s.이름.size(), 100u);
  EXPECT_EQ(s.OS.size(), 300u);  // passes unchanged
}

}  // namespace
}  // namespace kelvra

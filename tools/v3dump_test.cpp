// End-to-end: the inspector as a process, decoding items and encoding its
// own output back to the same bytes.
#include <gtest/gtest.h>

#include <nlohmann/json.hpp>
#include <sstream>

#include "relay/base64.h"
#include "support/testsupport.h"
#include "v3/screen_codec.h"
#include "v3/v3command.h"
#include "v3/v3common.h"
#include "v3/v3control.h"
#include "v3/v3session.h"

namespace kelvra {
namespace {

using json = nlohmann::json;

// std::getline drops each newline, so a trailing newline in the output adds no empty element.
std::vector<std::string> 줄들(const std::string& 문) {
  std::vector<std::string> 결과;
  std::stringstream s(문);
  for (std::string 줄; std::getline(s, 줄);) 결과.push_back(줄);
  return 결과;
}

// Ends every item with a newline, the last one included, so the tool's getline loop reads each
// item.
std::string 합치기(const std::vector<std::string>& 줄) {
  std::string 결과;
  for (const auto& z : 줄) 결과 += z + "\n";
  return 결과;
}

// Runs the built tool with the given arguments and the items on standard input. A nonzero exit
// fails the test and shows standard error, and the output comes back one element per line.
std::vector<std::string> 실행(const std::vector<std::string>& 인자,
                              const std::vector<std::string>& 입력) {
  std::vector<std::string> 명령 = {시험::빌드경로("tools/kelvra-v3dump").string()};
  명령.insert(명령.end(), 인자.begin(), 인자.end());
  const auto 결과 = 시험::실행하기(명령, 합치기(입력));
  EXPECT_EQ(결과.상태, 0) << 결과.표준오류;
  return 줄들(결과.표준출력);
}

// A fully filled 동기안녕 message: PlainMessagesRoundTrip checks its second endpoint and interface
// name after decoding, and RefusalsShowTheExactError swaps in bad identities.
동기 안녕예() {
  동기 d;
  d.형 = 동기안녕;
  d.앱판 = 210;
  d.끝점 = {{{192, 168, 0, 10}, 40000}, {{192, 168, 0, 11}, 40000}};
  d.신원 = 기기신원("view-pc", "qa-view/1.1.1", "이더넷=192.168.0.11/00:11:22:33:44:55", "1.1.1");
  d.챌린지.fill(0xC1);
  d.역방향토큰.fill(0x70);
  return d;
}

// Every plaintext that must survive decode then encode unchanged.
std::vector<바이트열> 왕복예() {
  std::vector<바이트열> 예;
  예.push_back(명령인코드(1, 명령본체({}), 사슬머리{}));  // 33 08 7A 79 F3 + eight 00
  // The kinds vary and nonzero values, some negative, sit in different argument positions, so
  // decoding must keep every argument each kind prints.
  const std::vector<이벤트v3> 이벤트들 = {{1, 16, 40, -30, 0, 0},
                                          {2, 8, 0, 0, 0, 0},
                                          {6, 0, 0, 0, 0, -3},
                                          {7, 0, 8, 27, 0, 0},
                                          {9, 1, 5, 0, 0, 0}};
  예.push_back(명령인코드(2, 명령본체(이벤트들), {1, 2, 3, 4, 5, 6, 7, 8}));
  // 4096 events decode; the refusal table shows 4097 gives "v3 형식 오류".
  예.push_back(명령인코드(1, 명령본체(std::vector<이벤트v3>(4096, {9, 0, 0, 0, 0, 0})), {}));
  예.push_back(동기인코드(동기{}));  // 33 09 79 79 79 F3
  동기 위치;
  위치.형 = 동기사슬위치;
  위치.머리 = {9, 8, 7, 6, 5, 4, 3, 2};
  예.push_back(동기인코드(위치));  // 33 09 7D 79 F3 + head
  동기 확인;
  확인.화면순번Δ = 2;
  확인.메아리있음 = true;
  확인.메아리.fill(0xAB);
  예.push_back(동기인코드(확인));
  예.push_back(동기인코드(안녕예()));
  동기 지문;
  지문.형 = 동기지문;
  지문.반영Δ = -1;
  지문.지문.fill(7);
  예.push_back(동기인코드(지문));
  동기 재요청;
  재요청.형 = 동기재요청;
  재요청.이유 = 4;
  재요청.사슬Δ = 3;
  예.push_back(동기인코드(재요청));
  광고 a;
  a.호스트판 = 110;
  a.끝점 = 안녕예().끝점;
  a.신원 = 기기신원("PC", "windows/amd64", "Ethernet=10.0.0.2/aa:bb:cc:dd:ee:ff", "1.1.1");
  a.메아리.fill(1);
  a.토큰.fill(2);
  a.호스트챌린지.fill(3);
  예.push_back(광고인코드(a));
  예.push_back(모드인코드(-1));
  // A key frame of 13x9 pixels (tiles of 4, odd edges), then a delta on it.
  바이트열 색(13 * 9);
  // Values cycle through 0..63 over the 117 pixels.
  for (size_t i = 0; i < 색.size(); ++i) 색[i] = static_cast<uint8_t>(i % 64);
  화면머리 키머리;
  키머리.시각Δ = 1000;
  키머리.반영Δ = 3;
  키머리.반영머리 = {1, 1, 2, 3, 5, 8, 13, 21};
  키머리.타일크기 = 4;
  예.push_back(키프레임인코드(색, 13, 9, false, 키머리).메시지);
  바이트열 새색 = 색;
  // The new frame differs from the key frame in pixel 0 alone and in every pixel from index 100 on
  // that was not already 0.
  새색[0] = 63;
  for (size_t i = 100; i < 새색.size(); ++i) 새색[i] = 0;
  화면머리 델타머리;
  델타머리.기준Δ = 1;
  예.push_back(델타인코드(색, 새색, 13, 9, 4, 델타머리, 64, true).메시지);
  return 예;
}

TEST(V3Dump, PlainMessagesRoundTrip) {
  const auto 예 = 왕복예();
  std::vector<std::string> 입력;
  for (const auto& m : 예) 입력.push_back(십육진(m));
  // The same empty command once more, in Base64.
  입력.push_back(문자열로(b64(예[0])));
  const auto 풀림 = 실행({}, 입력);
  ASSERT_EQ(풀림.size(), 입력.size());
  // No item may come back as an error object.
  for (const auto& 줄 : 풀림) EXPECT_FALSE(json::parse(줄).contains("error")) << 줄;
  EXPECT_EQ(json::parse(풀림[0]),
            json::parse(
                R"({"메시지":"명령","nΔ":1,"이벤트들":[],"본체":"79","머리":"0000000000000000"})"));
  // The Base64 item decodes to the same JSON as the hexadecimal one, so the input form leaves no
  // trace in the output.
  EXPECT_EQ(풀림.back(), 풀림[0]);
  // Index 6 is the 안녕예 message, the seventh one pushed by 왕복예.
  const json 안녕 = json::parse(풀림[6]);
  EXPECT_EQ(안녕["끝점"][1], json::parse(R"({"IP":"192.168.0.11","포트":40000})"));
  EXPECT_EQ(안녕["신원"]["인터페이스"][0]["이름"], "이더넷");

  // Encoding the decoded lines must give back the exact hexadecimal input, which shows that every
  // field needed for the bytes is present in the JSON.
  const auto 다시 = 실행({"-encode"}, 풀림);
  ASSERT_EQ(다시.size(), 풀림.size());
  for (size_t i = 0; i < 예.size(); ++i) EXPECT_EQ(다시[i], 입력[i]) << 풀림[i];
  // The Base64 item comes back as hexadecimal, so it matches 입력[0], not its own input line.
  EXPECT_EQ(다시.back(), 입력[0]);
}

TEST(V3Dump, RefusalsShowTheExactError) {
  // Builds an otherwise valid 안녕예 message, so the identity alone decides whether it is refused.
  const auto 안녕신원 = [](신원 s) {
    동기 d = 안녕예();
    d.신원 = std::move(s);
    return 십육진(동기인코드(d));
  };
  // Each identity has one field the decoder refuses: 17 interfaces, a 65-character interface name,
  // or a 256-character OS.
  신원 인터페이스17;
  인터페이스17.인터페이스.resize(17);
  신원 긴이름;
  긴이름.인터페이스.push_back({{}, {}, std::string(65, 'n')});
  신원 긴OS;
  긴OS.OS = std::string(256, 'o');
  const struct {
    std::string 입력;
    std::string 오류문;
  } 표[] = {
      {십육진(명령인코드(1, 명령본체(std::vector<이벤트v3>(4097, {9, 0, 0, 0, 0, 0})), {})),
       "v3 형식 오류"},
      {"3308"
       "7a"
       "78"
       "f3"
       "0000000000000000",
       "v3 형식 오류"},  // count -1
      {"3308"
       "7a"
       "7a"
       "79"
       "79"
       "f3"
       "0000000000000000",
       "v3 형식 오류"},  // kind 0
      {"3308"
       "7a"
       "7a"
       "83"
       "79"
       "79"
       "79"
       "f3"
       "0000000000000000",
       "v3 형식 오류"},  // kind 10
      {"33087a79f3"
       "000000000000000000",
       "v3 형식 오류"},  // a byte after the head
      {"33087a79f3"
       "00000000000000",
       "바이트가 모자랍니다"},  // seven head bytes
      {안녕신원(인터페이스17), "v3 형식 오류"},
      {안녕신원(긴이름), "v3 형식 오류"},
      {안녕신원(긴OS), "v3 형식 오류"},
      {"330b7bf3", "v3 형식 오류"},  // mode 2
      {"3306", "v3 형식 오류"},
      {"zz!", "16진수도 Base64도 아닙니다"},
  };
  std::vector<std::string> 입력;
  for (const auto& 줄 : 표) 입력.push_back(줄.입력);
  // All rows go through one run: a refused item must print its error and let the next item be
  // read.
  const auto 풀림 = 실행({}, 입력);
  ASSERT_EQ(풀림.size(), 입력.size());
  for (size_t i = 0; i < 풀림.size(); ++i) {
    EXPECT_EQ(json::parse(풀림[i]), json({{"error", 표[i].오류문}})) << 입력[i];
  }
  // An echo flag of 2 reads as an acknowledgement without echo.
  const auto 둘 = 실행({}, {"330979797bf3"
                            "00",
                            "330979797bf3"});
  // The first item is the second with one byte more, and only the extra byte makes it fail.
  EXPECT_EQ(json::parse(둘[0]), json({{"error", "v3 형식 오류"}}));
  EXPECT_EQ(json::parse(둘[1])["메아리있음"], false);
}

TEST(V3Dump, SealedEnvelopesWithTheRoomCode) {
  const std::string 코드 = "ABCDE-23456";
  const 방키 k = 키(코드);
  송신기 호스트(k, 호스트방향);
  송신기 뷰어(k, 뷰어방향);
  // The viewer seals a command as kind 8 and the host a 동기 as kind 9; each sender's first envelope
  // carries 순번 1.
  const 바이트열 명령봉투 = 뷰어.봉인(8, 명령인코드(1, 명령본체({}), {})).봉투;
  const 바이트열 위치봉투 = 호스트.봉인(9, 동기인코드(동기{})).봉투;
  바이트열 변형 = 위치봉투;
  // One flipped bit in the envelope must make opening fail rather than yield altered plaintext.
  변형[20] ^= 0x10;

  const auto 풀림 =
      실행({"-code", 코드, "-from", "host"}, {십육진(위치봉투), 십육진(변형), 십육진(명령봉투)});
  ASSERT_EQ(풀림.size(), 3u);
  const json 위치 = json::parse(풀림[0]);
  EXPECT_EQ(위치["봉투"]["에포크"], 십육진(호스트.에포크값()));
  EXPECT_EQ(위치["봉투"]["순번"], 1);
  EXPECT_EQ(위치["봉투"]["종류"], 9);
  EXPECT_EQ(위치["형"], 0);
  EXPECT_EQ(json::parse(풀림[1]), json({{"error", "AES-GCM 개봉 실패"}}));
  // The viewer's envelope fails under "-from host", because opening uses the host's direction.
  EXPECT_EQ(json::parse(풀림[2]), json({{"error", "AES-GCM 개봉 실패"}}));  // wrong direction

  // Uses the "-code=" and "-from=" forms and Base64 input.
  const auto 뷰어풀림 = 실행({"-code=" + 코드, "-from=viewer"}, {문자열로(b64(명령봉투))});
  ASSERT_EQ(뷰어풀림.size(), 1u);
  EXPECT_EQ(json::parse(뷰어풀림[0])["메시지"], "명령");

  // Encoding reuses the epoch and 순번 from the decoded "봉투", so resealing reproduces the envelope
  // byte for byte.
  EXPECT_EQ(실행({"-code", 코드, "-encode"}, {풀림[0]}),
            std::vector<std::string>{십육진(위치봉투)});
  EXPECT_EQ(실행({"-code", 코드, "-from", "viewer", "-encode"}, 뷰어풀림),
            std::vector<std::string>{십육진(명령봉투)});
}

TEST(V3Dump, BadCommandLineAndBadJson) {
  const auto 경로 = 시험::빌드경로("tools/kelvra-v3dump").string();
  // Each argument list must end with exit status 2: an unknown side, "-code" with no value, an
  // unknown flag, and a code that fails 코드유효.
  for (const std::vector<std::string>& 인자 : {std::vector<std::string>{경로, "-from", "both"},
                                               {경로, "-code"},
                                               {경로, "-x"},
                                               {경로, "-code", "short"}}) {
    EXPECT_EQ(시험::실행하기(인자).상태, 2) << 인자.back();
  }
  // Unparseable JSON, a mode value the encoder refuses, an unknown message kind and a 형 outside
  // 0~4 must each give an error line, and the run must still exit 0.
  const auto 결과 = 실행({"-encode"}, {"{", R"({"메시지":"모드","모드":1743392201})",
                                       R"({"메시지":"소리"})", R"({"메시지":"동기","형":5})"});
  ASSERT_EQ(결과.size(), 4u);
  for (const auto& 줄 : 결과) EXPECT_TRUE(json::parse(줄).contains("error")) << 줄;
}

}  // namespace
}  // namespace kelvra

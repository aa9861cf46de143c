/*
 * Tests the command-line parser against the defaults table, each accepted option syntax, where
 * parsing stops, help and error results, the usage text and range forcing. Every case goes through
 * 해석하기, which parses into a fresh default 설정, so no case sees another's values.
 */
#include "entry/flags.h"

#include <gtest/gtest.h>

namespace kelvra {
namespace {

// Bundles the parser's result, the filled config and the version flag so one call returns all
// three.
struct 해석 {
  해석결과 결과;
  설정 cfg;
  bool 버전 = false;
};

// Starts from a default 설정, so any field the arguments leave alone keeps its default, which is why
// other cases can expect FPS 6.
해석 해석하기(std::vector<std::string> 인자) {
  해석 r;
  r.결과 = 명령줄해석(인자, r.cfg, r.버전);
  return r;
}

TEST(Flags, DefaultsFollowTheTable) {
  const 설정 c;
  EXPECT_EQ(c.Origin, "https://relay.kelvra.example");
  EXPECT_EQ(c.FPS, 6);
  EXPECT_DOUBLE_EQ(c.Scale, 0.6);
  EXPECT_EQ(c.Quality, 50);
  EXPECT_EQ(c.모드, "host");
  EXPECT_EQ(c.탐침크기, 118195);
  EXPECT_EQ(c.Path, "auto");
  EXPECT_EQ(c.Cmds, 6);
}

TEST(Flags, AcceptedSyntaxes) {
  EXPECT_EQ(해석하기({"-fps", "8"}).cfg.FPS, 8);
  EXPECT_EQ(해석하기({"-fps=9"}).cfg.FPS, 9);
  EXPECT_EQ(해석하기({"--fps", "10"}).cfg.FPS, 10);
  // The integer parser accepts a base prefix, so 0x0b gives 11.
  EXPECT_EQ(해석하기({"--fps=0x0b"}).cfg.FPS, 11);
  EXPECT_EQ(해석하기({"-hold", "-5"}).cfg.Hold, -5) << "a value may start with a dash";
  EXPECT_TRUE(해석하기({"-legacy"}).cfg.Legacy);
  EXPECT_FALSE(해석하기({"-legacy", "-legacy=false"}).cfg.Legacy);
  EXPECT_TRUE(해석하기({"-test-image=T"}).cfg.시험이미지);
  EXPECT_DOUBLE_EQ(해석하기({"-scale", "1e-1"}).cfg.Scale, 0.1);
  EXPECT_EQ(해석하기({"-code", "abcde-fghij", "-mode=view"}).cfg.코드, "abcde-fghij");
  EXPECT_TRUE(해석하기({"-version"}).버전);
}

TEST(Flags, ParsingStopsAtFirstNonOption) {
  auto r = 해석하기({"-fps", "8", "rest", "-fps", "9"});
  EXPECT_EQ(r.결과.결과, 해석결과::계속);
  EXPECT_EQ(r.cfg.FPS, 8);
  // After "--" or a lone "-" parsing stops, so the later -fps 9 is never read and FPS keeps its
  // default 6.
  EXPECT_EQ(해석하기({"--", "-fps", "9"}).cfg.FPS, 6);
  EXPECT_EQ(해석하기({"-", "-fps", "9"}).cfg.FPS, 6);
  EXPECT_TRUE(해석하기({"-legacy", "false"}).cfg.Legacy)
      << "a bare boolean does not take the next argument";
}

TEST(Flags, HelpAndErrors) {
  EXPECT_EQ(해석하기({"-h"}).결과.결과, 해석결과::도움말);
  EXPECT_EQ(해석하기({"--help"}).결과.결과, 해석결과::도움말);
  // One failure per entry: unknown option, non-numeric value, missing value, fractional integer, a
  // non-boolean word, non-numeric and NaN scales, three dashes, an empty name and integer
  // overflow. Each must give 잘못 with a non-empty message.
  const std::vector<std::vector<std::string>> 잘못들 = {
      {"-nope"},         {"-fps", "abc"},
      {"-fps"},          {"-fps", "8.5"},
      {"-legacy=yes"},   {"-scale", "x"},
      {"-scale", "nan"}, {"---fps=1"},
      {"-=1"},           {"-frames", "99999999999999999999"},
  };
  for (const auto& 인자 : 잘못들) {
    const auto r = 해석하기(인자);
    EXPECT_EQ(r.결과.결과, 해석결과::잘못) << 인자[0];
    EXPECT_FALSE(r.결과.오류문.empty());
  }
  EXPECT_EQ(해석하기({"-nope"}).결과.오류문, "정의되지 않은 옵션: -nope");
}

TEST(Flags, UsageListsEveryOptionWithHelpAndDefault) {
  설정 기본;
  기본.이름 = "pc1";
  const std::string u = 사용법(기본);
  for (const char* 조각 :
       {"-origin string\n    \t릴레이 주소 (기본값 \"https://relay.kelvra.example\")",
        "-name string\n    \t표시할 컴퓨터 이름 (기본값 \"pc1\")",
        "-fps int\n    \t초당 프레임 (2~12) (기본값 6)",
        "-scale float\n    \t화면 축소 비율 (0.3~1.0) (기본값 0.6)", "-legacy\n    \tv3 끄기",
        "-version\n    \t버전 출력", "-probe-size int", "-ledger-dir string", "-lan-loopback\n",
        "-keyreq int", "-report string", "-path string",
        "-hold int\n    \t초 단위로 버틴 뒤 종료 (0=Ctrl+C 까지)\n"}) {
    EXPECT_NE(u.find(조각), std::string::npos) << 조각;
  }
  // Checks a fixed order in the usage text, not just that the pieces are present somewhere.
  EXPECT_LT(u.find("-origin"), u.find("-name"));
  EXPECT_LT(u.find("-report"), u.find("-version"));
}

TEST(Flags, RangeForcingTable) {
  struct 경우 {
    int64_t fps;
    double scale;
    int64_t quality;
    int64_t 기대fps;
    double 기대scale;
    int64_t 기대quality;
  };
  const 경우 경우들[] = {
      {1, 0.1, 10, 2, 0.3, 30}, {30, 2, 95, 12, 1.0, 90},   {6, 0.6, 50, 6, 0.6, 50},
      {2, 0.3, 30, 2, 0.3, 30}, {12, 1.0, 90, 12, 1.0, 90},
  };
  for (const auto& c : 경우들) {
    설정 cfg;
    cfg.FPS = c.fps, cfg.Scale = c.scale, cfg.Quality = c.quality;
    범위맞추기(cfg);
    EXPECT_EQ(cfg.FPS, c.기대fps);
    EXPECT_DOUBLE_EQ(cfg.Scale, c.기대scale);
    EXPECT_EQ(cfg.Quality, c.기대quality);
  }
}

}  // namespace
}  // namespace kelvra

// 설정: every setting of one run, filled once from the command line and
// copied by value into the runner. Nothing changes it after dispatch.
#pragma once

#include <cstdint>
#include <functional>
#include <string>

namespace kelvra {

struct 호스트;
struct v3뷰어;

inline constexpr char 프로그램이름[] = "kelvra-remote-host";
inline constexpr char 버전[] = "1.1.1";
inline constexpr char 기본Origin[] = "https://relay.kelvra.example";

struct 설정 {
  std::string Origin = 기본Origin;
  std::string 이름;  // the host name, read when the options are registered
  int64_t FPS = 6;
  double Scale = 0.6;
  int64_t Quality = 50;
  std::string 코드;
  bool 시험이미지 = false;
  std::string 모드 = "host";
  int64_t Frames = 0;
  int64_t 탐침크기 = 118195;
  std::string Out;
  int64_t Hold = 0;
  std::string Log;
  bool Legacy = false;
  std::string LedgerDir;
  bool LanLoopback = false;
  std::string Path = "auto";
  int64_t Cmds = 6;
  int64_t KeyReq = 0;
  std::string Report;
  // Test hooks, never set from the command line.
  std::function<void(v3뷰어&)> Hook;
  std::function<void(호스트&)> Ready;
};

}  // namespace kelvra

// The command line: registers every option of 설정 (plus -version) and parses
// the single-dash syntax: -fps 8, -fps=8, --fps 8, -legacy, -legacy=false.
// Parsing stops at the first argument that is not an option, or after "--".
#pragma once

#include <span>
#include <string>

#include "common/config.h"

namespace kelvra {

struct 해석결과 {
  enum 종류 { 계속, 도움말, 잘못 };
  종류 결과 = 계속;
  std::string 오류문;  // for 잘못: what was wrong, one line
};

// Fills 설정 and 버전보기 from the arguments after the program name. 설정 holds
// the defaults on entry.
해석결과 명령줄해석(std::span<const std::string> 인자, 설정& cfg, bool& 버전보기);

// The usage text: every option with its help text and its default value.
std::string 사용법(const 설정& 기본값);

// Forces FPS into 2..12, Scale into 0.3..1.0 and Quality into 30..90.
void 범위맞추기(설정& cfg);

}  // namespace kelvra

/*
 * Parses command-line options into the fields of a 설정 and writes the usage text. The table from
 * 옵션목록 binds each option name to a pointer into the caller's 설정 or the version flag, so parsing
 * writes straight through those pointers. 사용법 walks the same table over a copy to show defaults.
 * Values are read by field type: strings as given, integers with base prefixes, floats without
 * NaN, and booleans from fixed spellings. 범위맞추기 is a separate call that clamps values after
 * parsing.
 */
#include "entry/flags.h"

#include <algorithm>
#include <cctype>
#include <cerrno>
#include <cmath>
#include <cstdlib>
#include <variant>
#include <vector>

#include "common/text.h"

namespace kelvra {

namespace {

// The pointer's type in 값 selects the parser and the type word shown in the usage text.
struct 옵션 {
  const char* 이름;
  std::variant<std::string*, int64_t*, double*, bool*> 값;
  const char* 도움말;
};

// Registration order is the order the usage text shows.
std::vector<옵션> 옵션목록(설정& c, bool& 버전보기) {
  // The pointers refer into c and 버전보기, so the list is usable only while both live.
  return {
      {"origin", &c.Origin, "릴레이 주소"},
      {"name", &c.이름, "표시할 컴퓨터 이름"},
      {"fps", &c.FPS, "초당 프레임 (2~12)"},
      {"probe-size", &c.탐침크기, "probe 모드 본문 크기"},
      {"log", &c.Log, "접속 기록 PSV 경로 (기본: 사용자 폴더/켈브라원격지원/접속기록.psv)"},
      {"scale", &c.Scale, "화면 축소 비율 (0.3~1.0)"},
      {"quality", &c.Quality, "JPEG 품질 (30~90)"},
      {"code", &c.코드, "고정 접속 코드 (시험용)"},
      {"test-image", &c.시험이미지, "화면 캡처 대신 시험 이미지"},
      {"mode", &c.모드, "host | view (view 는 시험 전용)"},
      {"frames", &c.Frames, "프레임 N 개 뒤 멈춤 (view: 저장 개수)"},
      {"out", &c.Out, "view 모드 프레임 저장 디렉토리"},
      {"hold", &c.Hold, "초 단위로 버틴 뒤 종료 (0=Ctrl+C 까지)"},
      {"legacy", &c.Legacy, "v3 끄기: 호스트는 v1 JPEG 만, view 는 안녕 없이 v1 레거시 뷰어"},
      {"ledger-dir", &c.LedgerDir, "명령 사슬 장부 디렉토리 (기본: OS 별 위치)"},
      {"lan-loopback", &c.LanLoopback, "시험 전용: 루프백 출발지도 직결로 받기"},
      {"path", &c.Path, "view 모드 경로: auto | direct | reverse | relay"},
      {"cmds", &c.Cmds, "view 모드: 보낼 시험 명령 수"},
      {"keyreq", &c.KeyReq, "view 모드: 키프레임 요청 횟수"},
      {"report", &c.Report, "view 모드: 결과 PSV 경로"},
      {"version", &버전보기, "버전 출력"},
  };
}

// Takes an optional sign and then base-prefixed digits. It fails on leading space, trailing junk
// or a value outside int64, and writes 값 only on success.
bool 정수읽기(const std::string& 문, int64_t& 값) {
  if (문.empty() || std::isspace(static_cast<unsigned char>(문[0]))) return false;
  // Base 0: decimal, or 0x / 0o / 0b / leading-0 octal.
  std::string 본문 = 문;
  bool 음수 = false;
  if (본문[0] == '+' || 본문[0] == '-') {
    음수 = 본문[0] == '-';
    본문.erase(0, 1);
  }
  int 진법 = 10;
  // "0x1F" becomes base 16 with "1F" and "010" becomes base 8 with "10", while a lone "0" stays
  // decimal.
  if (본문.size() > 1 && 본문[0] == '0') {
    const char p = static_cast<char>(std::tolower(static_cast<unsigned char>(본문[1])));
    if (p == 'x')
      진법 = 16, 본문.erase(0, 2);
    else if (p == 'o')
      진법 = 8, 본문.erase(0, 2);
    else if (p == 'b')
      진법 = 2, 본문.erase(0, 2);
    else
      진법 = 8, 본문.erase(0, 1);
  }
  // strtoull would accept its own sign or space, so this rejects "--5" and "0x-1"; a bare "0x"
  // leaves nothing and also fails.
  if (본문.empty() || !std::isalnum(static_cast<unsigned char>(본문[0]))) return false;
  errno = 0;
  char* 끝 = nullptr;
  const unsigned long long 크기 = std::strtoull(본문.c_str(), &끝, 진법);
  if (errno != 0 || *끝 != '\0') return false;
  // A negative value may reach 2^63, the size of INT64_MIN; a positive one stops at 2^63−1.
  const unsigned long long 한계 = 음수 ? (1ULL << 63) : (1ULL << 63) - 1;
  if (크기 > 한계) return false;
  // Negating in unsigned arithmetic avoids signed overflow: for 2^63 the result is INT64_MIN.
  값 = 음수 ? static_cast<int64_t>(0 - 크기) : static_cast<int64_t>(크기);
  return true;
}

bool 실수읽기(const std::string& 문, double& 값) {
  if (문.empty() || std::isspace(static_cast<unsigned char>(문[0]))) return false;
  char* 끝 = nullptr;
  // Any text strtod leaves unread makes the value invalid; infinities pass here.
  const double 결과 = std::strtod(문.c_str(), &끝);
  // A NaN would slip through the range forcing.
  if (*끝 != '\0' || std::isnan(결과)) return false;
  값 = 결과;
  return true;
}

bool 참거짓읽기(const std::string& 문, bool& 값) {
  // Only these exact spellings are accepted, so "tRUE" or "yes" fails.
  static const char* 참[] = {"1", "t", "T", "TRUE", "true", "True"};
  static const char* 거짓[] = {"0", "f", "F", "FALSE", "false", "False"};
  for (const char* x : 참) {
    if (문 == x) return 값 = true, true;
  }
  for (const char* x : 거짓) {
    if (문 == x) return 값 = false, true;
  }
  return false;
}

// A failed parse returns false and leaves the field as it was; strings always succeed.
bool 값넣기(const 옵션& o, const std::string& 문) {
  return std::visit(
      [&](auto* p) {
        using T = std::remove_pointer_t<decltype(p)>;
        if constexpr (std::is_same_v<T, std::string>) {
          *p = 문;
          return true;
        } else if constexpr (std::is_same_v<T, int64_t>) {
          return 정수읽기(문, *p);
        } else if constexpr (std::is_same_v<T, double>) {
          return 실수읽기(문, *p);
        } else {
          return 참거짓읽기(문, *p);
        }
      },
      o.값);
}

// An empty string, zero or false count as no default, so the usage text shows none for them.
std::string 기본값문(const 옵션& o) {
  return std::visit(
      [](auto* p) -> std::string {
        using T = std::remove_pointer_t<decltype(p)>;
        if constexpr (std::is_same_v<T, std::string>) {
          return p->empty() ? "" : 따옴표(*p);
        } else if constexpr (std::is_same_v<T, int64_t>) {
          return *p == 0 ? "" : std::to_string(*p);
        } else if constexpr (std::is_same_v<T, double>) {
          return *p == 0 ? "" : 형식("%g", *p);
        } else {
          return *p ? "true" : "";
        }
      },
      o.값);
}

// The index follows the variant's order (string, int64, double); booleans get no type word because
// they need no value.
const char* 형이름(const 옵션& o) {
  switch (o.값.index()) {
    case 0:
      return " string";
    case 1:
      return " int";
    case 2:
      return " float";
    default:
      return "";
  }
}

}  // namespace

해석결과 명령줄해석(std::span<const std::string> 인자, 설정& cfg, bool& 버전보기) {
  const std::vector<옵션> 옵션들 = 옵션목록(cfg, 버전보기);
  for (size_t i = 0; i < 인자.size(); ++i) {
    const std::string& a = 인자[i];
    // Parsing stops at the first non-option argument, including a lone "-".
    if (a.size() < 2 || a[0] != '-') break;
    if (a == "--") break;
    // "-fps" and "--fps" both give the name "fps".
    std::string 이름 = a.substr(a[1] == '-' ? 2 : 1);
    // Rejects forms such as "---x" and "-=v".
    if (이름.empty() || 이름[0] == '-' || 이름[0] == '=') {
      return {해석결과::잘못, "잘못된 옵션 형식: " + a};
    }
    std::string 값;
    // "-fps=8" splits into "fps" and "8"; an empty value after "=" still counts as given.
    const size_t 같음 = 이름.find('=');
    const bool 값있음 = 같음 != std::string::npos;
    if (값있음) {
      값 = 이름.substr(같음 + 1);
      이름.resize(같음);
    }
    const auto o =
        std::find_if(옵션들.begin(), 옵션들.end(), [&](const 옵션& x) { return 이름 == x.이름; });
    if (o == 옵션들.end()) {
      // Help is recognised only because no option has that name.
      if (이름 == "h" || 이름 == "help") return {해석결과::도움말, ""};
      return {해석결과::잘못, "정의되지 않은 옵션: -" + 이름};
    }
    const bool 참거짓 = std::holds_alternative<bool*>(o->값);
    // A boolean without "=" means true; any other option takes the next argument, so "-fps 8"
    // consumes both.
    if (!값있음) {
      if (참거짓) {
        값 = "true";
      } else if (i + 1 < 인자.size()) {
        값 = 인자[++i];
      } else {
        return {해석결과::잘못, "옵션에 값이 필요합니다: -" + 이름};
      }
    }
    if (!값넣기(*o, 값)) {
      return {해석결과::잘못,
              형식("옵션 -%s 의 값 %s 이(가) 잘못되었습니다", 이름.c_str(), 따옴표(값).c_str())};
    }
  }
  // Success, with no message.
  return {};
}

std::string 사용법(const 설정& 기본값) {
  // 옵션목록 needs writable fields, so a copy stands in for the const defaults.
  설정 사본 = 기본값;
  bool 버전보기 = false;
  std::string 문 = 형식("사용법: %s [옵션]\n", 프로그램이름);
  for (const 옵션& o : 옵션목록(사본, 버전보기)) {
    // Each entry is "  -name type" followed by a tab-indented help line, e.g. "  -fps int".
    문 += 형식("  -%s%s\n    \t%s", o.이름, 형이름(o), o.도움말);
    const std::string 기본 = 기본값문(o);
    if (!기본.empty()) 문 += " (기본값 " + 기본 + ")";
    문 += "\n";
  }
  return 문;
}

// Clamps the numeric fields, e.g. FPS 20 becomes 12, Scale 0.1 becomes 0.3 and Quality 95 becomes
// 90.
void 범위맞추기(설정& cfg) {
  cfg.FPS = std::clamp<int64_t>(cfg.FPS, 2, 12);
  cfg.Scale = std::clamp(cfg.Scale, 0.3, 1.0);
  cfg.Quality = std::clamp<int64_t>(cfg.Quality, 30, 90);
}

}  // namespace kelvra

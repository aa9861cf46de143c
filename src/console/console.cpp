#include "console/console.h"

#include <string>

namespace kelvra {

std::mutex 콘솔잠금;
bool 상태줄있음 = false;

namespace {
std::FILE* 출력 = stdout;  // guarded by 콘솔잠금 after start-up

// A carriage return, 100 spaces and a carriage return: blanks the status line
// and leaves the cursor at its start.
const std::string 상태줄지우개 = "\r" + std::string(100, ' ') + "\r";
}  // namespace

void 콘솔쓰기(std::string_view 문) {
  std::fwrite(문.data(), 1, 문.size(), 출력);
  std::fflush(출력);
}

void 콘솔줄(std::string_view 문) {
  std::string 한줄;
  한줄.reserve(상태줄지우개.size() + 문.size() + 1);
  std::lock_guard 잠금(콘솔잠금);
  // One write per line, so the blanking and the text reach the console as a unit.
  if (상태줄있음) 한줄 += 상태줄지우개;
  한줄 += 문;
  한줄 += '\n';
  콘솔쓰기(한줄);
}

void 엔터대기() {
  std::fputs("\nEnter 를 누르면 닫힙니다", stdout);
  std::fflush(stdout);
  for (int c = std::getchar(); c != EOF && c != '\n'; c = std::getchar()) {
  }
}

std::FILE* 콘솔출력바꾸기(std::FILE* 새출력) {
  std::lock_guard 잠금(콘솔잠금);
  std::FILE* 이전 = 출력;
  출력 = 새출력;
  return 이전;
}

}  // namespace kelvra

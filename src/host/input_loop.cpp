// The v1 input path: polls the relay's input channel, offers each batch to
// the v3 session, otherwise opens it, parses its events and injects them.
#include <chrono>

#include "common/text.h"
#include "console/console.h"
#include "host/host.h"
#include "input/ctrlc.h"
#include "input/inject.h"
#include "input/keymap.h"

namespace kelvra {

using namespace std::chrono_literals;

namespace {
// A repeated error is shown on its 1st, 20th, 40th ... occurrence.
bool 보일차례(int64_t 횟수) { return 횟수 == 1 || 횟수 % 20 == 0; }
}  // namespace

void 호스트::입력루프(const 문맥& ctx) {
  int64_t after = 0, 연속오류 = 0, 개봉실패수 = 0;
  while (!ctx.끝났나()) {
    auto [몸, 순번, 오] = rl->입력원본받기(after);
    if (오) {
      if (오.상태인가(404)) {
        방닫힘 = true;
        콘솔줄("방이 닫혔습니다 (입력 404)");
        return;
      }
      if (보일차례(++연속오류)) 콘솔줄("입력 폴링 오류: " + 오.문());
      ctx.기다리기(1s);
      continue;
    }
    연속오류 = 0;
    if (순번 < 0 && 몸.empty()) {
      ctx.기다리기(100ms);
      continue;
    }
    after = std::max(after, 순번);
    if (v3 && v3->입력처리(몸)) continue;

    auto [평문, 개봉오] = 개봉(몸, rl->암호키());
    if (개봉오) {
      ++오류수;
      if (보일차례(++개봉실패수)) 콘솔줄("입력 개봉 실패 (건너뜀): " + 개봉오.문());
      continue;
    }
    const std::vector<이벤트> 이벤트들 = 이벤트해석(문자열로(평문));
    std::string 표시;
    for (const 이벤트& e : 이벤트들) {
      if (e.T == "display" || !종류유효(e.T)) continue;
      원격CtrlC기록(e);
      표시 = 입력주입(e);
    }
    if (!표시.empty()) {
      마지막입력.쓰기(형식("%s ×%zu", 표시.c_str(), 이벤트들.size()));
    }
  }
}

}  // namespace kelvra

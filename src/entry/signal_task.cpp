/*
 * Maps each signal to an action. A Ctrl+C shortly after a remote one only prints a notice. The
 * first other signal cancels the shared context, and any later one calls the immediate-exit
 * function. 신호작업시작 runs this on a detached thread that blocks on 신호기다리기 forever.
 */
#include "entry/signal_task.h"

#include <cstdlib>
#include <thread>

#include "console/console.h"
#include "input/ctrlc.h"

namespace kelvra {

신호처리기::신호처리기(문맥 ctx, std::function<bool()> 원격직후, std::function<void()> 즉시종료)
    : ctx_(std::move(ctx)), 원격직후_(std::move(원격직후)), 즉시종료_(std::move(즉시종료)) {}

void 신호처리기::처리(신호 s) {
  if (s == 신호::인터럽트 && 원격직후_()) {
    콘솔줄("원격에서 온 Ctrl+C 입력이라 종료하지 않습니다 (직접 끄려면 잠시 뒤 다시 Ctrl+C)");
    return;
  }
  if (취소했음_) {
    즉시종료_();
    return;
  }
  ctx_.취소();
  취소했음_ = true;
}

void 신호작업시작(문맥 ctx) {
  std::thread([ctx = std::move(ctx)] {
    신호처리기 처리기(
        ctx, [] { return 원격CtrlC직후(); }, [] { std::_Exit(1); });
    for (;;) 처리기.처리(신호기다리기());
  }).detach();
}

}  // namespace kelvra

// What the signal task does with each interrupt or termination request.
#pragma once

#include <functional>

#include "common/context.h"
#include "platform/system.h"

namespace kelvra {

class 신호처리기 {
 public:
  // 원격직후 tells whether a Ctrl+C was injected for the viewer just now;
  // 즉시종료 ends the process without clean-up.
  신호처리기(문맥 ctx, std::function<bool()> 원격직후, std::function<void()> 즉시종료);

  // A remote Ctrl+C only prints a notice; the first other request cancels the
  // run, the second ends the process.
  void 처리(신호 s);

 private:
  문맥 ctx_;
  std::function<bool()> 원격직후_;
  std::function<void()> 즉시종료_;
  bool 취소했음_ = false;
};

// Starts the signal task on a thread of its own that lives until the process ends.
void 신호작업시작(문맥 ctx);

}  // namespace kelvra

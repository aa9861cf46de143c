// The host run: opens a room, shows the code and serves the viewer until the
// run context is cancelled.
#pragma once

#include "common/config.h"
#include "common/context.h"
#include "common/error.h"

namespace kelvra {

오류 호스트실행(문맥 ctx, 설정 cfg);

}  // namespace kelvra

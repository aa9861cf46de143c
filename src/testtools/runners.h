// The test modes: a scripted viewer and a relay probe.
#pragma once

#include "common/config.h"
#include "common/error.h"

namespace kelvra {

오류 뷰어실행(설정 cfg);
오류 탐침실행(설정 cfg);

}  // namespace kelvra

// The test modes: a scripted viewer and a relay probe.
#pragma once

#include "common/config.h"
#include "common/error.h"

namespace kelvra {

// The view mode: the scripted v3 viewer (v3view.h), or with cfg.Legacy the
// v1 test viewer.
오류 뷰어실행(설정 cfg);
// The v1 test viewer: joins the room of cfg.코드, saves cfg.Frames frames (3
// when below 1) as frame-N.jpg in cfg.Out, sends one input batch and reads the
// room status once.
오류 레거시뷰어실행(설정 cfg);
// The probe mode: checks that the relay passes frame bodies through unchanged.
오류 탐침실행(설정 cfg);

}  // namespace kelvra

#include "testtools/runners.h"

namespace kelvra {

오류 탐침실행(설정) { return 오류("probe 모드는 아직 준비되지 않았습니다"); }

}  // namespace kelvra

#include "testtools/runners.h"

namespace kelvra {

오류 뷰어실행(설정) { return 오류("view 모드는 아직 준비되지 않았습니다"); }

}  // namespace kelvra

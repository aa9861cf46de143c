#include "host/host.h"

namespace kelvra {

오류 호스트실행(문맥, 설정) { return 오류("host 모드는 아직 준비되지 않았습니다"); }

}  // namespace kelvra

// The relay probe: uploads random bodies to a room's frame channel unsealed,
// fetches each back and reports whether the relay returned it unchanged.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "common/bytes.h"

namespace kelvra {

// Where the stored body has bytes that the sent body has not. 위치 are
// positions in the sent body, 바이트 the inserted bytes. 문 is empty when the
// stored body is the sent one plus insertions (bytes missing at its end are
// not reported), else it tells the first byte that is neither.
struct 삽입분석 {
  std::vector<int64_t> 위치;
  바이트열 바이트;
  std::string 문;
};

삽입분석 삽입위치(바이트뷰 보낸것, 바이트뷰 저장된것);

}  // namespace kelvra

// Standard Base64 (RFC 4648, "+" and "/", always padded with "=").
#pragma once

#include <utility>

#include "common/bytes.h"

namespace kelvra {

바이트열 b64(바이트뷰 입력);
// Trims white space at both ends; fails on an empty input, a length that is
// not a multiple of 4 or any decoding error (the bytes are then empty).
std::pair<바이트열, bool> b64풀기(바이트뷰 입력);

}  // namespace kelvra

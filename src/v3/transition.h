// The connection state machine shared by the v3 host session and the test
// viewer. States: "시작" (created), "음" (v3 over the relay), "옴" (relay, a
// direct attempt under way or due), "티" (direct connection), "레거시" (a v1
// viewer, or the viewer changed) and "끝" (terminal).
#pragma once

#include <chrono>
#include <cstdint>
#include <string>
#include <string_view>

namespace kelvra {

// The state that 사건 leads to from 상태; a pure function. Events that do
// not fit the state leave it unchanged.
std::string 연결전이(std::string_view 상태, std::string_view 사건);

// The wait after failed direct attempt i (from 0): 3 s five times, then half
// as long again each time, up to 20 s. Both ends pace their attempts by it.
std::chrono::milliseconds 직결재시도간격(int64_t i);

}  // namespace kelvra

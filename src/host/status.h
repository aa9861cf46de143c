// The host's state texts and the live status line.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

namespace kelvra {

// The state after 사건 in state 현재: "대기" → "열림" on "열었다"; "뷰어접속" on
// "뷰어왔다" from "열림" or "전송중"; "전송중" on "프레임갔다" from "뷰어접속";
// "열림" on "뷰어갔다" from "뷰어접속" or "전송중"; "종료" on "닫힘" from any.
// Every other pair keeps the state.
std::string 다음상태(std::string_view 현재, std::string_view 사건);

struct 상태줄값 {
  std::string 상태;
  std::string 뷰어;  // empty when nobody is in the room
  int64_t 보낸프레임 = 0;
  int64_t 현재FPS = 0;
  int64_t 초당KB = 0;
  std::string 마지막입력;  // empty when no input was injected yet
  std::string v3;          // path and peer of an active v3 session, else empty
};

// "[상태] 뷰어 … · 프레임 … · …fps · …KB/s · 마지막 입력 …", then
// " · v3 …" while a v3 viewer is active.
std::string 상태줄문(const 상태줄값& 값);

// The text as drawn in place on a terminal: a carriage return, the text cut to
// 98 code points, then spaces up to 100 code points in all.
std::string 제자리줄(std::string_view 문);

}  // namespace kelvra

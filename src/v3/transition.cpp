/*
 * Runs the connection state machine from a table of rows, each naming an event, up to three source
 * states and a target, and computes the wait between direct attempts. 연결전이 handles the two closing
 * events and the terminal state first, then scans the rows in order, and the first row whose event
 * and source match decides the result.
 */
#include "v3/transition.h"

#include <array>

namespace kelvra {
namespace {

struct 전이행 {
  std::string_view 사건;
  std::array<std::string_view, 3> 출발;  // empty entries match no state
  std::string_view 도착;
};

constexpr std::array<전이행, 13> 전이표{{
    {"방열림", {"시작"}, "음"},
    {"입장", {"시작"}, "음"},
    {"안녕받음", {"음", "레거시"}, "옴"},
    {"광고받음", {"음", "레거시"}, "옴"},
    {"뷰어바뀜후안녕받음", {"레거시"}, "옴"},
    {"재시도타이머", {"음"}, "옴"},
    {"직결성공", {"옴", "음"}, "티"},
    {"직결실패", {"옴"}, "음"},
    {"직결끊김", {"티"}, "음"},
    {"끝점변경", {"티"}, "옴"},
    {"뷰어바뀜", {"티", "옴", "음"}, "레거시"},
    {"안녕없이뷰어접속", {"시작", "음"}, "레거시"},
    {"3초무광고", {"시작", "음"}, "레거시"},
}};

}  // namespace

std::string 연결전이(std::string_view 상태, std::string_view 사건) {
  // These two events lead to "끝" from any state, even one the table does not know.
  if (사건 == "방닫힘" || 사건 == "사용자끊기") return "끝";
  if (상태 == "끝") return "끝";
  for (const 전이행& 행 : 전이표) {
    if (행.사건 != 사건) continue;
    for (std::string_view 출발 : 행.출발) {
      if (!출발.empty() && 출발 == 상태) return std::string(행.도착);
    }
  }
  return std::string(상태);
}

std::chrono::milliseconds 직결재시도간격(int64_t i) {
  using namespace std::chrono_literals;
  static constexpr std::chrono::milliseconds 뒤[] = {4000ms, 6000ms, 9000ms, 13500ms};
  // Example: i = 5 gives 4000 ms, i = 8 gives 13500 ms, and any i from 9 gives 20 s.
  if (i < 5) return 3000ms;
  if (i < 9) return 뒤[i - 5];
  return 20000ms;
}

}  // namespace kelvra

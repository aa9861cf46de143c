// kelvra-ledgercmp: compares the host's and the viewer's chain ledgers of one
// room, row by row.
//
//   kelvra-ledgercmp HOST_LEDGER VIEW_LEDGER
//
// Prints how many command numbers agree and the first divergence with both
// rows. Exit status: 0 when they agree, 1 when they diverge, 2 for a bad
// command line or a file that is missing, unreadable or no ledger of the
// expected side.
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>

#include "ledgercmp.h"

namespace {

using namespace kelvra;

int 실패(const std::string& 문) {
  std::fprintf(stderr, "kelvra-ledgercmp: %s\n", 문.c_str());
  return 2;
}

struct 읽은장부 {
  장부파일 파일;
  std::string 오류문;  // empty when read
};

읽은장부 장부읽기(const std::string& 경로, std::string_view 역할) {
  std::error_code ec;
  if (!std::filesystem::is_regular_file(경로, ec)) return {{}, 경로 + ": 읽을 수 없는 파일입니다"};
  std::ifstream 입력(경로, std::ios::binary);
  std::stringstream 내용;
  내용 << 입력.rdbuf();
  if (!입력) return {{}, 경로 + ": 읽을 수 없는 파일입니다"};
  auto [파일, 오] = 장부해석(내용.str());
  if (오) return {{}, 경로 + ": " + 오.문()};
  if (파일.역할 != 역할) {
    return {{}, 경로 + ": " + std::string(역할) + " 장부가 아닙니다 (역할 " + 파일.역할 + ")"};
  }
  return {std::move(파일), ""};
}

}  // namespace

int main(int 인자수, char** 인자) {
  if (인자수 != 3) {
    std::fprintf(stderr, "사용법: kelvra-ledgercmp HOST_LEDGER VIEW_LEDGER\n");
    return 2;
  }
  const 읽은장부 호스트 = 장부읽기(인자[1], "host");
  if (!호스트.오류문.empty()) return 실패(호스트.오류문);
  const 읽은장부 뷰어 = 장부읽기(인자[2], "view");
  if (!뷰어.오류문.empty()) return 실패(뷰어.오류문);
  if (호스트.파일.방앞12 != 뷰어.파일.방앞12) {
    return 실패("방이 다릅니다 (" + 호스트.파일.방앞12 + " / " + 뷰어.파일.방앞12 + ")");
  }
  const 대조결과 결과 =
      장부대조(마지막구간(호스트.파일.줄들, "host"), 마지막구간(뷰어.파일.줄들, "view"));
  std::fputs(대조문(호스트.파일.방앞12, 결과).c_str(), stdout);
  return 결과.첫어긋남 ? 1 : 0;
}

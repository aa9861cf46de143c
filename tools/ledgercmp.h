// Row-by-row comparison of the host's and the viewer's chain ledgers of one
// room (file layout in v3/chainledger.h).
//
// A ledger file may hold several runs of one day (a later run appends to the
// same file); a run ends where the side's command numbers start again (the
// host's accepted "반영 티" rows, the viewer's "보냄" rows). The newest run of
// each file is compared, command number by command number:
//   - a rebase ("재기점") must be on both sides with the same value; a
//     number rebased on both is judged by its rebase rows alone;
//   - otherwise the host's "반영" row and the viewer's newest row of the
//     number ("보냄", or the later "반영 티" that follows a rebase) must both
//     exist, the host's must say "티", and body length, body hash and chain
//     value must be equal (the chain value only while the viewer's row is not
//     outdated by a later rebase of a lower number);
//   - a viewer "반영 옴" row marks its number as a mismatch.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "common/error.h"

namespace kelvra {

struct 장부줄 {
  std::string 구분;
  int64_t n = 0;
  int64_t 길이 = 0;
  std::string 해시;
  std::string 사슬;
  std::string 판정;
  int 줄번호 = 0;    // 1-based line in its file
  std::string 원문;  // the row as written
};

struct 장부파일 {
  std::string 방앞12;
  std::string 역할;
  std::vector<장부줄> 줄들;  // every row, in file order
};

// Parses a ledger file's text. Errors name the line: "<줄>행: ..." (the
// caller puts the file name in front).
std::pair<장부파일, 오류> 장부해석(std::string_view 내용);

// The rows of the newest run (see above).
std::vector<장부줄> 마지막구간(const std::vector<장부줄>& 줄들, std::string_view 역할);

struct 대조결과 {
  int64_t 일치 = 0;
  int64_t 전체 = 0;
  // The first divergence, in the order of command numbers.
  struct 어긋남 {
    int64_t n = 0;
    std::string 이유;
    std::optional<장부줄> 호스트;
    std::optional<장부줄> 뷰어;
  };
  std::optional<어긋남> 첫어긋남;
};

대조결과 장부대조(const std::vector<장부줄>& 호스트, const std::vector<장부줄>& 뷰어);

// The report as the tool prints it: the count, then the first divergence
// with both rows.
std::string 대조문(std::string_view 방앞12, const 대조결과& 결과);

}  // namespace kelvra

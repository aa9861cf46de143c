/*
 * Reads two chain ledgers and judges them per command number. 장부해석 checks the header and turns
 * each line into a 장부줄. 마지막구간 drops the rows before the side's last restart of numbers. 장부대조 files
 * every row into a per-number 칸 and judges the numbers in ascending order, keeping only the first
 * divergence. 대조문 renders the result. The tool's main calls them in that order, and checks in
 * between that both files name the same room.
 */
#include "ledgercmp.h"

#include <charconv>
#include <map>

#include "common/text.h"

namespace kelvra {
namespace {

constexpr std::string_view 머리표 = "#xrv3-장부|";
constexpr std::string_view 판표 = "판1";
constexpr std::string_view 열줄 = "구분|n|시각ms|c_len|c_sha16|h_n|판정";

// Empty fields are kept and at least one field is always returned: "a||b" gives three fields, ""
// gives one empty field, and a trailing separator gives a final empty field.
std::vector<std::string_view> 나누기(std::string_view 줄, char 구분자) {
  std::vector<std::string_view> 칸들;
  for (;;) {
    const size_t 끝 = 줄.find(구분자);
    칸들.push_back(줄.substr(0, 끝));
    if (끝 == std::string_view::npos) return 칸들;
    줄.remove_prefix(끝 + 1);
  }
}

// Accepts only a whole string of decimal digits. "", "12x" and "+3" do not parse fully, a leading
// minus parses but fails the sign test, and a value beyond int64_t sets an error code.
std::optional<int64_t> 자연수(std::string_view 글) {
  int64_t 값 = 0;
  const auto [끝, ec] = std::from_chars(글.data(), 글.data() + 글.size(), 값);
  if (글.empty() || ec != std::errc() || 끝 != 글.data() + 글.size() || 값 < 0) return std::nullopt;
  return 값;
}

bool 어느것(std::string_view 값, std::initializer_list<std::string_view> 후보) {
  for (std::string_view 후 : 후보) {
    if (값 == 후) return true;
  }
  return false;
}

// A row needs exactly the seven columns of 열줄. The time is checked as a number but not kept, and
// the hash and chain columns are kept as unchecked text.
std::optional<장부줄> 행해석(std::string_view 줄, int 줄번호) {
  const auto 칸 = 나누기(줄, '|');
  if (칸.size() != 7) return std::nullopt;
  const auto n = 자연수(칸[1]), 시각 = 자연수(칸[2]), 길이 = 자연수(칸[3]);
  if (!n || !시각 || !길이) return std::nullopt;
  if (!어느것(칸[0], {"반영", "보냄", "재기점"}) || !어느것(칸[6], {"티", "옴", "음"})) {
    return std::nullopt;
  }
  return 장부줄{std::string(칸[0]), *n,     *길이,          std::string(칸[4]), std::string(칸[5]),
                std::string(칸[6]), 줄번호, std::string(줄)};
}

// The header's room and role; nullopt when the line is no ledger header.
std::optional<std::pair<std::string, std::string>> 머리해석(std::string_view 줄) {
  if (!줄.starts_with(머리표)) return std::nullopt;
  const auto 칸 = 나누기(줄, '|');
  if (칸.size() != 5 || 칸[1] != 판표 || !어느것(칸[3], {"host", "view"})) return std::nullopt;
  return std::pair{std::string(칸[2]), std::string(칸[3])};
}

bool 주행(const 장부줄& 줄, std::string_view 역할) {
  return 역할 == "host" ? 줄.구분 == "반영" && 줄.판정 == "티" : 줄.구분 == "보냄";
}

struct 칸 {
  std::optional<장부줄> 호스트반영, 호스트재기점, 뷰어값, 뷰어재기점, 뷰어옴;
  size_t 뷰어값위치 = 0;
};

// Whether a viewer rebase of a lower number came after the viewer's row for n.
bool 낡았나(const std::vector<std::pair<size_t, int64_t>>& 재기점들, int64_t n, size_t 위치) {
  for (const auto& [재위치, m] : 재기점들) {
    if (m < n && 재위치 > 위치) return true;
  }
  return false;
}

}  // namespace

std::pair<장부파일, 오류> 장부해석(std::string_view 내용) {
  장부파일 파일;
  int 줄번호 = 0;
  for (std::string_view 줄 : 나누기(내용, '\n')) {
    ++줄번호;
    // CRLF files parse the same as LF files.
    if (줄.ends_with('\r')) 줄.remove_suffix(1);
    if (줄번호 == 1) {
      const auto 머리 = 머리해석(줄);
      if (!머리) return {{}, 오류("장부 파일이 아닙니다 (첫 줄이 장부 머리줄이 아님)")};
      파일.방앞12 = 머리->first;
      파일.역할 = 머리->second;
      continue;
    }
    // This skips the empty line left after a final newline, and column lines repeated by joined
    // files.
    if (줄.empty() || 줄 == 열줄) continue;
    if (줄.starts_with(머리표)) {
      // Rotated files joined into one: their headers must name the same ledger.
      const auto 머리 = 머리해석(줄);
      if (!머리 || 머리->first != 파일.방앞12 || 머리->second != 파일.역할) {
        return {{}, 오류(형식("%d행: 다른 장부의 머리줄", 줄번호))};
      }
      continue;
    }
    auto 행 = 행해석(줄, 줄번호);
    if (!행) return {{}, 오류(형식("%d행: 행 형식 오류", 줄번호))};
    파일.줄들.push_back(std::move(*행));
  }
  return {std::move(파일), {}};
}

std::vector<장부줄> 마지막구간(const std::vector<장부줄>& 줄들, std::string_view 역할) {
  size_t 시작 = 0;
  std::optional<int64_t> 최대;
  for (size_t i = 0; i < 줄들.size(); ++i) {
    if (!주행(줄들[i], 역할)) continue;
    // A marked row whose number is not above the previous marked row's number starts a new run.
    // For example, viewer 보냄 numbers 1,2,1,2,3 at indexes 0–4 give 시작 = 2, and every row before
    // that index is dropped.
    if (최대 && 줄들[i].n <= *최대) 시작 = i;
    최대 = 줄들[i].n;
  }
  return {줄들.begin() + static_cast<std::ptrdiff_t>(시작), 줄들.end()};
}

대조결과 장부대조(const std::vector<장부줄>& 호스트, const std::vector<장부줄>& 뷰어) {
  std::map<int64_t, 칸> 칸들;
  for (const 장부줄& 줄 : 호스트) {
    // operator[] also creates entries for rows that fill no slot, such as a host 보냄. The judging
    // loop skips those entries.
    칸& c = 칸들[줄.n];
    if (줄.구분 == "재기점") {
      c.호스트재기점 = 줄;
    } else if (줄.구분 == "반영" && (!c.호스트반영 || 줄.판정 == "티")) {
      c.호스트반영 = 줄;
    }
  }
  std::vector<std::pair<size_t, int64_t>> 뷰어재기점들;
  for (size_t i = 0; i < 뷰어.size(); ++i) {
    const 장부줄& 줄 = 뷰어[i];
    칸& c = 칸들[줄.n];
    if (줄.구분 == "재기점") {
      c.뷰어재기점 = 줄;
      뷰어재기점들.emplace_back(i, 줄.n);
    } else if (줄.구분 == "보냄" || 줄.판정 == "티") {
      c.뷰어값 = 줄;
      c.뷰어값위치 = i;
    } else {
      c.뷰어옴 = 줄;
    }
  }

  대조결과 결과;
  const auto 어긋 = [&결과](int64_t n, std::string 이유, const std::optional<장부줄>& h,
                            const std::optional<장부줄>& v) {
    // Only the first call is kept, and the map iterates in ascending n, so the lowest diverging
    // number is reported.
    if (!결과.첫어긋남) 결과.첫어긋남 = 대조결과::어긋남{n, std::move(이유), h, v};
  };
  for (const auto& [n, c] : 칸들) {
    // A rebased number counts once and is judged only by its rebase rows.
    if (c.호스트재기점 || c.뷰어재기점) {
      ++결과.전체;
      if (!c.호스트재기점) {
        어긋(n, "재기점이 뷰어에만 있습니다", c.호스트반영, c.뷰어재기점);
      } else if (!c.뷰어재기점) {
        어긋(n, "재기점이 호스트에만 있습니다", c.호스트재기점, c.뷰어값);
      } else if (c.호스트재기점->사슬 != c.뷰어재기점->사슬) {
        어긋(n, "재기점 값이 다릅니다", c.호스트재기점, c.뷰어재기점);
      } else {
        ++결과.일치;
      }
      continue;
    }
    if (!c.호스트반영 && !c.뷰어값 && !c.뷰어옴) continue;
    ++결과.전체;
    const auto& 뷰어줄 = c.뷰어옴 ? c.뷰어옴 : c.뷰어값;
    if (!c.호스트반영) {
      어긋(n, "호스트에 반영 행이 없습니다", std::nullopt, 뷰어줄);
    } else if (!c.뷰어값) {
      어긋(n, "뷰어에 보냄 행이 없습니다", c.호스트반영, 뷰어줄);
    } else if (c.호스트반영->판정 != "티") {
      어긋(n, "호스트가 머리 불일치로 기록했습니다", c.호스트반영, 뷰어줄);
    } else if (c.뷰어옴) {
      어긋(n, "뷰어가 머리 불일치로 기록했습니다", c.호스트반영, 뷰어줄);
    } else if (c.호스트반영->길이 != c.뷰어값->길이 || c.호스트반영->해시 != c.뷰어값->해시) {
      어긋(n, "명령 본문이 다릅니다", c.호스트반영, c.뷰어값);
    } else if (c.호스트반영->사슬 != c.뷰어값->사슬 && !낡았나(뷰어재기점들, n, c.뷰어값위치)) {
      어긋(n, "사슬 값이 다릅니다", c.호스트반영, c.뷰어값);
    } else {
      ++결과.일치;
    }
  }
  return 결과;
}

std::string 대조문(std::string_view 방앞12, const 대조결과& 결과) {
  std::string 문 =
      형식("방 %.*s · 명령 %lld개 중 %lld개 일치\n", static_cast<int>(방앞12.size()), 방앞12.data(),
           static_cast<long long>(결과.전체), static_cast<long long>(결과.일치));
  if (!결과.첫어긋남) return 문;
  const auto& 어긋남 = *결과.첫어긋남;
  // When the divergence has no row for a side, that side prints as (없음).
  const auto 행문 = [](const char* 쪽, const std::optional<장부줄>& 줄) {
    if (!줄) return 형식("  %s: (없음)\n", 쪽);
    return 형식("  %s %d행: %s\n", 쪽, 줄->줄번호, 줄->원문.c_str());
  };
  문 += 형식("첫 불일치 n=%lld: %s\n", static_cast<long long>(어긋남.n), 어긋남.이유.c_str());
  문 += 행문("호스트", 어긋남.호스트);
  문 += 행문("뷰어", 어긋남.뷰어);
  return 문;
}

}  // namespace kelvra

// Chain ledger: one pipe-separated text file per day, room and role that
// records every event of the command chain, so that the host's and the
// viewer's files of one connection can be compared line by line.
//
// File name: <YYYYMMDD>-<room first 12>-<role>[-<file number from 2>].psv
// File content (UTF-8, LF line ends):
//   #xrv3-장부|판1|<room first 12>|<role>|<RFC 3339 local start time>
//   구분|n|시각ms|c_len|c_sha16|h_n|판정
//   one row per event, seven fields joined by "|" (장부행)
// A file rotates after 10,000 rows or 5 MiB (checked before each row).
//
// The ledger never reports an error: lines that cannot be written are lost.
// THREADING: 쓰기 may be called from any thread; it holds mu for the whole
// row (rotation, open, append, close), so rows never interleave.
#pragma once

#include <chrono>
#include <cstdint>
#include <memory>
#include <mutex>
#include <string>
#include <string_view>

#include "common/bytes.h"

namespace kelvra {

inline constexpr int64_t 장부최대행 = 10'000;
inline constexpr int64_t 장부최대바이트 = 5 * 1024 * 1024;
inline constexpr int 장부보관일 = 7;

// The configured folder if not empty; else <LOCALAPPDATA or the user's
// configuration folder>/KelvraRemote/장부. The role does not change it.
std::string 장부디렉토리(std::string_view 설정폴더, std::string_view 역할);

// The first 16 lowercase hexadecimal digits of SHA-256 of the body.
std::string c해시16(바이트뷰 본체);

// One row: the seven fields joined by "|", without a line end.
std::string 장부행(std::string_view 구분, int64_t n, int64_t 밀리초, int64_t 본체길이,
                   std::string_view 본체해시, std::string_view 사슬16진, std::string_view 판정);

// The header line and the column line, each ending in LF.
std::string 장부머리줄(std::string_view 방앞12, std::string_view 역할, std::string_view 시각문);

class 사슬장부 {
 public:
  사슬장부(const 사슬장부&) = delete;
  사슬장부& operator=(const 사슬장부&) = delete;

  // Appends one row (without line end), rotating first when the current file is full.
  void 쓰기(std::string_view 행);
  // Full path of the current file (UTF-8).
  std::string 경로값() const;
  // Rows written over all files by this writer.
  int64_t 줄수합() const;
  // Removes date-prefixed .psv files of the folder last modified more than
  // seven calendar days before 지금.
  void 오래된파일정리(std::chrono::system_clock::time_point 지금);

 private:
  friend std::unique_ptr<사슬장부> 사슬장부열기(std::string, std::string, std::string,
                                                std::chrono::system_clock::time_point);
  사슬장부() = default;
  void 새파일();  // requires mu (or sole ownership while opening)

  mutable std::mutex mu;
  std::string 디렉토리;  // set at opening, then read-only
  std::string 방앞12;
  std::string 역할;
  std::string 날짜;
  std::string 경로;      // guarded by mu
  int64_t 행수 = 0;      // guarded by mu
  int64_t 바이트 = 0;    // guarded by mu
  int64_t 회전번호 = 0;  // guarded by mu
  int64_t 줄수합_ = 0;   // guarded by mu
};

// Opens the ledger of one run: makes the folder, removes old files and starts
// (or continues) today's file. 지금 fixes the file date. Never fails.
std::unique_ptr<사슬장부> 사슬장부열기(
    std::string 디렉토리, std::string 방앞12, std::string 역할,
    std::chrono::system_clock::time_point 지금 = std::chrono::system_clock::now());

// For callers that may hold no ledger: both do nothing (or give "") for null.
void 장부쓰기(사슬장부* 장부, std::string_view 행);
std::string 장부경로(const 사슬장부* 장부);

}  // namespace kelvra

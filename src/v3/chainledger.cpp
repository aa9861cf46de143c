/*
 * Writes the chain ledger. Free functions format the rows and the header. 사슬장부열기 builds a 사슬장부,
 * makes its folder, removes old ledger files and starts or continues the day's file. Each 쓰기 takes
 * mu, rotates through 새파일 once a limit is reached, and then appends one row. File errors are
 * swallowed everywhere, and the counters advance only after a successful write.
 */
#include "v3/chainledger.h"

#include <filesystem>
#include <fstream>
#include <system_error>

#include "common/paths.h"
#include "common/timefmt.h"
#include "platform/crypto.h"
#include "platform/folders.h"

namespace kelvra {

namespace fs = std::filesystem;

namespace {

// A ledger file name: a date of eight digits, "-", and ".psv" at the end.
bool 장부파일이름인가(std::string_view 이름) {
  // Only index 8 and the ".psv" suffix are checked; a size above 9 keeps index 8 in range.
  return 이름.size() > 9 && 이름[8] == '-' && 이름.ends_with(".psv");
}

}  // namespace

std::string 장부디렉토리(std::string_view 설정폴더, std::string_view /*역할*/) {
  // A non-empty setting is returned exactly as given; the role argument is never read.
  if (!설정폴더.empty()) return std::string(설정폴더);
  return 경로문(경로로(사용자자료폴더()) / "KelvraRemote" / 경로로("장부"));
}

std::string c해시16(바이트뷰 본체) {
  const 요약256 요약 = sha256요약(본체);
  // Keeps the first 8 of the 32 digest bytes.
  return 십육진(바이트뷰(요약).first(8));
}

std::string 장부행(std::string_view 구분, int64_t n, int64_t 밀리초, int64_t 본체길이,
                   std::string_view 본체해시, std::string_view 사슬16진, std::string_view 판정) {
  std::string 행;
  행.append(구분).append("|").append(std::to_string(n)).append("|");
  행.append(std::to_string(밀리초)).append("|").append(std::to_string(본체길이)).append("|");
  행.append(본체해시).append("|").append(사슬16진).append("|").append(판정);
  return 행;
}

std::string 장부머리줄(std::string_view 방앞12, std::string_view 역할, std::string_view 시각문) {
  std::string 줄 = "#xrv3-장부|판1|";
  줄.append(방앞12).append("|").append(역할).append("|").append(시각문).append("\n");
  줄.append("구분|n|시각ms|c_len|c_sha16|h_n|판정\n");
  return 줄;
}

std::unique_ptr<사슬장부> 사슬장부열기(std::string 디렉토리, std::string 방앞12, std::string 역할,
                                       std::chrono::system_clock::time_point 지금) {
  // Uses new rather than make_unique because the constructor is private and only this friend
  // function may call it.
  std::unique_ptr<사슬장부> 장부(new 사슬장부());
  장부->디렉토리 = std::move(디렉토리);
  장부->방앞12 = std::move(방앞12);
  장부->역할 = std::move(역할);
  장부->날짜 = 날짜여덟자리(지금);
  std::error_code 오;
  // The error is ignored. If the folder cannot be made, later writes fail silently and the
  // counters stay at zero.
  fs::create_directories(경로로(장부->디렉토리), 오);
  장부->오래된파일정리(지금);
  // No other thread can see the object yet, but 새파일 requires mu, so the lock is still taken.
  std::lock_guard 잠금(장부->mu);
  장부->새파일();
  return 장부;
}

void 사슬장부::새파일() {
  std::string 이름 = 날짜 + "-" + 방앞12 + "-" + 역할;
  // When 회전번호 is 0 there is no suffix. After the first rotation it is 1 and the name ends in "-2",
  // so suffixes start at 2.
  if (회전번호 > 0) 이름 += "-" + std::to_string(회전번호 + 1);
  이름 += ".psv";
  const fs::path 파일 = 경로로(디렉토리) / 경로로(이름);
  경로 = 경로문(파일);
  행수 = 0;
  바이트 = 0;

  std::error_code 오;
  const auto 크기 = fs::file_size(파일, 오);
  // 행수 restarts at 0 for a continued file, while 바이트 includes the bytes already in it.
  if (!오 && 크기 > 0) {
    // An earlier run of the same day, room and role: continue its file.
    바이트 = static_cast<int64_t>(크기);
    return;
  }
  const std::string 머리 = 장부머리줄(방앞12, 역할, RFC3339시각(std::chrono::system_clock::now()));
  std::ofstream 출력(파일, std::ios::binary | std::ios::trunc);
  출력.write(머리.data(), static_cast<std::streamsize>(머리.size()));
  출력.close();
  // If the header write fails, 바이트 stays 0 and the permissions are left unchanged.
  if (!출력) return;
  fs::permissions(파일,
                  fs::perms::owner_read | fs::perms::owner_write | fs::perms::group_read |
                      fs::perms::others_read,
                  오);
  바이트 = static_cast<int64_t>(머리.size());
}

void 사슬장부::쓰기(std::string_view 행) {
  std::lock_guard 잠금(mu);
  // Limits are checked before the write, so a row is never split and a file may pass 장부최대바이트 by
  // one row.
  if (행수 >= 장부최대행 || 바이트 >= 장부최대바이트) {
    ++회전번호;
    새파일();
  }
  // One open/append/close per row, so readers see each row at once.
  std::ofstream 출력(경로로(경로), std::ios::binary | std::ios::app);
  if (!출력) return;
  출력.write(행.data(), static_cast<std::streamsize>(행.size()));
  출력.put('\n');
  출력.close();
  // A row whose write or close fails is dropped, not retried, and no counter moves.
  if (!출력) return;
  ++행수;
  ++줄수합_;
  // The extra 1 counts the '\n' written after the row.
  바이트 += static_cast<int64_t>(행.size()) + 1;
}

std::string 사슬장부::경로값() const {
  std::lock_guard 잠금(mu);
  return 경로;
}

int64_t 사슬장부::줄수합() const {
  std::lock_guard 잠금(mu);
  return 줄수합_;
}

void 사슬장부::오래된파일정리(std::chrono::system_clock::time_point 지금) {
  // Age comes from each file's last write time compared with 지금 minus 장부보관일 days. The date in the
  // name is never parsed.
  const auto 기준 = 며칠전(지금, 장부보관일);
  std::error_code 오;
  fs::directory_iterator 목록(경로로(디렉토리), 오);
  if (오) return;
  for (const fs::directory_entry& 항목 : 목록) {
    std::error_code 항목오;
    // An error on one entry skips only that entry and does not stop the scan.
    if (항목.is_directory(항목오)) continue;
    if (!장부파일이름인가(경로문(항목.path().filename()))) continue;
    const auto 수정 = 항목.last_write_time(항목오);
    if (항목오) continue;
    // Removal errors land in 항목오 and are ignored.
    if (std::chrono::file_clock::to_sys(수정) < 기준) fs::remove(항목.path(), 항목오);
  }
}

void 장부쓰기(사슬장부* 장부, std::string_view 행) {
  if (장부) 장부->쓰기(행);
}

std::string 장부경로(const 사슬장부* 장부) { return 장부 ? 장부->경로값() : std::string(); }

}  // namespace kelvra

/*
 * Builds and appends connection-log rows. It gathers machine info: the host name, OS/processor and
 * a sorted list of usable IPv4 interfaces. It picks the log path, formats each event as one
 * pipe-separated line, and appends it, writing the header line first when the file is missing or
 * empty.
 */
#include "host/ledger.h"

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <mutex>

#include "common/bytes.h"
#include "common/config.h"
#include "common/paths.h"
#include "common/text.h"
#include "common/timefmt.h"
#include "platform/folders.h"
#include "platform/system.h"

namespace kelvra {

namespace fs = std::filesystem;

namespace {

// The hex of each byte joined with colons; an empty address gives an empty string.
std::string 하드웨어문(const 바이트열& 주소) {
  std::string 문;
  for (size_t i = 0; i < 주소.size(); ++i) {
    if (i) 문 += ':';
    문 += 십육진(바이트뷰(&주소[i], 1));
  }
  return 문;
}

오류 시스템오류(const char* 무엇, const std::string& 경로) {
  return 오류만들기("%s %s: %s", 무엇, 경로.c_str(), std::strerror(errno));
}

}  // namespace

std::string 인터페이스목록문(const std::vector<네트워크인터페이스>& 목록) {
  std::vector<std::string> 항목들;
  for (const auto& 인터 : 목록) {
    // Skips interfaces that are down, loopback or without a hardware address.
    if (!인터.켜짐 || 인터.루프백 || 인터.하드웨어주소.empty()) continue;
    for (const auto& 주소 : 인터.주소들) {
      const auto v4 = IPv4로(주소.IP);
      // Leaves out non-IPv4 addresses and link-local 169.254.x.x ones.
      if (!v4 || ((*v4)[0] == 169 && (*v4)[1] == 254)) continue;
      const std::string 점 = 형식("%u.%u.%u.%u", (*v4)[0], (*v4)[1], (*v4)[2], (*v4)[3]);
      항목들.push_back(인터페이스항목(인터.이름, 점, 하드웨어문(인터.하드웨어주소)));
    }
  }
  // Sorting makes the string the same whatever order the system lists interfaces in.
  std::sort(항목들.begin(), 항목들.end());
  std::string 결과;
  for (const auto& 항목 : 항목들) 결과 += (결과.empty() ? "" : ";") + 항목;
  return 결과;
}

기기정보 내기기정보() {
  auto [목록, 오] = 네트워크인터페이스목록();
  // A failed enumeration gives an empty interface list rather than an error.
  if (오) 목록.clear();
  return {호스트이름(), 형식("%s/%s", 시스템이름(), 프로세서이름()), 인터페이스목록문(목록)};
}

// substr clamps the length, so ids shorter than 12 come back whole.
std::string 방앞12(std::string_view 방id) { return std::string(방id.substr(0, 12)); }

std::string 접속기록경로(std::string_view 설정경로) {
  if (!설정경로.empty()) return std::string(설정경로);
  const fs::path 폴더 = 경로로(사용자자료폴더()) / fs::path(u8"켈브라원격지원");
  return 경로문(폴더 / fs::path(u8"접속기록.psv"));
}

std::string 접속기록행(const 기록행& 행, std::chrono::system_clock::time_point 시각) {
  // Order: time, event, version, path and room prefix, then the five text fields passed through
  // 기록칸, then frames, damaged and errors, and the note last.
  std::string 줄 =
      RFC3339시각(시각) + "|" + 행.사건 + "|" + 버전 + "|" + 행.경로 + "|" + 방앞12(행.방id);
  for (const std::string* 칸 :
       {&행.정보.이름, &행.정보.OS, &행.정보.인터페이스, &행.상대, &행.끝점}) {
    줄 += "|" + 기록칸(*칸);
  }
  줄 += 형식("|%lld|%lld|%lld|", static_cast<long long>(행.프레임), static_cast<long long>(행.손상),
             static_cast<long long>(행.오류수));
  return 줄 + 기록칸(행.비고);
}

오류 기록덧쓰기(const std::string& 경로, std::string_view 줄) {
  // Without the lock two tasks starting a new file could both see it empty
  // and both write the header line.
  static std::mutex 머리잠금;
  const fs::path 파일 = 경로로(경로);
  std::error_code 오;
  if (파일.has_parent_path()) {
    // create_directories does not fail on a folder that already exists, so this runs on every
    // call.
    fs::create_directories(파일.parent_path(), 오);
    if (오)
      return 오류만들기("mkdir %s: %s", 경로문(파일.parent_path()).c_str(), 오.message().c_str());
  }
  std::lock_guard 잠금(머리잠금);
  const auto 크기 = fs::file_size(파일, 오);
  // A size error (missing file) or an empty file both get the header line first.
  const bool 머리필요 = 오 || 크기 == 0;
  // Append mode: every write lands at the end, whoever else appends.
  std::ofstream 출력(파일, std::ios::binary | std::ios::app);
  if (!출력) return 시스템오류("open", 경로);
  std::string 쓸것;
  if (머리필요) 쓸것 = std::string(접속기록머리줄) + "\n";
  쓸것 += 줄;
  쓸것 += '\n';
  출력.write(쓸것.data(), static_cast<std::streamsize>(쓸것.size()));
  출력.close();
  // close flushes the stream, so checking it after close also catches failed writes.
  if (!출력) return 시스템오류("write", 경로);
  return {};
}

}  // namespace kelvra

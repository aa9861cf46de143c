// The connection log: a pipe-separated text file with one row per event of a
// room (start, viewer in and out, path changes, end), and the device
// information every row carries.
//
// File layout (UTF-8, every line ends with one line feed):
//   시각|사건|버전|경로|방|내이름|내OS|내인터페이스|상대|상대끝점|프레임|손상|오류|비고
//   then one row of exactly 14 fields per event. Name, system, interfaces,
//   peer, endpoint and note pass through 기록칸, so a row never has more.
#pragma once

#include <chrono>
#include <string>
#include <string_view>
#include <vector>

#include "common/error.h"
#include "common/psv.h"
#include "platform/netif.h"

namespace kelvra {

inline constexpr char 접속기록머리줄[] =
    "시각|사건|버전|경로|방|내이름|내OS|내인터페이스|상대|상대끝점|프레임|손상|오류|비고";

struct 기기정보 {
  std::string 이름;
  std::string OS;
  std::string 인터페이스;  // sorted entries joined by ";", empty when none
};

// This PC: host name, system/processor, usable IPv4 interfaces.
기기정보 내기기정보();

// The usable IPv4 interfaces of 목록 as sorted "이름=주소/하드웨어" entries
// joined by ";": up, not loopback, with a hardware address; IPv4 (or
// IPv4-mapped) addresses only, link-local 169.254/16 skipped.
std::string 인터페이스목록문(const std::vector<네트워크인터페이스>& 목록);

// The first 12 characters of a room id (all of it when shorter).
std::string 방앞12(std::string_view 방id);

// The Log setting when set, else <user data folder>/켈브라원격지원/접속기록.psv.
std::string 접속기록경로(std::string_view 설정경로);

// One row's fields besides the time, which 접속기록행 stamps itself.
struct 기록행 {
  std::string 사건, 경로, 방id;
  기기정보 정보;
  std::string 상대, 끝점;
  int64_t 프레임 = 0, 손상 = 0, 오류수 = 0;
  std::string 비고;
};

// The whole row text (without the line feed) at time 시각.
std::string 접속기록행(const 기록행& 행, std::chrono::system_clock::time_point 시각);

// Appends 줄 and a line feed to the file at 경로, creating its folders, and
// the header line first when the file is missing or empty. Safe from any
// thread: the header test and the row are one step under a process-wide lock.
오류 기록덧쓰기(const std::string& 경로, std::string_view 줄);

}  // namespace kelvra

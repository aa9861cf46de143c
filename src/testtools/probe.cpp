/*
 * Drives the relay probe: after logging in, opening a room and joining it, it sends random bodies
 * one at a time, fetches each back and compares them. 탐침실행 owns the room and the cursor, 한본문 does
 * one round and reports it on the console, and 되받기 retries the fetch. When a body differs, 삽입위치
 * explains it as bytes inserted into the sent body, and the report checks those positions against
 * the 4095/4096 multiples.
 */
#include "testtools/probe.h"

#include <chrono>
#include <cstdlib>
#include <thread>

#include "common/text.h"
#include "console/console.h"
#include "relay/protocol.h"
#include "relay/relay.h"
#include "testtools/runners.h"
#include "testtools/toolcommon.h"

namespace kelvra {
namespace {

constexpr int64_t 기본개수 = 8;
constexpr int64_t 기본크기 = 118195;
constexpr int 되받기시도 = 20;
constexpr auto 되받기간격 = std::chrono::milliseconds(100);
constexpr size_t 보일위치수 = 6;

// Insertions on these multiples point at a relay path that cuts bodies into
// chunks of 4095 or 4096 bytes.
bool 조각배수(int64_t 위치) { return 위치 % 4095 == 0 || 위치 % 4096 == 0; }

// Lists at most 보일위치수 insertions as "position(hex byte)", separated by spaces. 위치 and 바이트 are
// pushed in pairs, so index k is valid in both.
std::string 앞위치들(const 삽입분석& 분석) {
  std::string 글;
  for (size_t k = 0; k < 분석.위치.size() && k < 보일위치수; ++k) {
    if (k > 0) 글 += ' ';
    글 += 형식("%lld(%02x)", static_cast<long long>(분석.위치[k]), 분석.바이트[k]);
  }
  return 글;
}

// Joins the two diagnostic header values. Trimming drops the lone space when either value is
// absent or empty.
std::string 진단머리(const 응답& 답) {
  return 다듬기(답.머리값(자취머리) + " " + 답.머리값(티어머리));
}

// Fetches the newest body above 커서, trying up to 20 times.
받은몸 되받기(릴레이& 릴, int64_t 커서) {
  받은몸 받음;
  for (int 시도 = 0; 시도 < 되받기시도; ++시도) {
    받음 = 릴.프레임원본받기(커서);
    // An error or an empty body counts as not there yet: it sleeps 되받기간격 and tries again, so a
    // miss costs about 2 s in all.
    if (!받음.오 && !받음.몸.empty()) return 받음;
    std::this_thread::sleep_for(되받기간격);
  }
  // An empty body is how callers see the failure. 오 keeps the last attempt's error, which may be
  // none.
  받음.몸.clear();
  return 받음;
}

// One body up and back; reports it and moves the cursor. Only a failure of
// the random source ends the run; every other failure is reported and passed.
오류 한본문(릴레이& 릴, int64_t 번호, size_t 크기, int64_t& 커서, int64_t& 손상) {
  바이트열 몸(크기);
  if (오류 오 = 난수채우기(몸)) return 오;

  const auto 앞 = std::chrono::steady_clock::now();
  const auto [올림, 올림오] = 릴.원본올리기(몸);
  const auto 걸림 =
      std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now() - 앞);
  if (올림오 || 올림.상태 != 200) {
    콘솔줄(형식("#%lld 올리기 실패 %s %d", static_cast<long long>(번호), 오류글(올림오).c_str(),
                올림.상태));
    return {};
  }
  const std::string 머리 = 진단머리(올림);

  const 받은몸 받음 = 되받기(릴, 커서);
  if (받음.몸.empty()) {
    콘솔줄(형식("#%lld 되받기 실패 %s", static_cast<long long>(번호), 오류글(받음.오).c_str()));
    return {};
  }
  // The cursor moves only when the fetch gave a sequence number, so the next fetch asks for bodies
  // above this one.
  if (받음.순번 >= 0) 커서 = 받음.순번;
  if (받음.몸 == 몸) {
    콘솔줄(형식("#%lld 일치 %zuB 올리기 %lldms 응답[%s]", static_cast<long long>(번호),
                받음.몸.size(), static_cast<long long>(걸림.count()), 머리.c_str()));
    return {};
  }
  const 삽입분석 분석 = 삽입위치(몸, 받음.몸);
  int64_t 배수 = 0;
  // Counts the insertions that lie on a multiple of 4095 or 4096. Position 0 also counts, since 0
  // is a multiple of both.
  for (const int64_t 위치 : 분석.위치) 배수 += 조각배수(위치) ? 1 : 0;
  콘솔줄(형식(
      "#%lld 손상 원본 %zuB → 저장 %zuB (+%lld) 끼어든 수 %zu · 4095/4096 배수 %lld · "
      "처음 %s %s 응답[%s]",
      static_cast<long long>(번호), 몸.size(), 받음.몸.size(),
      static_cast<long long>(받음.몸.size()) - static_cast<long long>(몸.size()), 분석.위치.size(),
      static_cast<long long>(배수), 앞위치들(분석).c_str(), 분석.문.c_str(), 머리.c_str()));
  ++손상;
  return {};
}

}  // namespace

삽입분석 삽입위치(바이트뷰 보낸것, 바이트뷰 저장된것) {
  삽입분석 결과;
  size_t i = 0, j = 0;
  for (; i < 보낸것.size() && j < 저장된것.size(); ++j) {
    if (보낸것[i] == 저장된것[j]) {
      ++i;
    } else if (j + 1 < 저장된것.size() && 저장된것[j + 1] == 보낸것[i]) {
      결과.위치.push_back(static_cast<int64_t>(i));
      결과.바이트.push_back(저장된것[j]);
    } else {
      결과.문 = 형식("단순 삽입 아님: 원본[%zu]=%02x 저장[%zu]=%02x", i, 보낸것[i], j, 저장된것[j]);
      return 결과;
    }
  }
  for (; j < 저장된것.size(); ++j) {
    결과.위치.push_back(static_cast<int64_t>(보낸것.size()));
    결과.바이트.push_back(저장된것[j]);
  }
  return 결과;
}

오류 탐침실행(설정 cfg) {
  const auto [아이디, 비밀번호, 환경오] = 심사자환경();
  if (환경오) return 환경오;
  // A frame count or size below 1 falls back to the defaults, and an empty code gets a generated
  // one.
  const int64_t 개수 = cfg.Frames < 1 ? 기본개수 : cfg.Frames;
  const size_t 크기 = static_cast<size_t>(cfg.탐침크기 < 1 ? 기본크기 : cfg.탐침크기);
  const std::string 코드 = cfg.코드.empty() ? 코드생성() : cfg.코드;
  const auto 릴 = 릴레이만들기(cfg.Origin, 코드);

  const auto [토큰, 로그인오] = 릴->로그인(아이디, 비밀번호);
  if (로그인오 || 토큰.empty()) return 오류("로그인 실패: " + 오류글(로그인오));

  const auto [열림, 열기오] = 릴->방열기("탐침");
  if (열기오 || 열림.상태 != 200) {
    return 오류만들기("방 열기 실패: %s %d", 오류글(열기오).c_str(), 열림.상태);
  }
  // The room is ours from here on: close it on every way out.
  struct 닫개 {
    릴레이& 릴;
    ~닫개() { 릴.닫기(); }
  } 닫기{*릴};

  const auto [입장, 입장오] = 릴->입장();
  if (입장오 || 입장.상태 != 200) {
    return 오류만들기("입장 실패: %s %d", 오류글(입장오).c_str(), 입장.상태);
  }
  콘솔줄(형식("탐침 시작 · 본문 %zuB × %lld · 티어 %s", 크기, static_cast<long long>(개수),
              릴->티어().c_str()));

  int64_t 커서 = 0, 손상 = 0;
  for (int64_t 번호 = 1; 번호 <= 개수; ++번호) {
    if (오류 오 = 한본문(*릴, 번호, 크기, 커서, 손상)) return 오;
  }
  콘솔줄(
      형식("탐침 끝 · 손상 %lld/%lld", static_cast<long long>(손상), static_cast<long long>(개수)));
  return {};
}

}  // namespace kelvra

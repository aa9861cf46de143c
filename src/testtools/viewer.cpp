/*
 * Runs the v1 viewer: after the same settings, environment, login and join checks, it polls the
 * relay's frame channel and opens each body with the room key. Good bodies are saved as numbered
 * JPEG files until the target count or 60 s. Damaged bodies are fetched a second time so the log
 * can show whether the relay returns the same body under the same number, and they count as
 * damage, not as received frames. On success it uploads one pointer-move input batch, waits half a
 * second and logs the room's state.
 */
#include <chrono>
#include <filesystem>
#include <fstream>
#include <thread>

#include "common/paths.h"
#include "common/text.h"
#include "console/console.h"
#include "platform/crypto.h"
#include "relay/protocol.h"
#include "relay/relay.h"
#include "testtools/runners.h"
#include "testtools/toolcommon.h"

namespace kelvra {
namespace {

namespace fs = std::filesystem;
using 시계 = std::chrono::steady_clock;

// Used when Frames is below 1.
constexpr int64_t 기본목표 = 3;
constexpr auto 수신마감 = std::chrono::seconds(60);
constexpr auto 폴링간격 = std::chrono::milliseconds(150);
constexpr auto 상태전대기 = std::chrono::milliseconds(500);
// A pointer move to the middle of the screen, as one v1 input batch.
constexpr char 시험입력[] = R"([{"t":"move","x":0.5,"y":0.5}])";

std::string 본문글(const 바이트열& 몸) { return 문자열로(몸); }

// Bodies of different sizes never match. Equal sizes are compared by SHA-256 digest.
bool 같은본문(const 바이트열& 가, const 바이트열& 나) {
  if (가.size() != 나.size()) return false;
  return sha256요약(가) == sha256요약(나);
}

// Truncates any earlier file. A failed permission change is ignored through ec.
오류 프레임쓰기(const fs::path& 경로, const 바이트열& 내용) {
  std::ofstream 파일(경로, std::ios::binary | std::ios::trunc);
  파일.write(reinterpret_cast<const char*>(내용.data()), static_cast<std::streamsize>(내용.size()));
  파일.close();
  if (!파일) return 오류(형식("open %s: 쓰지 못했습니다", 경로문(경로).c_str()));
  std::error_code ec;
  fs::permissions(경로,
                  fs::perms::owner_read | fs::perms::owner_write | fs::perms::group_read |
                      fs::perms::others_read,
                  ec);
  return {};
}

struct 수신기록 {
  int64_t 받음 = 0;
  int64_t 손상 = 0;
};

// Receives up to 목표 frames within the deadline and saves them in 폴더.
std::pair<수신기록, 오류> 프레임받기(릴레이& 릴, int64_t 목표, const fs::path& 폴더) {
  수신기록 기록;
  const auto 시작 = 시계::now();
  const auto 마감 = 시작 + 수신마감;
  int64_t 커서 = 0;
  while (기록.받음 < 목표 && 시계::now() < 마감) {
    const 받은몸 첫 = 릴.프레임원본받기(커서);
    if (첫.오) return {기록, 감싸기("프레임 받기 오류: ", 첫.오)};
    if (첫.몸.empty()) {
      std::this_thread::sleep_for(폴링간격);
      continue;
    }
    const auto [평문, 개봉오] = 개봉(첫.몸, 릴.암호키());
    if (!개봉오) {
      ++기록.받음;
      if (오류 오 =
              프레임쓰기(폴더 / 형식("frame-%lld.jpg", static_cast<long long>(기록.받음)), 평문)) {
        return {기록, 오};
      }
      const auto 경과 =
          std::chrono::duration_cast<std::chrono::milliseconds>(시계::now() - 시작).count();
      콘솔줄(형식("프레임 %lld 저장 seq=%lld %zuB 경과ms=%lld", static_cast<long long>(기록.받음),
                  static_cast<long long>(첫.순번), 평문.size(), static_cast<long long>(경과)));
      if (첫.순번 >= 0) 커서 = 첫.순번;  // a body without a number leaves the cursor
      std::this_thread::sleep_for(폴링간격);
      continue;
    }
    // Damaged: fetch again to tell a relay that altered the body from one
    // that hands out something else.
    const 받은몸 둘 = 릴.프레임원본받기(커서);
    const bool 둘있음 = !둘.몸.empty();
    // Same means a nonempty second fetch with the same number and an identical body. 재개봉 shows "-"
    // when nothing came back.
    const bool 같음 = 둘있음 && 둘.순번 == 첫.순번 && 같은본문(첫.몸, 둘.몸);
    const char* 재개봉 = !둘있음 ? "-" : 개봉(둘.몸, 릴.암호키()).second ? "실패" : "성공";
    콘솔줄(형식("손상 프레임 seq=%lld 크기=%zu · 재수신 seq=%lld 크기=%zu 같은본문=%s 재개봉=%s",
                static_cast<long long>(첫.순번), 첫.몸.size(), static_cast<long long>(둘.순번),
                둘.몸.size(), 같음 ? "true" : "false", 재개봉));
    ++기록.손상;
    // Only a damaged body whose number repeats, and is 0 or more, is skipped. Otherwise the cursor
    // stays and the frame is fetched again.
    if ((같음 || 둘.순번 == 첫.순번) && 첫.순번 >= 0) 커서 = 첫.순번;
    std::this_thread::sleep_for(폴링간격);
  }
  return {기록, {}};
}

}  // namespace

오류 레거시뷰어실행(설정 cfg) {
  if (cfg.코드.empty()) return 오류("view 모드는 -code 가 필요합니다");
  const auto [아이디, 비밀번호, 환경오] = 심사자환경();
  if (환경오) return 환경오;
  if (cfg.Out.empty()) return 오류("view 모드는 -out <디렉토리> 가 필요합니다");
  if (오류 오 = 폴더만들기(cfg.Out)) return 오;

  const auto 릴 = 릴레이만들기(cfg.Origin, cfg.코드);
  const auto [토큰, 로그인오] = 릴->로그인(아이디, 비밀번호);
  if (로그인오) return 감싸기("로그인 오류: ", 로그인오);
  if (토큰.empty()) return 오류("로그인 실패 (토큰 없음)");
  // Only the lengths: the credentials and the token stay off the console.
  콘솔줄(형식("로그인 티 · 아이디 길이 %zu · 비밀번호 길이 %zu · 토큰 길이 %zu", 아이디.size(),
              비밀번호.size(), 토큰.size()));

  const auto [입장, 입장오] = 릴->입장();
  if (입장오) return 감싸기("입장 오류: ", 입장오);
  if (입장.상태 != 200) return 오류(형식("입장 실패 %d %s", 입장.상태, 본문글(입장.몸).c_str()));
  콘솔줄(형식("입장 200 · 티어 %s", 릴->티어().c_str()));

  const int64_t 목표 = cfg.Frames < 1 ? 기본목표 : cfg.Frames;
  const auto [기록, 수신오] = 프레임받기(*릴, 목표, 경로로(cfg.Out));
  if (수신오) return 수신오;
  콘솔줄(형식("프레임 수신 %lld · 손상 %lld", static_cast<long long>(기록.받음),
              static_cast<long long>(기록.손상)));
  // A shortfall is an error that reports received, target and damaged counts.
  if (기록.받음 < 목표) {
    return 오류(형식("프레임 %lld/%lld 만 받았습니다 (60초 마감, 손상 %lld)",
                     static_cast<long long>(기록.받음), static_cast<long long>(목표),
                     static_cast<long long>(기록.손상)));
  }

  const auto [입력답, 입력오] = 릴->입력올리기(바이트로(시험입력));
  if (입력오) return 감싸기("입력 올리기 오류: ", 입력오);
  콘솔줄(형식("입력 올리기 %d %s", 입력답.상태, 본문글(입력답.몸).c_str()));
  if (입력답.상태 != 200) return 오류(형식("입력 올리기 실패 %d", 입력답.상태));

  // Waits so the state read can reflect the uploaded input.
  std::this_thread::sleep_for(상태전대기);
  const auto [상태답, 상태오] = 릴->상태();
  if (상태오) return 상태오;
  콘솔줄(형식("상태 %d %s", 상태답.상태, 본문글(상태답.몸).c_str()));
  return {};
}

}  // namespace kelvra

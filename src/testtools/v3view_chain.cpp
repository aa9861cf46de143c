// The viewer's commands, its side of the command chain, acknowledgements,
// key-frame requests, and the one outgoing path for everything it seals.
#include <algorithm>

#include "common/text.h"
#include "console/console.h"
#include "testtools/v3view.h"

namespace kelvra {
namespace {

using namespace std::chrono_literals;

// Shortest gap between two resends; a call to 재전송 that comes sooner does nothing.
constexpr auto 재전송간격 = 300ms;
// Reason-1 key-frame requests go out at most once per this many milliseconds.
constexpr int64_t 기준없음간격ms = 1000;
constexpr auto 확인주기 = 100ms;
constexpr int 올리기시도 = 3;
constexpr auto 올리기재시도 = 200ms;
constexpr int64_t 직결틀머리 = 5;

// Padded Base64 length of n bytes: 10 bytes give (12 / 3) * 4 = 16.
int64_t b64길이(size_t n) { return static_cast<int64_t>((n + 2) / 3 * 4); }

}  // namespace

// Picks one of six fixed event lists by i mod 6, so i = 7 repeats the list for i = 1.
std::vector<이벤트v3> 시험명령(int64_t i) {
  switch (i % 6) {
    case 0:
      return {{1, 0, 3280, 3280}};
    case 1:
      return {{1, 16, 40, -30}, {2, 8}};
    case 2:
      return {{3, 40}};
    case 3:
      return {{7, 0, 8, 27}, {8, 30, 8, 27}};
    case 4:
      return {{6, 0, 0, 0, 0, -3}};
    default:
      return {{1, 0, -100, 50}};
  }
}

// Compares only as many leading bytes of the chain value as the head holds.
bool 재기점머리같음(const 사슬값& 값, const 사슬머리& 머리값) {
  return std::equal(머리값.begin(), 머리값.end(), 값.begin());
}

// Numbers the command from 1, folds its body into the chain and keeps the head, body and send time
// under that number. The chain advances even when nothing can leave, as before an advertisement.
int64_t v3뷰어::명령보내기(const std::vector<이벤트v3>& 이벤트들) {
  const 바이트열 본체 = 명령본체(이벤트들);
  int64_t n = 0;
  사슬값 새사슬{};
  {
    std::lock_guard 잠금(mu);
    n = ++보낸n;
    사슬 = 사슬다음(사슬, 본체);
    새사슬 = 사슬;
    머리[n] = 사슬;
    명령[n] = 본체;
    송신시각[n] = 지금();
    // Drops the entry 뷰어명령창 numbers back, so only that window stays resendable: with 256, sending
    // command 300 removes 44.
    머리.erase(n - 뷰어명령창);
    명령.erase(n - 뷰어명령창);
    송신시각.erase(n - 뷰어명령창);
  }
  장부쓰기(장부.get(), 장부행("보냄", n, 경과ms(), static_cast<int64_t>(본체.size()), c해시16(본체),
                              십육진(새사슬), "티"));
  명령내보내기(n, false);
  return n;
}

// The step is measured from the last number streamed. In-order sends carry 1, and the first
// command resent after a carries n - a.
void v3뷰어::명령내보내기(int64_t n, bool /*재전송중: sent the same way*/) {
  바이트열 본체;
  사슬값 값{};
  int64_t p = 0;
  {
    std::lock_guard 잠금(mu);
    p = 스트림n;
    스트림n = n;
    const auto 본체찾음 = 명령.find(n);
    const auto 머리찾음 = 머리.find(n);
    if (본체찾음 == 명령.end() || 머리찾음 == 머리.end()) return;
    본체 = 본체찾음->second;
    값 = 머리찾음->second;
  }
  제어내보내기(8, 명령인코드(n - p, 본체, kelvra::머리(값)));
}

// Restreams every held command after a, at most once per 재전송간격. A call with a at or past 보낸n
// returns before the throttle is set.
void v3뷰어::재전송(int64_t a) {
  std::vector<int64_t> 보낼것;
  {
    std::lock_guard 잠금(mu);
    const 시각 이제 = 지금();
    if (마지막재전송 && 이제 - *마지막재전송 < 재전송간격) return;
    if (a >= 보낸n) return;
    마지막재전송 = 이제;
    스트림n = a;
    for (int64_t n = a + 1; n <= 보낸n; ++n) {
      if (명령.contains(n)) 보낼것.push_back(n);
    }
  }
  // Sent after unlocking, because 명령내보내기 takes mu itself.
  for (int64_t n : 보낼것) 명령내보내기(n, true);
}

void v3뷰어::불일치행(int64_t n, const 사슬머리& 머리값) {
  장부쓰기(장부.get(), 장부행("반영", n, 경과ms(), 0, "-", 십육진(머리값), "옴"));
}

// If the stored head matches the host's, what follows is resent. Otherwise a matching rebase value
// is adopted when allowed, and anything else counts as a mismatch.
void v3뷰어::호스트사슬위치(int64_t Δ, bool 재기점허용, const 사슬머리& 머리값) {
  int64_t n = 0;
  std::optional<사슬값> 값;
  {
    std::lock_guard 잠금(mu);
    호스트알린n += Δ;
    n = 호스트알린n;
    if (const auto 찾음 = 머리.find(n); 찾음 != 머리.end()) 값 = 찾음->second;
  }
  if (값 && 재기점머리같음(*값, 머리값)) {
    재전송(n);
    return;
  }
  if (재기점허용) {
    const 사슬값 c = 사슬재기점(키, 방, n);
    if (재기점머리같음(c, 머리값)) {
      재기점채택(n, c);
      return;
    }
  }
  ++사슬불일치;
  불일치행(n, 머리값);
}

// Rebuilds every later head from the stored bodies and moves 사슬 to the newest, so the next command
// chains from c.
void v3뷰어::재기점채택(int64_t n, const 사슬값& c) {
  {
    std::lock_guard 잠금(mu);
    머리[n] = c;
    for (int64_t k = n + 1; k <= 보낸n; ++k) {
      const auto 본체 = 명령.find(k);
      const auto 앞 = 머리.find(k - 1);
      if (본체 == 명령.end() || 앞 == 머리.end()) continue;
      머리[k] = 사슬다음(앞->second, 본체->second);
    }
    if (const auto 끝 = 머리.find(보낸n); 끝 != 머리.end()) 사슬 = 끝->second;
  }
  장부쓰기(장부.get(), 장부행("재기점", n, 경과ms(), 0, "-", 십육진(c), "음"));
  콘솔줄(형식("[v3] 장부 재기점 n=%lld 적용", static_cast<long long>(n)));
  재전송(n);
}

// Finds the held command whose head equals the host's, first by number a and otherwise by head. A
// first confirmation records the delay and raises 확인n; a wrong head tries a rebase at a before a
// mismatch is counted.
void v3뷰어::반영대조(int64_t a, const 사슬머리& 머리값) {
  std::optional<사슬값> 값;
  std::optional<시각> 보낸때;
  int64_t 내보낸n = 0;
  {
    std::lock_guard 잠금(mu);
    내보낸n = 보낸n;
    auto 찾음 = 머리.find(a);
    if (찾음 == 머리.end() || !재기점머리같음(찾음->second, 머리값)) {
      // The host may count commands differently (after a rebase): the head
      // names the command.
      for (const auto& [k, v] : 머리) {
        if (k >= 1 && 재기점머리같음(v, 머리값)) {
          a = k;
          break;
        }
      }
      찾음 = 머리.find(a);
    }
    if (찾음 != 머리.end()) 값 = 찾음->second;
    if (const auto 때 = 송신시각.find(a); 때 != 송신시각.end()) 보낸때 = 때->second;
    if (확인n >= a && 값 && 재기점머리같음(*값, 머리값)) return;
  }
  // The relay hands a new viewer the newest screen of the room, which may
  // still be one made for the viewer before: it names commands this viewer
  // never sent, under a head none of its own has. Nothing to compare.
  if (!값 && a > 내보낸n && !재기점머리같음(사슬재기점(키, 방, a), 머리값)) return;
  ++사슬검사;
  if (!값 || !재기점머리같음(*값, 머리값)) {
    const 사슬값 c = 사슬재기점(키, 방, a);
    if (재기점머리같음(c, 머리값)) {
      재기점채택(a, c);
    } else {
      ++사슬불일치;
      불일치행(a, 머리값);
    }
    return;
  }
  if (!보낸때) return;
  // 250000 µs is kept as 250.0 ms.
  const auto 지연us = std::chrono::duration_cast<std::chrono::microseconds>(지금() - *보낸때);
  바이트열 본체;
  {
    std::lock_guard 잠금(mu);
    지연ms.push_back(static_cast<double>(지연us.count()) / 1000.0);
    확인n = std::max(확인n, a);
    if (const auto 찾음 = 명령.find(a); 찾음 != 명령.end()) 본체 = 찾음->second;
  }
  장부쓰기(장부.get(), 장부행("반영", a, 경과ms(), static_cast<int64_t>(본체.size()), c해시16(본체),
                              십육진(*값), "티"));
}

void v3뷰어::방없어짐() {
  if (!방사라짐.exchange(true)) 콘솔줄("[v3] 방이 사라졌습니다 (서버 404)");
  ctx.취소();
}

// Reason 1 is limited by compare-and-swap on 기준없음요청, so callers racing within a second send only
// once. Other reasons are not limited.
void v3뷰어::재동기요청(int64_t 이유) {
  if (이유 == 1) {
    const int64_t 이제 = 시계ms();
    int64_t 이전 = 기준없음요청.load();
    do {
      if (이제 - 이전 < 기준없음간격ms) return;
    } while (!기준없음요청.compare_exchange_weak(이전, 이제));
  }
  ++키요청수;
  마지막키요청 = 시계ms();
  동기 요청;
  요청.형 = 동기재요청;
  요청.이유 = 이유;
  {
    std::lock_guard 잠금(mu);
    요청.머리 = kelvra::머리(사슬);
  }
  제어내보내기(9, 동기인코드(요청));
}

// Sequences 3, 5, 5, 6, 9 give steps 3, 2, 0, 1, 3. Without a current screen nothing is sent or
// counted.
void v3뷰어::확인보내기() {
  동기 확인;
  확인.형 = 동기확인;
  {
    std::lock_guard 잠금(mu);
    if (!현재) return;
    const uint32_t s = 현재->순번;
    if (s > 마지막확인보냄) 확인.화면순번Δ = s - 마지막확인보냄;
    // The first acknowledgements repeat the echo in case the opening one was lost.
    if (확인횟수 < 3 && 광고값) {
      확인.메아리있음 = true;
      확인.메아리 = 광고값->호스트챌린지;
    }
    ++확인횟수;
    if (s > 마지막확인보냄) {
      마지막확인보냄 = s;
      최근확인.push_front(s);
      if (최근확인.size() > 최근확인최대) 최근확인.pop_back();
    }
    확인필요 = false;
  }
  제어내보내기(9, 동기인코드(확인));
}

void v3뷰어::확인루프(const 문맥& 맥) {
  while (맥.기다리기(확인주기)) {
    bool 보낼까 = false;
    {
      std::lock_guard 잠금(mu);
      보낼까 = 확인필요 && !직결;
    }
    if (보낼까) 확인보내기();
  }
}

// The lock slot is kind - 7. A sealing error drops the message silently.
void v3뷰어::제어내보내기(uint8_t 종류, 바이트뷰 평문) {
  // Held through the send on purpose (see 송출순서); only this kind waits.
  std::lock_guard 순서(송출순서.at(종류 - 7));
  const auto 봉인됨 = 송신->봉인(종류, 평문);
  if (봉인됨.오) return;
  봉인내보내기(종류, 봉인됨.봉투);
}

// A direct write that reports no error counts the envelope plus 직결틀머리 bytes. Otherwise the relay
// gets up to 올리기시도 uploads: a 200 counts the Base64 length (100 bytes as 136), and a 404 ends the
// room.
void v3뷰어::봉인내보내기(uint8_t 종류, 바이트뷰 봉투) {
  직결포인터 연결;
  {
    std::lock_guard 잠금(mu);
    연결 = 직결;
  }
  if (연결 && !연결->쓰기(종류, 봉투)) {
    보낸바이트 += static_cast<int64_t>(봉투.size()) + 직결틀머리;
    return;
  }
  // Before an advertisement nothing is uploaded, and nothing is counted as an error.
  if (!광고인가()) return;
  for (int 시도 = 1; 시도 <= 올리기시도; ++시도) {
    const auto [답, 오] = rl->입력올리기v3(봉투);
    if (!오 && 답.상태 == 200) {
      보낸바이트 += b64길이(봉투.size());
      return;
    }
    if (!오 && 답.상태 == 404) {
      방없어짐();
      return;
    }
    if (시도 < 올리기시도) ctx.기다리기(올리기재시도);
  }
  ++오류수;
}

}  // namespace kelvra

// How the viewer's messages move: the hello, relay polling, and the direct
// connection in both directions with its heartbeat.
#include <cstdio>
#include <cstdlib>

#include "common/text.h"
#include "console/console.h"
#include "lan/endpoints.h"
#include "testtools/toolcommon.h"
#include "testtools/v3view.h"
#include "v3/transition.h"

namespace kelvra {
namespace {

using namespace std::chrono_literals;

// The hello is uploaded up to 5 times, 300 ms apart. A re-hello is considered every 2 s and sent
// after 90 s without a direct connection. Relay frames poll at 150 ms for 3 s after the last one,
// then 600 ms. Heartbeats go out after 900 ms of send silence, and 3 s without receipt drops the
// connection.
constexpr int64_t 뷰어앱판 = 210;
constexpr int 안녕시도 = 5;
constexpr auto 안녕재시도 = 300ms;
constexpr auto 재안녕주기 = 2s;
constexpr auto 재안녕간격 = 90s;
constexpr auto 직결중폴링 = 300ms;
constexpr auto 빠른폴링 = 150ms;
constexpr auto 느린폴링 = 600ms;
constexpr auto 유휴한계 = 3s;
constexpr auto 블롭직결간격 = 2s;
constexpr auto 블롭간격 = 300ms;
constexpr auto 하트비트주기 = 1s;
constexpr auto 무수신한계 = 3s;
constexpr auto 하트비트간격 = 900ms;
constexpr auto 다이얼기한 = 1500ms;
constexpr auto 첫프레임기한 = 1500ms;
constexpr auto 다이얼후쉼 = 2s;
constexpr int64_t 직결틀머리 = 5;
constexpr uint8_t 동기종류 = 9;

}  // namespace

// Each hello carries a fresh challenge and reverse token. With a listener, the endpoints are
// advertised and the token is registered so the host can dial back.
오류 v3뷰어::안녕보내기() {
  동기 안녕;
  안녕.형 = 동기안녕;
  안녕.앱판 = 뷰어앱판;
  안녕.원하는모드 = 0;
  안녕.신원 = 신원본;
  안녕.챌린지 = 난수16();
  안녕.역방향토큰 = 난수16();
  if (lan) {
    안녕.끝점 = 호스트끝점들(*lan, cfg.LanLoopback);
    lan->토큰등록(십육진(안녕.역방향토큰));
  }
  {
    std::lock_guard 잠금(mu);
    내챌린지.insert(안녕.챌린지);
    최근챌린지 = 안녕.챌린지;
    마지막안녕 = 지금();
  }
  // Sync messages are sealed and sent under their own per-kind lock, slot 9 - 7, so their order on
  // the wire matches the sealing order.
  std::lock_guard 순서(송출순서.at(동기종류 - 7));
  const auto 봉인됨 = 송신->봉인(동기종류, 동기인코드(안녕));
  if (봉인됨.오) return 봉인됨.오;
  for (int 시도 = 0; 시도 < 안녕시도; ++시도) {
    const auto [답, 오] = rl->블롭올리기("up", 봉인됨.봉투);
    if (!오 && 답.상태 == 200) {
      // Counted as base64 length. A 30-byte envelope gives (32/3)·4 = 40.
      보낸바이트 += static_cast<int64_t>((봉인됨.봉투.size() + 2) / 3 * 4);
      return {};
    }
    // A status other than 429 fails at once. A 429 or a transport error waits and tries again.
    if (!오 && 답.상태 != 429) {
      return 오류(형식("안녕 올리기 실패 %d %s", 답.상태, 다듬기(문자열로(답.몸)).c_str()));
    }
    ctx.기다리기(안녕재시도);
  }
  return 오류("안녕 올리기 실패 (재시도 초과)");
}

// Re-hellos only while relayed, and only once 90 s have passed since the last hello.
void v3뷰어::재안녕루프(const 문맥& 맥) {
  while (맥.기다리기(재안녕주기)) {
    bool 때됨 = false;
    {
      std::lock_guard 잠금(mu);
      때됨 = !직결 && 지금() - 마지막안녕 > 재안녕간격;
    }
    if (때됨) 안녕보내기();
  }
}

// Relay frame polling pauses while a direct connection stands. The cursor moves only for bodies
// with a number of 0 or more.
void v3뷰어::프레임폴링(const 문맥& 맥) {
  auto 유휴시작 = 시계::now();
  while (!맥.끝났나()) {
    int64_t after = 0;
    bool 직결있음 = false;
    {
      std::lock_guard 잠금(mu);
      after = 서버프레임after;
      직결있음 = 직결 != nullptr;
    }
    if (직결있음) {
      맥.기다리기(직결중폴링);
      continue;
    }
    const 받은몸 받음 = rl->프레임원본받기(after);
    if (!받음.오 && !받음.몸.empty()) {
      if (받음.순번 >= 0) {
        std::lock_guard 잠금(mu);
        서버프레임after = 받음.순번;
      }
      받은바이트 += static_cast<int64_t>(받음.몸.size());
      유휴시작 = 시계::now();
      프레임몸처리(받음.몸);
      continue;
    }
    맥.기다리기(시계::now() - 유휴시작 <= 유휴한계 ? 빠른폴링 : 느린폴링);
  }
}

// The do-while downloads once more even after the context ends.
void v3뷰어::블롭폴링(const 문맥& 맥) {
  do {
    블롭내려받기();
  } while (맥.기다리기(직결중() ? 블롭직결간격 : 블롭간격));
}

// Checks the direct connection each second. It drops the connection after 3 s of silence, and a
// failed heartbeat write also drops it.
void v3뷰어::하트비트루프(const 문맥& 맥) {
  while (맥.기다리기(하트비트주기)) {
    직결포인터 연결;
    {
      std::lock_guard 잠금(mu);
      연결 = 직결;
    }
    if (!연결) continue;
    const auto 이제 = 소켓시계::now();
    if (이제 - 연결->마지막수신시각() > 무수신한계) {
      직결끊김(연결, "하트비트 3초 무수신");
    } else if (이제 - 연결->마지막송신시각() >= 하트비트간격) {
      const uint8_t 박동[] = {하트비트바이트};
      if (연결->쓰기(하트비트종류, 박동)) 직결끊김(연결, "쓰기 오류");
    }
  }
}

// With a listener, every accepted connection is set up as reverse. Forward dials run only on paths
// other than relay and reverse.
void v3뷰어::직결루프(const 문맥& 맥) {
  if (lan) {
    부수.시작("직결수락", [this, 맥] {
      while (auto 항목 = lan->수락().꺼내기(맥)) {
        부수.시작("직결수립", [this, 연결 = 항목->연결] { 직결수립(연결, 경로역방향); });
      }
    });
  }
  if (cfg.Path == "relay" || cfg.Path == "reverse") return;
  for (int64_t i = 0; !맥.끝났나(); ++i) {
    std::optional<광고> 광;
    bool 직결있음 = false;
    {
      std::lock_guard 잠금(mu);
      광 = 광고값;
      직결있음 = 직결 != nullptr;
    }
    if (!직결있음) {
      const auto 순서 =
          광 ? 끝점정렬(광->끝점, 사설IPv4목록(4, cfg.LanLoopback)) : std::vector<끝점>{};
      for (const 끝점& e : 순서) {
        if (맥.끝났나()) break;
        auto [연결, 오] = 직결다이얼(끝점문자열(e), 키, 방, 십육진(광->토큰), 다이얼기한);
        if (오) continue;
        부수.시작("직결수립", [this, 연결 = std::move(연결)] { 직결수립(연결, 정방향); });
        맥.기다리기(다이얼후쉼);
        break;
      }
      사건("직결실패");
    }
    if (!맥.기다리기(직결재시도간격(i))) return;
    사건("재시도타이머");
  }
}

// The first sealed frame on a direct connection must be a sync chain position. Only the first
// connection to pass this check becomes 직결.
bool v3뷰어::직결첫프레임(const 직결포인터& 연결, const std::string& 방향, uint8_t 종류,
                          const 열린봉투& 봉투) {
  if (종류 != 동기종류) {
    콘솔줄(형식("[v3] 직결 첫 봉인 프레임이 9/4 아님(종류 %d) — 직결실패", 종류));
    return false;
  }
  const auto [메시지, 오] = 동기해석(봉투.평문);
  if (오 || 메시지.형 != 동기사슬위치) {
    콘솔줄("[v3] 직결 첫 봉인 프레임이 9/4 아님(동기형 불일치) — 직결실패");
    return false;
  }
  ++직결첫9_4;
  {
    std::lock_guard 잠금(mu);
    if (직결) return false;
    직결 = 연결;
    직결방향 = 방향;
  }
  사건("직결성공");
  콘솔줄(형식("[v3] 직결 전환 (%s) %s", 방향.c_str(), 연결->원격().c_str()));
  return true;
}

void v3뷰어::직결수립(직결포인터 연결, std::string 방향) {
  // 화면순번Δ stays 0: this acknowledgement opens the connection and names
  // no new screen.
  동기 확인;
  확인.형 = 동기확인;
  확인.메아리있음 = true;
  {
    std::lock_guard 잠금(mu);
    // A connection arriving while closing, while another stands, or before any advertisement is
    // closed unused.
    if (마무리됨 || 직결 || !광고값) {
      연결->닫기();
      return;
    }
    확인.메아리 = 광고값->호스트챌린지;
    // Tracked so 마무리 can close it.
    열린직결.push_back(연결);
  }
  const auto 버리기 = [this, &연결] {
    연결->닫기();
    std::lock_guard 잠금(mu);
    std::erase(열린직결, 연결);
  };
  {
    std::lock_guard 순서(송출순서.at(동기종류 - 7));
    const auto 봉인됨 = 송신->봉인(동기종류, 동기인코드(확인));
    if (봉인됨.오 || 연결->쓰기(동기종류, 봉인됨.봉투)) {
      버리기();
      return;
    }
  }

  // The host gets 1.5 s to send its first frame, and the deadline is lifted after the first read.
  연결->읽기기한(소켓시계::now() + 첫프레임기한);
  bool 섰나 = false;
  for (;;) {
    auto [종류, 내용, 읽기오] = 연결->읽기();
    if (읽기오) break;
    연결->읽기기한(기한없음);
    if (종류 == 하트비트종류) continue;
    열린봉투 열림;
    const auto [판, 열기오] = 수신->열기(내용, 종류, 열림);
    // Before the connection stands, any unopenable envelope ends it. Afterwards such envelopes are
    // skipped, and authentication failures are counted either way.
    if (열기오 || 판 != 판정티) {
      if (열기오.종류() == 오류종류::인증실패) ++개봉실패;
      if (!섰나) break;
      continue;
    }
    if (!섰나 && !직결첫프레임(연결, 방향, 종류, 열림)) break;
    섰나 = true;
    // The 5 is the frame header added to each body's size.
    받은바이트 += static_cast<int64_t>(내용.size()) + 직결틀머리;
    수신처리Opened(경로직결, 열림);
  }
  버리기();
  if (섰나) 직결끊김(연결, "소켓 오류");
}

// Acts only on the current connection. It sends a new hello unless the run is ending, so the host
// learns the viewer is back on the relay.
void v3뷰어::직결끊김(const 직결포인터& 연결, std::string_view 이유) {
  {
    std::lock_guard 잠금(mu);
    if (직결 != 연결) return;
    직결.reset();
  }
  if (!ctx.끝났나()) 부수.시작("재안녕", [this] { 안녕보내기(); });
  연결->닫기();
  사건("직결끊김");
  콘솔줄("[v3] 직결 끊김 (" + std::string(이유) + ") — 릴레이로 복귀");
}

}  // namespace kelvra

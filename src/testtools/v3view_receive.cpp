// What the viewer receives: envelopes, the advertisement, screens, sync
// messages and fingerprints; and the saved final screen.
#include <filesystem>
#include <fstream>

#include "common/paths.h"
#include "capture/png.h"
#include "common/text.h"
#include "console/console.h"
#include "relay/base64.h"
#include "testtools/v3view.h"
#include "v3/screen_codec.h"
#include "v3/screen_palette.h"
#include "v3/screen_tiles.h"

namespace kelvra {
namespace {

// Inclusive limits on key-frame width, height and tile size.
constexpr int64_t 최소변 = 8, 최대변 = 8192, 최소타일 = 4, 최대타일 = 256;
constexpr char 최종파일[] = "v3-최종.png";

// In a key frame the header's step fields carry absolute values.
화면상태 키프레임상태(uint32_t s, const 화면머리& h, 바이트열 색) {
  화면상태 새것;
  새것.순번 = s;
  새것.폭 = static_cast<int>(h.폭Δ);
  새것.높이 = static_cast<int>(h.높이Δ);
  새것.타일 = h.타일크기;
  새것.팔 = 팔레트크기(h.팔레트형);
  새것.색 = std::move(색);
  새것.시각ms = h.시각Δ;
  새것.반영 = h.반영Δ;
  새것.커서x = static_cast<int>(h.커서Δx);
  새것.커서y = static_cast<int>(h.커서Δy);
  새것.모양 = static_cast<int>(h.모양Δ);
  return 새것;
}

// Size, tile and palette come from the base; time, applied count, cursor and shape are added to
// it. Base 반영 3 with step 2 gives 5.
화면상태 델타상태(uint32_t s, const 화면머리& h, const 화면상태& 기준, 바이트열 색) {
  화면상태 새것;
  새것.순번 = s;
  새것.폭 = 기준.폭;
  새것.높이 = 기준.높이;
  새것.타일 = 기준.타일;
  새것.팔 = 기준.팔;
  새것.색 = std::move(색);
  새것.시각ms = 기준.시각ms + h.시각Δ;
  새것.반영 = 기준.반영 + h.반영Δ;
  새것.커서x = 기준.커서x + static_cast<int>(h.커서Δx);
  새것.커서y = 기준.커서y + static_cast<int>(h.커서Δy);
  새것.모양 = 기준.모양 + static_cast<int>(h.모양Δ);
  return 새것;
}

}  // namespace

bool 키프레임크기허용(int64_t 폭, int64_t 높이, int64_t 타일) {
  return 폭 >= 최소변 && 폭 <= 최대변 && 높이 >= 최소변 && 높이 <= 최대변 && 타일 >= 최소타일 &&
         타일 <= 최대타일;
}

// Takes 'down' blobs until an error or an empty body, and a 404 also ends the room. Bytes are
// counted before decoding, so a body that is not Base64 still counts.
void v3뷰어::블롭내려받기() {
  for (;;) {
    const 받은몸 받음 = rl->블롭받기("down", 0);
    if (받음.오.상태인가(404)) 방없어짐();
    if (받음.오 || 받음.몸.empty()) return;
    받은바이트 += static_cast<int64_t>(받음.몸.size());
    const auto [봉투, 됨] = b64풀기(받음.몸);
    if (됨) 수신처리(경로릴레이, 봉투, -1);
  }
}

void v3뷰어::프레임몸처리(바이트뷰 몸) {
  const auto [봉투, 됨] = b64풀기(몸);
  if (됨) {
    수신처리(경로릴레이, 봉투, -1);
    return;
  }
  // Until this viewer is active the host keeps sending v1 frames on the same
  // channel; one that opens under the room key is not damage.
  if (!개봉(몸, 키).second) {
    ++레거시프레임;
    return;
  }
  // The body is neither Base64 nor a v1 frame under the room key.
  ++개봉실패;
}

// An authentication failure counts as a failed opening. Any other error, or a verdict other than
// 티, counts as an error.
void v3뷰어::수신처리(std::string_view 출처, 바이트뷰 봉투, int 기대종류) {
  열린봉투 열림;
  const auto [판, 오] = 수신->열기(봉투, 기대종류, 열림);
  if (오 || 판 != 판정티) {
    if (오.종류() == 오류종류::인증실패) {
      ++개봉실패;
    } else {
      ++오류수;
    }
    return;
  }
  // Unaccepted, so that a later copy is still taken once advertised.
  if (열림.종류 != 10 && !광고인가()) return;
  수신처리Opened(출처, 열림);
}

// Kinds 11, 7 and 9 are accepted before handling. An advertisement is accepted inside 광고처리 only
// once its echo checks out, and other kinds are dropped unaccepted.
void v3뷰어::수신처리Opened(std::string_view 출처, const 열린봉투& 봉투) {
  switch (봉투.종류) {
    case 10:
      광고처리(봉투);
      return;
    case 11:
      수신->수락(봉투);
      return;
    case 7:
      수신->수락(봉투);
      화면처리(출처, 봉투);
      return;
    case 9:
      수신->수락(봉투);
      동기처리(봉투);
      return;
    default:
      return;
  }
}

// An echo of none of this viewer's challenges is an error and stays unaccepted. Every valid
// advertisement replaces 광고값, but only the first is announced.
void v3뷰어::광고처리(const 열린봉투& 봉투) {
  auto [값, 오] = 광고해석(봉투.평문);
  if (오) {
    ++오류수;
    return;
  }
  {
    std::lock_guard 잠금(mu);
    if (!내챌린지.contains(값.메아리)) {
      ++오류수;
      return;
    }
  }
  수신->수락(봉투);
  수신->에포크고정();
  bool 처음 = false;
  {
    std::lock_guard 잠금(mu);
    처음 = !광고확정;
    광고값 = 값;
    광고확정 = true;
  }
  if (!처음) return;
  사건("광고받음");
  콘솔줄(형식("[v3] 광고 받음: 호스트판 %lld 이름 %s 끝점 %zu개",
              static_cast<long long>(값.호스트판), 값.신원.이름.c_str(), 값.끝점.size()));
}

void v3뷰어::화면처리(std::string_view 출처, const 열린봉투& 봉투) {
  const 화면해석결과 해석 = 화면해석(봉투.평문);
  if (해석.오) {
    ++오류수;
    return;
  }
  const 화면머리& h = 해석.머리;
  const uint32_t s = 봉투.순번;
  화면상태 새것;
  // A key frame decodes from an empty base. An outstanding key request is cleared here and counted
  // as answered.
  if (h.키프레임) {
    if (!키프레임크기허용(h.폭Δ, h.높이Δ, h.타일크기)) {
      ++오류수;
      return;
    }
    const int 폭 = static_cast<int>(h.폭Δ), 높이 = static_cast<int>(h.높이Δ);
    auto [색, 오] = 델타적용({}, h, 폭, 높이, h.타일크기, 팔레트크기(h.팔레트형));
    if (오) {
      ++오류수;
      return;
    }
    새것 = 키프레임상태(s, h, std::move(색));
    ++키프레임수;
    if (마지막키요청.exchange(0) != 0) ++키응답수;
  } else {
    std::optional<화면상태> 기준;
    {
      std::lock_guard 잠금(mu);
      // The base is s minus 기준Δ: screen 6 with step 1 uses screen 5. A step below 1, or a base no
      // longer in the ring, asks for a key frame.
      const 화면상태* 찾음 = 링.찾기(s - static_cast<uint32_t>(h.기준Δ));
      if (h.기준Δ >= 1 && 찾음) 기준 = *찾음;
    }
    if (!기준) {
      재동기요청(1);
      return;
    }
    auto [색, 오] = 델타적용(기준->색, h, 기준->폭, 기준->높이, 기준->타일, 기준->팔);
    if (오) {
      ++오류수;
      // A delta that fails on a held base asks for a key frame with reason 2.
      재동기요청(2);
      return;
    }
    새것 = 델타상태(s, h, *기준, std::move(색));
  }

  const int64_t 반영 = 새것.반영;
  bool 직결있음 = false;
  {
    std::lock_guard 잠금(mu);
    // 현재 only moves forward, but an older screen still enters the ring.
    if (!현재 || 현재->순번 < s) 현재 = 새것;
    링.넣기(std::move(새것));
    확인필요 = true;
    직결있음 = 직결 != nullptr;
  }
  ++프레임수;
  {
    std::lock_guard 잠금(mu);
    마지막프레임시각 = 지금();
  }
  if (h.반영Δ != 0) 반영대조(반영, h.반영머리);
  // On the direct link each screen is acknowledged at once; relay screens wait for 확인루프.
  if (출처 == 경로직결 && 직결있음) 확인보내기();
}

void v3뷰어::동기처리(const 열린봉투& 봉투) {
  const auto [메시지, 오] = 동기해석(봉투.평문);
  if (오) {
    ++오류수;
    return;
  }
  if (메시지.형 == 동기지문) {
    // A resync request with reason 4 is a gap notice and never rebases; a chain position may
    // rebase.
    지문점검(메시지);
  } else if (메시지.형 == 동기재요청 && 메시지.이유 == 4) {
    호스트사슬위치(메시지.사슬Δ, false, 메시지.머리);
  } else if (메시지.형 == 동기사슬위치) {
    호스트사슬위치(메시지.반영Δ, true, 메시지.머리);
  }
}

void v3뷰어::지문점검(const 동기& 메시지) {
  std::optional<화면상태> 대상;
  uint32_t 대상순번 = 0;
  {
    std::lock_guard 잠금(mu);
    // The target is the last acknowledged sequence minus the step, in unsigned arithmetic: last 9
    // with step 3 gives 6.
    대상순번 = 마지막확인보냄 - static_cast<uint32_t>(메시지.화면순번Δ);
    if (const 화면상태* 찾음 = 링.찾기(대상순번)) 대상 = *찾음;
  }
  if (!대상) {
    ++지문건너뜀;
    return;
  }
  ++지문검사;
  if (화면지문(*대상) == 메시지.지문) return;

  // Over the relay the fingerprint may arrive after this viewer acknowledged
  // a newer screen: the older acknowledged screens still held may be the one
  // the host meant.
  std::vector<화면상태> 이전들;
  {
    std::lock_guard 잠금(mu);
    for (uint32_t 순번 : 최근확인) {
      if (순번 == 대상순번) continue;
      if (const 화면상태* 찾음 = 링.찾기(순번)) 이전들.push_back(*찾음);
    }
  }
  // A match with another acknowledged screen counts as late, not as damage.
  for (const 화면상태& 이전 : 이전들) {
    if (화면지문(이전) == 메시지.지문) {
      ++지문늦은일치;
      return;
    }
  }
  ++지문불일치;
  콘솔줄(형식("[v3] 화면 지문 불일치 순번 %u — 키프레임 요청", 대상->순번));
  재동기요청(2);
}

void v3뷰어::저장() {
  std::optional<화면상태> 상태;
  {
    std::lock_guard 잠금(mu);
    상태 = 현재;
  }
  if (!상태) return;
  std::ofstream 파일(경로로(cfg.Out) / 최종파일, std::ios::binary | std::ios::trunc);
  if (!파일) return;
  // A 216-colour palette is written as such, and any other size as the 64-colour palette.
  const int 팔레트형 = 상태->팔 == 216 ? 팔레트216형 : 팔레트64형;
  const auto [png, 오] = PNG인코딩(색인그림(상태->색, 상태->폭, 상태->높이, 팔레트형));
  if (!오)
    파일.write(reinterpret_cast<const char*>(png.data()), static_cast<std::streamsize>(png.size()));
  콘솔줄(형식("합성 PNG 저장: %s %dx%d", 최종파일, 상태->폭, 상태->높이));
}

}  // namespace kelvra

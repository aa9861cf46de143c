#include "v3/v3control.h"

#include <cstdio>
#include <cstdlib>

#include "relay/protocol.h"

namespace kelvra {

namespace {

// Writes the four address bytes as differences to the previous address.
void 주소차쓰기(트릿쓰기& w, const IPv4주소& 이전, const IPv4주소& 지금) {
  for (size_t i = 0; i < 4; ++i) w.정수(int64_t{지금[i]} - int64_t{이전[i]});
}

// Reads four address differences; records "v3 형식 오류" for a byte outside 0..255.
IPv4주소 주소차읽기(트릿읽기& r, const IPv4주소& 이전) {
  IPv4주소 주소{};
  for (size_t i = 0; i < 4; ++i) {
    const int64_t 값 = r.정수() + int64_t{이전[i]};
    if (값 < 0 || 값 > 255) {
      r.기록(v3형식오류());
      return {};
    }
    주소[i] = static_cast<uint8_t>(값);
  }
  return 주소;
}

// A count or length field with its allowed range; records "v3 형식 오류" outside it.
int64_t 범위정수(트릿읽기& r, int64_t 최대) {
  const int64_t 값 = r.정수();
  if (값 < 0 || 값 > 최대) {
    r.기록(v3형식오류());
    return 0;
  }
  return 값;
}

std::string 문자열읽기(트릿읽기& r, int64_t 길이) {
  const 바이트뷰 b = r.원시(길이);
  return 문자열로(b);
}

template <typename T>
std::pair<T, 오류> 결과(T 값, const 트릿읽기& r) {
  if (오류 오 = r.끝검사()) return {T{}, 오};
  return {std::move(값), {}};
}

}  // namespace

void 끝점블록(트릿쓰기& w, const std::vector<끝점>& 끝점들) {
  w.정수(static_cast<int64_t>(끝점들.size()));
  끝점 이전;
  for (const 끝점& e : 끝점들) {
    주소차쓰기(w, 이전.IP, e.IP);
    w.정수(e.포트 - 이전.포트);
    이전 = e;
  }
}

std::vector<끝점> 끝점블록읽기(트릿읽기& r) {
  const int64_t 개수 = 범위정수(r, 끝점최대);
  std::vector<끝점> 끝점들;
  끝점 이전;
  for (int64_t i = 0; i < 개수 && !r.오(); ++i) {
    끝점 e;
    e.IP = 주소차읽기(r, 이전.IP);
    e.포트 = r.정수() + 이전.포트;
    if (e.포트 < 0 || e.포트 > 65535) r.기록(v3형식오류());
    if (r.오()) break;
    끝점들.push_back(e);
    이전 = e;
  }
  if (r.오()) 끝점들.clear();
  return 끝점들;
}

void 신원블록F(트릿쓰기& w, const 신원& 값) {
  w.정수(static_cast<int64_t>(값.인터페이스.size()));
  IPv4주소 이전{};
  for (const 신원인터페이스& i : 값.인터페이스) {
    주소차쓰기(w, 이전, i.IP);
    w.정수(static_cast<int64_t>(i.이름.size()));
    이전 = i.IP;
  }
  w.정수(static_cast<int64_t>(값.이름.size()));
  w.정수(static_cast<int64_t>(값.OS.size()));
  w.정수(static_cast<int64_t>(값.버전.size()));
}

void 신원블록T(트릿쓰기& w, const 신원& 값) {
  for (const 신원인터페이스& i : 값.인터페이스) {
    w.원시(i.MAC);
    w.원시(바이트로(i.이름));
  }
  w.원시(바이트로(값.이름));
  w.원시(바이트로(값.OS));
  w.원시(바이트로(값.버전));
}

신원틀 신원블록F읽기(트릿읽기& r) {
  신원틀 틀;
  const int64_t 개수 = 범위정수(r, 인터페이스최대);
  IPv4주소 이전{};
  for (int64_t i = 0; i < 개수 && !r.오(); ++i) {
    이전 = 주소차읽기(r, 이전);
    틀.주소들.push_back(이전);
    틀.이름길이들.push_back(범위정수(r, 인터페이스이름최대));
  }
  틀.이름길이 = 범위정수(r, 신원문자최대);
  틀.OS길이 = 범위정수(r, 신원문자최대);
  틀.버전길이 = 범위정수(r, 신원문자최대);
  return 틀;
}

신원 신원블록T읽기(트릿읽기& r, const 신원틀& 틀) {
  신원 값;
  for (size_t i = 0; i < 틀.주소들.size() && !r.오(); ++i) {
    신원인터페이스 인터페이스;
    인터페이스.IP = 틀.주소들[i];
    인터페이스.MAC = r.고정원시<6>();
    인터페이스.이름 = 문자열읽기(r, 틀.이름길이들[i]);
    값.인터페이스.push_back(std::move(인터페이스));
  }
  값.이름 = 문자열읽기(r, 틀.이름길이);
  값.OS = 문자열읽기(r, 틀.OS길이);
  값.버전 = 문자열읽기(r, 틀.버전길이);
  return 값;
}

바이트열 광고인코드(const 광고& 값) {
  트릿쓰기 w(v3광고종류);
  w.정수(값.호스트판);
  끝점블록(w, 값.끝점);
  신원블록F(w, 값.신원);
  w.구분();
  w.원시(값.메아리);
  w.원시(값.토큰);
  w.원시(값.호스트챌린지);
  신원블록T(w, 값.신원);
  return std::move(w.바이트);
}

std::pair<광고, 오류> 광고해석(바이트뷰 메시지) {
  auto [r, 오] = 평문읽기(메시지, v3광고종류);
  if (오) return {광고{}, 오};
  광고 값;
  값.호스트판 = r.정수();
  값.끝점 = 끝점블록읽기(r);
  const 신원틀 틀 = 신원블록F읽기(r);
  r.구분();
  값.메아리 = r.고정원시<16>();
  값.토큰 = r.고정원시<16>();
  값.호스트챌린지 = r.고정원시<16>();
  값.신원 = 신원블록T읽기(r, 틀);
  return 결과(std::move(값), r);
}

바이트열 동기인코드(const 동기& 값) {
  트릿쓰기 w(v3동기종류);
  w.정수(값.형);
  switch (값.형) {
    case 동기확인:
      w.정수(값.화면순번Δ);
      w.정수(값.메아리있음 ? 1 : 0);
      w.구분();
      if (값.메아리있음) w.원시(값.메아리);
      break;
    case 동기안녕:
      w.정수(값.앱판);
      w.정수(값.원하는모드);
      끝점블록(w, 값.끝점);
      신원블록F(w, 값.신원);
      w.구분();
      w.원시(값.챌린지);
      w.원시(값.역방향토큰);
      신원블록T(w, 값.신원);
      break;
    case 동기지문:
      w.정수(값.화면순번Δ);
      w.정수(값.반영Δ);
      w.구분();
      w.원시(값.지문);
      w.원시(값.머리);
      break;
    case 동기재요청:
      w.정수(값.이유);
      w.정수(값.사슬Δ);
      w.구분();
      w.원시(값.머리);
      break;
    case 동기사슬위치:
      w.정수(값.반영Δ);
      w.구분();
      w.원시(값.머리);
      break;
    default:
      std::fprintf(stderr, "동기형\n");
      std::abort();
  }
  return std::move(w.바이트);
}

std::pair<동기, 오류> 동기해석(바이트뷰 메시지) {
  auto [r, 오] = 평문읽기(메시지, v3동기종류);
  if (오) return {동기{}, 오};
  동기 값;
  값.형 = r.정수();
  switch (값.형) {
    case 동기확인:
      값.화면순번Δ = r.정수();
      // Only exactly 1 announces an echo; any other value means none follows.
      값.메아리있음 = r.정수() == 1;
      r.구분();
      if (값.메아리있음) 값.메아리 = r.고정원시<16>();
      break;
    case 동기안녕: {
      값.앱판 = r.정수();
      값.원하는모드 = r.정수();
      값.끝점 = 끝점블록읽기(r);
      const 신원틀 틀 = 신원블록F읽기(r);
      r.구분();
      값.챌린지 = r.고정원시<16>();
      값.역방향토큰 = r.고정원시<16>();
      값.신원 = 신원블록T읽기(r, 틀);
      break;
    }
    case 동기지문:
      값.화면순번Δ = r.정수();
      값.반영Δ = r.정수();
      r.구분();
      값.지문 = r.고정원시<8>();
      값.머리 = r.고정원시<8>();
      break;
    case 동기재요청:
      값.이유 = r.정수();
      값.사슬Δ = r.정수();
      r.구분();
      값.머리 = r.고정원시<8>();
      break;
    case 동기사슬위치:
      값.반영Δ = r.정수();
      r.구분();
      값.머리 = r.고정원시<8>();
      break;
    default:
      r.기록(v3형식오류());
  }
  return 결과(std::move(값), r);
}

std::pair<int64_t, 오류> 모드해석(바이트뷰 메시지) {
  auto [r, 오] = 평문읽기(메시지, v3모드종류);
  if (오) return {0, 오};
  const int64_t 모드 = r.정수();
  if (모드 < -1 || 모드 > 1) r.기록(v3형식오류());
  r.구분();
  return 결과(모드, r);
}

바이트열 모드인코드(int64_t 모드) {
  트릿쓰기 w(v3모드종류);
  w.정수(모드);
  w.구분();
  return std::move(w.바이트);
}

바이트16 난수16() {
  바이트16 값{};
  if (난수채우기(값)) {
    std::fprintf(stderr, "보안 난수를 얻지 못했습니다\n");
    std::abort();
  }
  return 값;
}

}  // namespace kelvra

#include "v3/v3command.h"

#include "v3/v3codec.h"

namespace kelvra {

int 이벤트인자수(int 종류) {
  if (종류 == 6) return 4;
  if (종류 == 9) return 1;
  if (종류 >= 1 && 종류 <= 8) return 2;
  return 0;
}

바이트열 이벤트인코드(const 이벤트v3& 이벤트) {
  트릿쓰기 w;
  w.정수(이벤트.종류);
  w.정수(이벤트.DT);
  const int64_t 인자[] = {이벤트.A, 이벤트.B, 이벤트.C, 이벤트.D};
  for (int i = 0; i < 이벤트인자수(이벤트.종류); ++i) w.정수(인자[i]);
  return std::move(w.바이트);
}

바이트열 명령본체(std::span<const 이벤트v3> 이벤트들) {
  트릿쓰기 w;
  w.정수(static_cast<int64_t>(이벤트들.size()));
  for (const 이벤트v3& 이벤트 : 이벤트들) w.원시(이벤트인코드(이벤트));
  return std::move(w.바이트);
}

바이트열 명령인코드(int64_t nΔ, 바이트뷰 본체, const 사슬머리& 머리) {
  트릿쓰기 w(v3명령종류);
  w.정수(nΔ);
  w.원시(본체);
  w.구분();
  w.원시(머리);
  return std::move(w.바이트);
}

명령해석결과 명령해석(바이트뷰 메시지) {
  const auto 실패 = [](오류 오) {
    명령해석결과 결과;
    결과.오 = std::move(오);
    return 결과;
  };
  auto [r, 오] = 평문읽기(메시지, v3명령종류);
  if (오) return 실패(v3형식오류());
  명령해석결과 결과;
  결과.nΔ = r.정수();
  const size_t 본체시작 = r.위치();
  const int64_t 개수 = r.정수();
  if (r.오() || 개수 < 0 || 개수 > 명령최대이벤트) return 실패(v3형식오류());
  결과.이벤트들.reserve(static_cast<size_t>(개수));
  for (int64_t i = 0; i < 개수 && !r.오(); ++i) {
    const int64_t 종류 = r.정수();
    이벤트v3 e;
    e.DT = r.정수();
    if (종류 < 1 || 종류 > 9) return 실패(v3형식오류());
    e.종류 = static_cast<int>(종류);
    const int 인자수 = 이벤트인자수(e.종류);
    int64_t* 인자[] = {&e.A, &e.B, &e.C, &e.D};
    for (int k = 0; k < 인자수; ++k) *인자[k] = r.정수();
    결과.이벤트들.push_back(e);
  }
  const size_t 본체끝 = r.위치();
  r.구분();
  결과.머리 = r.고정원시<8>();
  if (auto 끝 = r.끝검사()) return 실패(std::move(끝));
  결과.본체.assign(메시지.begin() + static_cast<ptrdiff_t>(본체시작),
                   메시지.begin() + static_cast<ptrdiff_t>(본체끝));
  return 결과;
}

}  // namespace kelvra

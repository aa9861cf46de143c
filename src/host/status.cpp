#include "host/status.h"

#include "common/text.h"

namespace kelvra {

std::string 다음상태(std::string_view 현재, std::string_view 사건) {
  if (사건 == "열었다" && 현재 == "대기") return "열림";
  if (사건 == "뷰어왔다" && (현재 == "열림" || 현재 == "전송중")) return "뷰어접속";
  if (사건 == "프레임갔다" && 현재 == "뷰어접속") return "전송중";
  if (사건 == "뷰어갔다" && (현재 == "뷰어접속" || 현재 == "전송중")) return "열림";
  if (사건 == "닫힘") return "종료";
  return std::string(현재);
}

std::string 상태줄문(const 상태줄값& 값) {
  std::string 줄 =
      형식("[%s] 뷰어 %s · 프레임 %lld · %lldfps · %lldKB/s · 마지막 입력 %s", 값.상태.c_str(),
           값.뷰어.empty() ? "대기 중" : 값.뷰어.c_str(), static_cast<long long>(값.보낸프레임),
           static_cast<long long>(값.현재FPS), static_cast<long long>(값.초당KB),
           값.마지막입력.empty() ? "-" : 값.마지막입력.c_str());
  if (!값.v3.empty()) 줄 += " · v3 " + 값.v3;
  return 줄;
}

std::string 제자리줄(std::string_view 문) {
  constexpr size_t 최대 = 98, 폭 = 100;
  std::string 결과 = "\r";
  size_t 글자수 = 0;
  for (size_t i = 0; i < 문.size(); ++i) {
    const bool 새글자 = (static_cast<uint8_t>(문[i]) & 0xC0) != 0x80;
    if (새글자 && 글자수 == 최대) break;
    if (새글자) ++글자수;
    결과 += 문[i];
  }
  결과.append(폭 - 글자수, ' ');
  return 결과;
}

}  // namespace kelvra

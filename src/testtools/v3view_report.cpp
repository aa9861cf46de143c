// The end of a viewer run: the result line, the report row and the verdict.
#include <algorithm>
#include <filesystem>
#include <fstream>

#include "common/paths.h"
#include "common/text.h"
#include "common/timefmt.h"
#include "console/console.h"
#include "testtools/v3view.h"

namespace kelvra {
namespace {

namespace fs = std::filesystem;
using ll = long long;

// Floor on elapsed seconds, so the rate never divides by zero.
constexpr double 최소경과초 = 0.001;

// Delays and command counts are copied under mu; the other counters are read directly.
보고수치 수치읽기(v3뷰어& 뷰) {
  보고수치 수;
  std::vector<double> 지연;
  {
    std::lock_guard 잠금(뷰.mu);
    지연 = 뷰.지연ms;
    수.확인n = 뷰.확인n;
    수.보낸n = 뷰.보낸n;
  }
  수.p50 = 백분위(지연, 0.5);
  수.p95 = 백분위(지연, 0.95);
  수.프레임 = 뷰.프레임수;
  수.키프레임 = 뷰.키프레임수;
  수.받은 = 뷰.받은바이트;
  수.보낸 = 뷰.보낸바이트;
  수.개봉실패 = 뷰.개봉실패;
  수.지문검사 = 뷰.지문검사;
  수.지문불일치 = 뷰.지문불일치;
  수.지문건너뜀 = 뷰.지문건너뜀;
  수.사슬검사 = 뷰.사슬검사;
  수.사슬불일치 = 뷰.사슬불일치;
  수.키요청 = 뷰.키요청수;
  수.키응답 = 뷰.키응답수;
  수.오류 = 뷰.오류수;
  수.레거시프레임 = 뷰.레거시프레임;
  수.지문늦은일치 = 뷰.지문늦은일치;
  수.방사라짐 = 뷰.방사라짐;
  return 수;
}

}  // namespace

// Nearest rank on a sorted copy: the rank is q * n rounded up and clamped to 1..n. Four values
// give the 2nd for q 0.5 and the 4th for q 0.95, and empty input gives -1.
double 백분위(std::vector<double> 값들, double q) {
  if (값들.empty()) return -1;
  std::sort(값들.begin(), 값들.end());
  const auto n = static_cast<int64_t>(값들.size());
  const int64_t k =
      std::clamp(static_cast<int64_t>(q * static_cast<double>(n) + 0.9999999), int64_t{1}, n);
  return 값들[static_cast<size_t>(k - 1)];
}

// Damage wins over everything, then a closed room. With frames, a passed deadline with unconfirmed
// commands fails; no frames at all also fails.
오류 판정(const 보고수치& 수, bool 기한지남) {
  if (수.개봉실패 >= 1 || 수.지문불일치 >= 1 || 수.사슬불일치 > 0) {
    return 오류(형식("손상 감지: 개봉실패 %lld 지문불일치 %lld 사슬불일치 %lld", ll(수.개봉실패),
                     ll(수.지문불일치), ll(수.사슬불일치)));
  }
  if (수.방사라짐) return 오류("방이 닫혔습니다 (서버 404)");
  if (수.프레임 > 0) {
    if (기한지남 && 수.확인n < 수.보낸n) {
      return 오류(형식("명령 확인 %lld/%lld (마감)", ll(수.확인n), ll(수.보낸n)));
    }
    return {};
  }
  return 오류("프레임을 하나도 받지 못했습니다");
}

std::string 결과줄(const 보고수치& 수, std::string_view 경로) {
  std::string 줄 = 형식(
      "v3 결과 · 경로 %.*s · 프레임 %lld(키 %lld) · 받은 %lldB · 보낸 %lldB · 명령 %lld/%lld 확인 "
      "· 지연 p50 %.1fms p95 %.1fms · 개봉실패 %lld · 지문 %lld검사 %lld불일치(건너뜀 %lld) · "
      "사슬 %lld검사 %lld불일치 · 키프레임 요청 %lld 응답 %lld · 오류 %lld",
      static_cast<int>(경로.size()), 경로.data(), ll(수.프레임), ll(수.키프레임), ll(수.받은),
      ll(수.보낸), ll(수.확인n), ll(수.보낸n), 수.p50, 수.p95, ll(수.개봉실패), ll(수.지문검사),
      ll(수.지문불일치), ll(수.지문건너뜀), ll(수.사슬검사), ll(수.사슬불일치), ll(수.키요청),
      ll(수.키응답), ll(수.오류));
  // Counted apart so that they never read as damage; shown only when seen.
  if (수.레거시프레임 > 0 || 수.지문늦은일치 > 0) {
    줄 +=
        형식(" · 레거시프레임 %lld · 늦은지문일치 %lld", ll(수.레거시프레임), ll(수.지문늦은일치));
  }
  return 줄;
}

// One pipe-separated row: time, path, qa-view- with the path setting, frames, bytes sent and
// received, the rate with no decimals, both percentiles and the three damage counts.
std::string 보고행(const 보고수치& 수, std::string_view 시각문, std::string_view 경로,
                   std::string_view 길설정) {
  return 형식("%.*s|%.*s|qa-view-%.*s|%lld|%lld|%lld|%.0f|%.1f|%.1f|%lld|%lld|%lld|옴\n",
              static_cast<int>(시각문.size()), 시각문.data(), static_cast<int>(경로.size()),
              경로.data(), static_cast<int>(길설정.size()), 길설정.data(), ll(수.프레임),
              ll(수.보낸), ll(수.받은), 수.초당바이트, 수.p50, 수.p95, ll(수.개봉실패),
              ll(수.지문불일치), ll(수.사슬불일치));
}

void 보고파일쓰기(const std::string& 파일, std::string_view 행) {
  const fs::path 경로 = 경로로(파일);
  std::error_code ec;
  if (경로.has_parent_path()) fs::create_directories(경로.parent_path(), ec);
  // A missing or empty file gets permissions 0644 and the header line first. Filesystem errors go
  // to ec and are not reported.
  const bool 새파일 = !fs::exists(경로, ec) || fs::file_size(경로, ec) == 0;
  std::ofstream 출력(경로, std::ios::binary | std::ios::app);
  if (!출력) return;
  if (새파일) {
    fs::permissions(경로, fs::perms(0644), ec);
    출력 << 보고머리줄;
  }
  출력 << 행;
}

// The rate is received bytes over run time, at least 1 ms: 5000 bytes in 2 s give 2500 per second.
// The report row is skipped for legacy runs, but the verdict is always returned.
오류 v3뷰어::보고(const 문맥& 맥, std::string_view 경로, bool 레거시) {
  보고수치 수 = 수치읽기(*this);
  const double 초 = std::chrono::duration<double>(지금() - 시작).count();
  수.초당바이트 = static_cast<double>(수.받은) / std::max(초, 최소경과초);
  콘솔줄(결과줄(수, 경로));
  if (!cfg.Report.empty() && !레거시) {
    보고파일쓰기(cfg.Report,
                 보고행(수, RFC3339시각(std::chrono::system_clock::now()), 경로, cfg.Path));
  }
  return 판정(수, 맥.기한지났나());
}

}  // namespace kelvra

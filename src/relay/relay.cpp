/*
 * Implements the relay client. Every named operation builds its room path and body, then passes
 * them to 요청형. 요청형 adds the proof, bearer and content-type headers and sends through the shared
 * HTTP client, making up to 시도횟수 attempts. The token and the tier are the only mutable state; they
 * are read and written under mu_, and the lock is released before any send, so threads do not wait
 * on each other's requests. Uploads either seal plaintext with 봉인 under the room key or send ready
 * envelopes as Base64 text. All downloads go through 내려받기, which maps 204, 200 and other statuses
 * onto 받은몸.
 */
#include "relay/relay.h"

#include <cctype>
#include <charconv>
#include <thread>

#include "common/text.h"
#include "relay/base64.h"

namespace kelvra {
namespace {

constexpr char 형json[] = "application/json";
constexpr char 형바이트[] = "application/octet-stream";
constexpr char 형문자[] = "text/plain";

// Only gateway statuses count as transient; 500, 429 and every other status are returned on the
// first attempt.
bool 재시도상태(int 상태) { return 상태 == 502 || 상태 == 503 || 상태 == 504; }

std::string 끝빗금없이(std::string_view origin) {
  while (origin.ends_with('/')) origin.remove_suffix(1);
  return std::string(origin);
}

// One path segment with everything but the unreserved characters escaped, so
// that a channel name cannot reach into the query or another path.
std::string 경로조각(std::string_view 문) {
  // Other bytes become '%' plus two upper-case hex digits, high nibble then low nibble; '/' (0x2F)
  // gives "%2F", so "a/b?c" becomes "a%2Fb%3Fc".
  static constexpr char 십육[] = "0123456789ABCDEF";
  std::string 출력;
  for (unsigned char c : 문) {
    if (std::isalnum(c) || c == '-' || c == '.' || c == '_' || c == '~') {
      출력 += static_cast<char>(c);
    } else {
      출력 += '%';
      출력 += 십육[c >> 4];
      출력 += 십육[c & 0xF];
    }
  }
  return 출력;
}

// Default wait, used when 릴레이선택::대기 is empty.
void 잠자기(std::chrono::milliseconds 기간) { std::this_thread::sleep_for(기간); }

}  // namespace

std::string 응답::머리값(std::string_view 이름) const {
  // The header map is keyed by canonical names, so the name being looked up is canonicalised
  // first; a name present with no values counts as absent.
  const auto 찾음 = 머리.find(머리이름정규(이름));
  if (찾음 == 머리.end() || 찾음->second.empty()) return {};
  return 찾음->second.front();
}

int64_t 응답::순번() const {
  const std::string 머리글 = 머리값(순번머리);
  std::string_view 값 = 머리글;
  // std::from_chars does not accept a leading plus sign, so it is stripped by hand; "+5" reads as
  // 5.
  if (값.starts_with('+')) 값.remove_prefix(1);
  int64_t 수 = 0;
  const auto [끝, 결과] = std::from_chars(값.data(), 값.data() + 값.size(), 수);
  // Empty text, a failed parse (including overflow past int64), and trailing characters such as
  // "12x" or "1.5" all give -1.
  if (값.empty() || 결과 != std::errc() || 끝 != 값.data() + 값.size()) return -1;
  return 수;
}

nlohmann::json::object_t 응답::사전() const {
  // With exceptions off, malformed input yields a discarded value, which fails the object check
  // just as arrays and strings do.
  auto 값 = nlohmann::json::parse(몸.begin(), 몸.end(), nullptr, /*allow_exceptions=*/false);
  if (!값.is_object()) return {};
  return 값.get<nlohmann::json::object_t>();
}

// Room id, proof and key are derived once here and never change, so their getters need no lock.
// http_ is built after 선택_ because it reads 선택_.연결재사용; the order of the member declarations makes
// this valid.
릴레이::릴레이(std::string_view origin, std::string_view 코드, 릴레이선택 선택)
    : origin_(끝빗금없이(origin)),
      코드_(정규화(코드)),
      방id_(방(코드)),
      증명값_(증명(코드)),
      암호키_(키(코드)),
      선택_(std::move(선택)),
      http_(선택_.연결재사용) {}

std::shared_ptr<릴레이> 릴레이만들기(std::string_view origin, std::string_view 코드,
                                     릴레이선택 선택) {
  return std::make_shared<릴레이>(origin, 코드, std::move(선택));
}

std::string 릴레이::토큰() const {
  std::lock_guard 잠금(mu_);
  return 토큰_;
}

std::string 릴레이::티어() const {
  std::lock_guard 잠금(mu_);
  return 티어_;
}

std::pair<응답, 오류> 릴레이::요청(std::string_view 방법, std::string_view 경로,
                                   std::optional<바이트뷰> 몸, bool json, bool 증명, bool 베어러) {
  return 요청형(방법, 경로, 몸, 증명, json ? 형json : 형바이트, 베어러);
}

std::pair<응답, 오류> 릴레이::요청형(std::string_view 방법, std::string_view 경로,
                                     std::optional<바이트뷰> 몸, bool 증명, std::string_view 형,
                                     bool 베어러) {
  // The path is appended to the trimmed origin unchanged; 만들기검사 later rejects an address or method
  // that cannot form a request.
  HTTP요청 요청{.방법 = std::string(방법),
                .주소 = origin_ + std::string(경로),
                .머리 = {},
                .몸 = 몸,
                .시간제한 = 선택_.시간제한};
  if (증명) 요청.머리.emplace_back(증명머리, 증명값_);
  if (베어러) {
    // 토큰() copies the token under the lock, so no lock is held during the send; without a token
    // the header is simply left out.
    if (std::string 토 = 토큰(); !토.empty())
      요청.머리.emplace_back("Authorization", "Bearer " + 토);
  }
  // Content-Type is sent only with a body; GET calls pass std::nullopt.
  if (몸) 요청.머리.emplace_back("Content-Type", std::string(형));

  오류 마지막;
  for (int 시도 = 1; 시도 <= 시도횟수; ++시도) {
    // The wait grows with the attempt index: 400 ms × 1 before attempt 2, and 400 ms × 2 = 800 ms
    // before attempt 3.
    if (시도 > 1) (선택_.대기 ? 선택_.대기 : 잠자기)(재시도간격 * (시도 - 1));
    // A request that cannot be built returns at once, with no wait and no retry.
    if (오류 오 = HTTP클라이언트::만들기검사(요청)) return {{}, 오};
    auto [결과, 오] = http_.보내기(요청);
    // Transport and body-read errors are kept and retried; after the last attempt the loop ends
    // and that error is returned with an empty answer.
    if (오) {
      마지막 = 오;
      continue;
    }
    응답 답{.상태 = 결과.상태, .몸 = std::move(결과.몸), .머리 = std::move(결과.머리)};
    // Every answer updates the tier when it carries a non-empty value, including one that is about
    // to be retried; an empty value keeps the old tier.
    if (std::string 티 = 답.머리값(티어머리); !티.empty()) {
      std::lock_guard 잠금(mu_);
      티어_ = std::move(티);
    }
    // On the last attempt a gateway status falls through and is returned as a normal answer, not
    // as an error.
    if (재시도상태(답.상태) && 시도 < 시도횟수) {
      마지막 = 상태오류(답.상태);
      continue;
    }
    return {std::move(답), {}};
  }
  return {{}, 마지막};
}

std::pair<std::string, 오류> 릴레이::로그인(std::string_view id, std::string_view 비밀번호) {
  const 바이트열 몸 = jsonBytes({{"id", std::string(id)}, {"password", std::string(비밀번호)}});
  // Login sends neither the proof nor the bearer header.
  auto [답, 오] = 요청("POST", "/api/login", 몸, true, false, false);
  if (오) return {{}, 오};
  const auto 사전 = 답.사전();
  std::string 토;
  if (const auto 찾음 = 사전.find("token"); 찾음 != 사전.end() && 찾음->second.is_string())
    토 = 찾음->second.get<std::string>();
  // A missing, non-string or empty token leaves the stored token unchanged; the caller gets an
  // empty string and no error.
  if (!토.empty()) {
    std::lock_guard 잠금(mu_);
    토큰_ = 토;
  }
  return {토, {}};
}

std::pair<응답, 오류> 릴레이::방열기(std::string_view 호스트이름) {
  const 바이트열 몸 =
      jsonBytes({{"host", std::string(호스트이름)}, {"proof", 증명값_}, {"room", 방id_}});
  return 요청("POST", "/api/room/open", 몸, true, true, false);
}

std::pair<응답, 오류> 릴레이::입장() {
  const 바이트열 몸 = jsonBytes({{"proof", 증명값_}, {"room", 방id_}});
  // Join is the only room call that sends the bearer token.
  return 요청("POST", "/api/room/join", 몸, true, true, true);
}

std::string 릴레이::방경로(std::string_view 끝) const {
  return "/api/room/" + 방id_ + "/" + std::string(끝);
}

std::pair<응답, 오류> 릴레이::상태() {
  return 요청("GET", 방경로("status"), std::nullopt, false, true, false);
}

std::pair<응답, 오류> 릴레이::닫기() {
  return 요청("POST", 방경로("close"), std::nullopt, false, true, false);
}

std::pair<응답, 오류> 릴레이::봉해올리기(std::string_view 경로, 바이트뷰 평문, bool 베어러) {
  // If sealing fails, the call returns before anything is sent.
  auto [봉인본, 오] = 봉인(평문, 암호키_);
  if (오) return {{}, 오};
  return 요청("POST", 경로, 바이트뷰(봉인본), false, true, 베어러);
}

std::pair<응답, 오류> 릴레이::프레임올리기(바이트뷰 평문) {
  return 봉해올리기(방경로("frame"), 평문, false);
}

std::pair<응답, 오류> 릴레이::입력올리기(바이트뷰 평문) {
  return 봉해올리기(방경로("input"), 평문, true);
}

std::pair<응답, 오류> 릴레이::원본올리기(바이트뷰 몸) {
  return 요청("POST", 방경로("frame"), 몸, false, true, false);
}

std::pair<응답, 오류> 릴레이::문자로올리기(std::string_view 경로, 바이트뷰 봉투, bool 베어러) {
  const 바이트열 글 = b64(봉투);
  return 요청형("POST", 경로, 바이트뷰(글), true, 형문자, 베어러);
}

std::pair<응답, 오류> 릴레이::프레임올리기v3(바이트뷰 봉투) {
  return 문자로올리기(방경로("frame"), 봉투, false);
}

std::pair<응답, 오류> 릴레이::입력올리기v3(바이트뷰 봉투) {
  return 문자로올리기(방경로("input"), 봉투, true);
}

std::pair<응답, 오류> 릴레이::블롭올리기(std::string_view 이름, 바이트뷰 봉투) {
  // The blob name is escaped as a single segment, so it cannot add path parts or a query.
  return 문자로올리기(방경로("blob/" + 경로조각(이름)), 봉투, false);
}

받은몸 릴레이::내려받기(std::string_view 경로, bool 상태오류로) {
  auto [답, 오] = 요청("GET", 경로, std::nullopt, false, true, false);
  if (오) return {{}, -1, 오};
  // 204 means nothing newer than after: an empty body, -1 and no error.
  if (답.상태 == 204) return {{}, -1, {}};
  if (답.상태 == 200) {
    // A 200 without a usable sequence header still hands out its body, with -1.
    const int64_t 순 = 답.순번();
    return {std::move(답.몸), 순, {}};
  }
  // 상태오류로 chooses between an error that callers can test with 상태인가 and a plain error carrying the
  // same text.
  return {{}, -1, 상태오류로 ? 상태오류(답.상태) : 오류만들기("서버 %d", 답.상태)};
}

받은몸 릴레이::프레임원본받기(int64_t after) {
  return 내려받기(방경로(형식("frame?after=%lld", static_cast<long long>(after))), false);
}

받은몸 릴레이::입력원본받기(int64_t after) {
  return 내려받기(방경로(형식("input?after=%lld", static_cast<long long>(after))), true);
}

받은몸 릴레이::블롭받기(std::string_view 이름, int64_t after) {
  return 내려받기(
      방경로(형식("blob/%s?after=%lld", 경로조각(이름).c_str(), static_cast<long long>(after))),
      true);
}

}  // namespace kelvra

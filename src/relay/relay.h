// 릴레이: the client of the relay service, one per room.
//
// Every call of the relay's HTTP API goes through the named operations below.
// One 릴레이 is shared by all tasks of a run: every operation may be called from
// several threads at once, and no lock is held while a request waits.
//
// Retry rule of 요청형: up to three attempts, with waits of 400 ms before the
// second and 800 ms before the third. Transport and body-read errors and the
// statuses 502, 503 and 504 are retried; the third 5xx of those is returned as a
// normal answer. Every other status is returned at once. A request that cannot
// be built (malformed origin, method or path) fails at once.
//
// Request headers: "X-Kelvra-Proof" (증명값) when proof is asked for,
// "Authorization: Bearer <토큰>" when bearer is asked for and a token exists,
// "Content-Type" when there is a body. Answer headers read: "X-Kelvra-Tier"
// (every answer, kept in 티어), "X-Kelvra-Seq" (downloads, 응답::순번).
#pragma once

#include <chrono>
#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <nlohmann/json.hpp>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "common/bytes.h"
#include "common/error.h"
#include "relay/headers.h"
#include "relay/http_client.h"
#include "relay/json_writer.h"
#include "relay/protocol.h"

namespace kelvra {

inline constexpr int 시도횟수 = 3;
inline constexpr std::chrono::milliseconds 재시도간격{400};  // times the attempt index
inline constexpr std::chrono::seconds 시도제한{20};          // per attempt, whole exchange

// The answer to one request.
struct 응답 {
  int 상태 = 0;  // HTTP status; 0 in the empty answer of a failed request
  바이트열 몸;
  머리맵 머리;  // canonical header name ("X-Kelvra-Seq") -> values in order

  // "X-Kelvra-Seq" as a decimal integer; -1 when absent or not a number.
  int64_t 순번() const;
  // The body as a JSON object; an empty map when it is not one.
  nlohmann::json::object_t 사전() const;
  // First value of a header (any spelling of the name), empty when absent.
  std::string 머리값(std::string_view 이름) const;
};

// Result of the downloads: `auto [몸, 순번, 오] = 릴레이.프레임원본받기(after);`
struct 받은몸 {
  바이트열 몸;
  int64_t 순번 = -1;
  오류 오;
};

struct 릴레이선택 {
  // Waits between attempts. Default: sleeps on the calling thread. Tests
  // inject a recorder to check the waits without real time passing.
  std::function<void(std::chrono::milliseconds)> 대기;
  // Per-attempt time-out; only tests shorten it.
  std::chrono::milliseconds 시간제한 = 시도제한;
  // false opens a fresh connection per request; only the benchmark does that.
  bool 연결재사용 = true;
};

class 릴레이 {
 public:
  // Use 릴레이만들기.
  릴레이(std::string_view origin, std::string_view 코드, 릴레이선택 선택);
  릴레이(const 릴레이&) = delete;
  릴레이& operator=(const 릴레이&) = delete;

  const std::string& origin() const { return origin_; }
  const std::string& 코드() const { return 코드_; }
  const std::string& 방id() const { return 방id_; }
  const std::string& 증명값() const { return 증명값_; }
  const 방키& 암호키() const { return 암호키_; }
  std::string 토큰() const;
  // Last non-empty "X-Kelvra-Tier" of any answer; empty until one came.
  std::string 티어() const;

  // Generic call: 요청형 with "application/json" when json, else
  // "application/octet-stream". std::nullopt means no body.
  std::pair<응답, 오류> 요청(std::string_view 방법, std::string_view 경로,
                             std::optional<바이트뷰> 몸, bool json, bool 증명, bool 베어러);
  std::pair<응답, 오류> 요청형(std::string_view 방법, std::string_view 경로,
                               std::optional<바이트뷰> 몸, bool 증명, std::string_view 형,
                               bool 베어러);

  // POST /api/login. A refused login is an empty token and no error; a
  // non-empty token is kept for the bearer header of later calls.
  std::pair<std::string, 오류> 로그인(std::string_view id, std::string_view 비밀번호);
  std::pair<응답, 오류> 방열기(std::string_view 호스트이름);
  std::pair<응답, 오류> 입장();
  std::pair<응답, 오류> 상태();
  std::pair<응답, 오류> 닫기();

  // v1 uploads: the bytes are sealed with 봉인 under 암호키 first.
  std::pair<응답, 오류> 프레임올리기(바이트뷰 평문);
  std::pair<응답, 오류> 입력올리기(바이트뷰 평문);
  // The bytes unchanged to the frame channel (the relay probe).
  std::pair<응답, 오류> 원본올리기(바이트뷰 몸);
  // v3 uploads: already sealed envelopes, sent as Base64 text.
  std::pair<응답, 오류> 프레임올리기v3(바이트뷰 봉투);
  std::pair<응답, 오류> 입력올리기v3(바이트뷰 봉투);
  std::pair<응답, 오류> 블롭올리기(std::string_view 이름, 바이트뷰 봉투);

  // Downloads: 204 gives no body, -1 and no error; 200 the body and its
  // sequence number; any other status an error "서버 %d" (a 상태오류 from
  // 입력원본받기 and 블롭받기, a plain error from 프레임원본받기).
  받은몸 프레임원본받기(int64_t after);
  받은몸 입력원본받기(int64_t after);
  받은몸 블롭받기(std::string_view 이름, int64_t after);

 private:
  std::pair<응답, 오류> 봉해올리기(std::string_view 경로, 바이트뷰 평문, bool 베어러);
  std::pair<응답, 오류> 문자로올리기(std::string_view 경로, 바이트뷰 봉투, bool 베어러);
  받은몸 내려받기(std::string_view 경로, bool 상태오류로);
  std::string 방경로(std::string_view 끝) const;

  const std::string origin_;
  const std::string 코드_;
  const std::string 방id_;
  const std::string 증명값_;
  const 방키 암호키_;
  const 릴레이선택 선택_;
  HTTP클라이언트 http_;

  mutable std::mutex mu_;
  std::string 토큰_;  // guarded by mu_
  std::string 티어_;  // guarded by mu_
};

// A new client for the room of 코드 at origin (trailing "/" removed).
std::shared_ptr<릴레이> 릴레이만들기(std::string_view origin, std::string_view 코드,
                                     릴레이선택 선택 = {});

}  // namespace kelvra

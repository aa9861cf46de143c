// HTTP클라이언트: the HTTP(S) transport of the relay client: libcurl on Linux
// (http_client_curl.cpp), WinHTTP on Windows (http_client_windows.cpp).
//
// One client serves any number of threads at once and reuses connections
// across requests and threads; no lock is held while a request runs.
//
// Server certificates are verified against the system trust store (on Linux
// the bundle named by SSL_CERT_FILE and the folder SSL_CERT_DIR replace it
// when set). The usual proxy variables (https_proxy, http_proxy, all_proxy,
// no_proxy) are honoured; on Windows, without them, the system's proxy
// settings apply. Loopback addresses never go through a proxy. Redirects are
// not followed.
#pragma once

#include <chrono>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "common/bytes.h"
#include "common/error.h"

namespace kelvra {

// Canonical header name -> values in the order received.
using 머리맵 = std::map<std::string, std::vector<std::string>>;

// "x-kelvra-seq" -> "X-Kelvra-Seq": upper case at the start and after each
// "-", lower case elsewhere. A name with characters outside a header token is
// returned unchanged.
std::string 머리이름정규(std::string_view 이름);

// Adds one received header line ("Name: value", white space trimmed) to 머리;
// status lines and lines without ":" are skipped.
void 머리줄더하기(머리맵& 머리, std::string_view 줄);

struct HTTP요청 {
  std::string 방법;
  std::string 주소;
  std::vector<std::pair<std::string, std::string>> 머리;
  std::optional<바이트뷰> 몸;                 // borrowed for the call; nullopt: no body
  std::chrono::milliseconds 시간제한{20000};  // connect, send and the whole answer
};

struct HTTP결과 {
  int 상태 = 0;
  바이트열 몸;
  머리맵 머리;
};

class HTTP클라이언트 {
 public:
  // 연결재사용 false opens a fresh connection for every request (benchmarks).
  explicit HTTP클라이언트(bool 연결재사용 = true);
  ~HTTP클라이언트();
  HTTP클라이언트(const HTTP클라이언트&) = delete;
  HTTP클라이언트& operator=(const HTTP클라이언트&) = delete;

  // Checks that a request can be built: a token method, an absolute http or
  // https address with a host, and header values without line breaks. Errors
  // from here are not worth retrying.
  static 오류 만들기검사(const HTTP요청& 요청);

  // Sends the request and reads the whole answer. An error is a transport,
  // TLS, time-out or body-read failure; any HTTP status is a result.
  std::pair<HTTP결과, 오류> 보내기(const HTTP요청& 요청);

 private:
  // The system's own check of an address that passed the portable checks: it
  // parses, the scheme is http or https, and it names a host.
  static 오류 주소검사(std::string_view 주소);

  struct 내부;
  std::unique_ptr<내부> 내_;
};

}  // namespace kelvra

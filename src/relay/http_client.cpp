#include "relay/http_client.h"

#include <curl/curl.h>

#include <array>
#include <cctype>
#include <cstdlib>
#include <mutex>

#include "common/text.h"

namespace kelvra {
namespace {

bool 토큰글자(unsigned char c) {
  if (std::isalnum(c)) return true;
  static constexpr std::string_view 기호 = "!#$%&'*+-.^_`|~";
  return 기호.find(static_cast<char>(c)) != std::string_view::npos;
}

bool 토큰인가(std::string_view 문) {
  if (문.empty()) return false;
  for (unsigned char c : 문)
    if (!토큰글자(c)) return false;
  return true;
}

void 전역초기화() {
  static std::once_flag 한번;
  std::call_once(한번, [] { curl_global_init(CURL_GLOBAL_DEFAULT); });
}

std::string 환경(const char* 이름) {
  const char* 값 = std::getenv(이름);
  return 값 ? std::string(값) : std::string();
}

// Loopback never goes through a proxy, whatever no_proxy says; the rest of
// no_proxy is kept.
std::string 프록시예외() {
  std::string 목록 = 환경("no_proxy");
  if (목록.empty()) 목록 = 환경("NO_PROXY");
  if (목록 == "*") return 목록;
  if (!목록.empty()) 목록 += ",";
  return 목록 + "localhost,127.0.0.0/8,::1";
}

size_t 몸받기(char* 자료, size_t 크기, size_t 개수, void* 사용자) {
  auto* 몸 = static_cast<바이트열*>(사용자);
  const size_t n = 크기 * 개수;
  몸->insert(몸->end(), 자료, 자료 + n);
  return n;
}

std::string_view 공백다듬기(std::string_view 문) {
  while (!문.empty() && (문.front() == ' ' || 문.front() == '\t')) 문.remove_prefix(1);
  while (!문.empty() &&
         (문.back() == ' ' || 문.back() == '\t' || 문.back() == '\r' || 문.back() == '\n'))
    문.remove_suffix(1);
  return 문;
}

size_t 머리받기(char* 자료, size_t 크기, size_t 개수, void* 사용자) {
  auto* 머리 = static_cast<머리맵*>(사용자);
  const size_t n = 크기 * 개수;
  std::string_view 줄(자료, n);
  // A new status line starts a new answer (after "100 Continue"): forget the
  // headers of the interim one.
  if (줄.starts_with("HTTP/")) {
    머리->clear();
    return n;
  }
  const auto 쌍점 = 줄.find(':');
  if (쌍점 == std::string_view::npos) return n;
  (*머리)[머리이름정규(공백다듬기(줄.substr(0, 쌍점)))].emplace_back(
      공백다듬기(줄.substr(쌍점 + 1)));
  return n;
}

using 목록포인터 = std::unique_ptr<curl_slist, decltype(&curl_slist_free_all)>;

}  // namespace

std::string 머리이름정규(std::string_view 이름) {
  std::string 결과(이름);
  if (!토큰인가(이름)) return 결과;
  bool 위로 = true;
  for (char& c : 결과) {
    c = 위로 ? static_cast<char>(std::toupper(static_cast<unsigned char>(c)))
             : static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    위로 = c == '-';
  }
  return 결과;
}

struct HTTP클라이언트::내부 {
  bool 연결재사용 = true;
  std::string 인증서파일;
  std::string 인증서폴더;
  std::string 프록시예외목록;

  CURLSH* 공유 = nullptr;
  std::array<std::mutex, CURL_LOCK_DATA_LAST> 공유잠금;

  std::mutex mu;
  std::vector<CURL*> 쉬는손잡이;  // guarded by mu

  static void 잠그기(CURL*, curl_lock_data 자료, curl_lock_access, void* 사용자) {
    static_cast<내부*>(사용자)->공유잠금[자료].lock();
  }
  static void 풀기(CURL*, curl_lock_data 자료, void* 사용자) {
    static_cast<내부*>(사용자)->공유잠금[자료].unlock();
  }

  CURL* 빌리기() {
    {
      std::lock_guard 잠금(mu);
      if (!쉬는손잡이.empty()) {
        CURL* h = 쉬는손잡이.back();
        쉬는손잡이.pop_back();
        return h;
      }
    }
    return curl_easy_init();
  }

  void 돌려주기(CURL* h) {
    curl_easy_reset(h);
    std::lock_guard 잠금(mu);
    쉬는손잡이.push_back(h);
  }
};

HTTP클라이언트::HTTP클라이언트(bool 연결재사용) : 내_(std::make_unique<내부>()) {
  전역초기화();
  내_->연결재사용 = 연결재사용;
  내_->인증서파일 = 환경("SSL_CERT_FILE");
  내_->인증서폴더 = 환경("SSL_CERT_DIR");
  내_->프록시예외목록 = 프록시예외();
  내_->공유 = curl_share_init();
  if (내_->공유) {
    curl_share_setopt(내_->공유, CURLSHOPT_LOCKFUNC, &내부::잠그기);
    curl_share_setopt(내_->공유, CURLSHOPT_UNLOCKFUNC, &내부::풀기);
    curl_share_setopt(내_->공유, CURLSHOPT_USERDATA, 내_.get());
    if (연결재사용) {
      curl_share_setopt(내_->공유, CURLSHOPT_SHARE, CURL_LOCK_DATA_CONNECT);
      curl_share_setopt(내_->공유, CURLSHOPT_SHARE, CURL_LOCK_DATA_SSL_SESSION);
    }
    curl_share_setopt(내_->공유, CURLSHOPT_SHARE, CURL_LOCK_DATA_DNS);
  }
}

HTTP클라이언트::~HTTP클라이언트() {
  // Easy handles first: they refer to the share.
  for (CURL* h : 내_->쉬는손잡이) curl_easy_cleanup(h);
  if (내_->공유) curl_share_cleanup(내_->공유);
}

오류 HTTP클라이언트::만들기검사(const HTTP요청& 요청) {
  const std::string_view 방법 = 요청.방법, 주소 = 요청.주소;
  // A value from outside (a token) must not be able to add header lines.
  for (const auto& [이름, 값] : 요청.머리) {
    if (!토큰인가(이름) || 값.find_first_of(std::string_view("\r\n\0", 3)) != std::string::npos)
      return 오류만들기("잘못된 요청 머리 %s", 따옴표(이름).c_str());
  }
  if (!토큰인가(방법)) return 오류만들기("잘못된 요청 방법 %s", 따옴표(방법).c_str());
  // libcurl guesses where a browser would ("http:/api" and "http:///api" become
  // the host "api"); an address without "scheme://host" is malformed here.
  const auto 끝 = 주소.find("://");
  if (끝 == std::string_view::npos || 끝 + 3 == 주소.size() ||
      std::string_view("/?#").find(주소[끝 + 3]) != std::string_view::npos)
    return 오류만들기("요청 주소에 호스트가 없습니다: %s", 따옴표(주소).c_str());
  전역초기화();
  std::unique_ptr<CURLU, decltype(&curl_url_cleanup)> u(curl_url(), &curl_url_cleanup);
  if (!u) return 오류만들기("요청 주소를 만들지 못했습니다");
  const std::string 주소문(주소);
  if (CURLUcode 결과 = curl_url_set(u.get(), CURLUPART_URL, 주소문.c_str(), 0); 결과 != CURLUE_OK)
    return 오류만들기("잘못된 요청 주소 %s: %s", 따옴표(주소).c_str(), curl_url_strerror(결과));
  char* 체계 = nullptr;
  curl_url_get(u.get(), CURLUPART_SCHEME, &체계, 0);
  const std::string 체계문 = 체계 ? 체계 : "";
  curl_free(체계);
  if (체계문 != "http" && 체계문 != "https")
    return 오류만들기("지원하지 않는 주소 체계 %s", 따옴표(체계문).c_str());
  char* 호스트 = nullptr;
  curl_url_get(u.get(), CURLUPART_HOST, &호스트, 0);
  const bool 호스트있음 = 호스트 && *호스트;
  curl_free(호스트);
  if (!호스트있음) return 오류만들기("요청 주소에 호스트가 없습니다: %s", 따옴표(주소).c_str());
  return {};
}

std::pair<HTTP결과, 오류> HTTP클라이언트::보내기(const HTTP요청& 요청) {
  if (오류 오 = 만들기검사(요청)) return {{}, 오};
  CURL* h = 내_->빌리기();
  if (!h) return {{}, 오류만들기("HTTP 손잡이를 만들지 못했습니다")};

  HTTP결과 결과;
  std::array<char, CURL_ERROR_SIZE> 오류글{};
  목록포인터 머리목록(nullptr, &curl_slist_free_all);
  auto 머리더하기 = [&](const std::string& 줄) {
    if (curl_slist* 새 = curl_slist_append(머리목록.get(), 줄.c_str())) {
      머리목록.release();
      머리목록.reset(새);
    }
  };
  for (const auto& [이름, 값] : 요청.머리) 머리더하기(이름 + ": " + 값);
  // libcurl would add these on its own: a default form content type on a
  // bodiless POST, and an "Expect: 100-continue" pause on large bodies.
  if (!요청.몸) 머리더하기("Content-Type:");
  머리더하기("Expect:");

  curl_easy_setopt(h, CURLOPT_URL, 요청.주소.c_str());
  curl_easy_setopt(h, CURLOPT_SHARE, 내_->공유);
  curl_easy_setopt(h, CURLOPT_NOSIGNAL, 1L);
  curl_easy_setopt(h, CURLOPT_TIMEOUT_MS, static_cast<long>(요청.시간제한.count()));
  curl_easy_setopt(h, CURLOPT_ERRORBUFFER, 오류글.data());
  curl_easy_setopt(h, CURLOPT_NOPROXY, 내_->프록시예외목록.c_str());
  curl_easy_setopt(h, CURLOPT_PROTOCOLS_STR, "http,https");
  if (!내_->인증서파일.empty()) curl_easy_setopt(h, CURLOPT_CAINFO, 내_->인증서파일.c_str());
  if (!내_->인증서폴더.empty()) curl_easy_setopt(h, CURLOPT_CAPATH, 내_->인증서폴더.c_str());
  if (!내_->연결재사용) {
    curl_easy_setopt(h, CURLOPT_FRESH_CONNECT, 1L);
    curl_easy_setopt(h, CURLOPT_FORBID_REUSE, 1L);
  }
  if (요청.방법 == "HEAD") {
    curl_easy_setopt(h, CURLOPT_NOBODY, 1L);
  } else if (요청.방법 == "GET" && !요청.몸) {
    curl_easy_setopt(h, CURLOPT_HTTPGET, 1L);
  } else {
    if (요청.방법 != "POST") curl_easy_setopt(h, CURLOPT_CUSTOMREQUEST, 요청.방법.c_str());
    if (요청.몸 || 요청.방법 == "POST") {
      static const char 빈몸 = 0;
      const char* 자료 =
          요청.몸 && !요청.몸->empty() ? reinterpret_cast<const char*>(요청.몸->data()) : &빈몸;
      curl_easy_setopt(h, CURLOPT_POSTFIELDSIZE_LARGE,
                       static_cast<curl_off_t>(요청.몸 ? 요청.몸->size() : 0));
      curl_easy_setopt(h, CURLOPT_POSTFIELDS, 자료);
    }
  }
  curl_easy_setopt(h, CURLOPT_HTTPHEADER, 머리목록.get());
  curl_easy_setopt(h, CURLOPT_WRITEFUNCTION, &몸받기);
  curl_easy_setopt(h, CURLOPT_WRITEDATA, &결과.몸);
  curl_easy_setopt(h, CURLOPT_HEADERFUNCTION, &머리받기);
  curl_easy_setopt(h, CURLOPT_HEADERDATA, &결과.머리);

  const CURLcode 코드 = curl_easy_perform(h);
  long 상태 = 0;
  curl_easy_getinfo(h, CURLINFO_RESPONSE_CODE, &상태);
  내_->돌려주기(h);

  if (코드 != CURLE_OK) {
    const std::string 까닭 = 오류글[0] ? std::string(오류글.data()) : curl_easy_strerror(코드);
    return {{}, 오류만들기("%s %s: %s", 요청.방법.c_str(), 요청.주소.c_str(), 까닭.c_str())};
  }
  결과.상태 = static_cast<int>(상태);
  return {std::move(결과), {}};
}

}  // namespace kelvra

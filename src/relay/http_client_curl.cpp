/*
 * Sends HTTP requests through libcurl, reusing easy handles from a pool guarded by a mutex. The
 * constructor reads the CA and no_proxy environment variables once. It also sets up a share
 * object: DNS is always shared, and connections and TLS sessions are shared only when reuse is on.
 * Each of the share's lock kinds has its own mutex. 보내기 borrows a handle, sets it up from the
 * request, performs it, and reads the status. It then resets the handle and returns it to the pool
 * before turning the outcome into a result or an error. 주소검사 checks a URL without sending
 * anything.
 */
#include "relay/http_client.h"

#include <curl/curl.h>

#include <array>
#include <cctype>
#include <cstdlib>
#include <mutex>

#include "common/text.h"

namespace kelvra {
namespace {

// Both the constructor and 주소검사 call this, so either may come first; call_once makes the global
// init run once per process, even across threads.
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
  // "*" already bypasses every host, so it is returned without the loopback entries.
  if (목록 == "*") return 목록;
  if (!목록.empty()) 목록 += ",";
  return 목록 + "localhost,127.0.0.0/8,::1";
}

// Returning n tells libcurl that every byte was taken; any other count would make it abort the
// transfer.
size_t 몸받기(char* 자료, size_t 크기, size_t 개수, void* 사용자) {
  auto* 몸 = static_cast<바이트열*>(사용자);
  const size_t n = 크기 * 개수;
  몸->insert(몸->end(), 자료, 자료 + n);
  return n;
}

// libcurl calls this once per header line.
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
  머리줄더하기(*머리, 줄);
  return n;
}

using 목록포인터 = std::unique_ptr<curl_slist, decltype(&curl_slist_free_all)>;

}  // namespace

struct HTTP클라이언트::내부 {
  bool 연결재사용 = true;
  std::string 인증서파일;
  std::string 인증서폴더;
  std::string 프록시예외목록;

  CURLSH* 공유 = nullptr;
  // The lock callbacks index this array with the curl_lock_data value libcurl passes, so every
  // kind of shared data has its own mutex.
  std::array<std::mutex, CURL_LOCK_DATA_LAST> 공유잠금;

  std::mutex mu;
  std::vector<CURL*> 쉬는손잡이;  // guarded by mu

  // Shared and exclusive access take the same mutex.
  static void 잠그기(CURL*, curl_lock_data 자료, curl_lock_access, void* 사용자) {
    static_cast<내부*>(사용자)->공유잠금[자료].lock();
  }
  static void 풀기(CURL*, curl_lock_data 자료, void* 사용자) {
    static_cast<내부*>(사용자)->공유잠금[자료].unlock();
  }

  // Takes the most recently returned handle, or makes a new one when the pool is empty; the result
  // is null if curl_easy_init fails.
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
    // The reset drops options that point into the finished call's locals (error buffer, header
    // list, result fields). This happens before the handle is pooled, so another thread never sees
    // them.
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
  // If this fails, 공유 stays null and requests run with no share, so nothing is shared between
  // handles.
  내_->공유 = curl_share_init();
  if (내_->공유) {
    curl_share_setopt(내_->공유, CURLSHOPT_LOCKFUNC, &내부::잠그기);
    curl_share_setopt(내_->공유, CURLSHOPT_UNLOCKFUNC, &내부::풀기);
    // The callbacks receive the heap-held 내부, whose address stays fixed for as long as 내_ owns it.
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

// Accepts only URLs that libcurl can parse, whose scheme is http or https, and whose host is not
// empty.
오류 HTTP클라이언트::주소검사(std::string_view 주소) {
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
  // curl_slist_append returns the list head, and on failure it returns null while leaving the old
  // list intact. The release before reset keeps the old head from being freed while the new head
  // still links to it.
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
  // Without signals, libcurl's timeouts do not rely on SIGALRM, which matters when several threads
  // send at once.
  curl_easy_setopt(h, CURLOPT_NOSIGNAL, 1L);
  // count() is passed as milliseconds.
  curl_easy_setopt(h, CURLOPT_TIMEOUT_MS, static_cast<long>(요청.시간제한.count()));
  curl_easy_setopt(h, CURLOPT_ERRORBUFFER, 오류글.data());
  // The list was built in the constructor, so later changes to no_proxy have no effect.
  curl_easy_setopt(h, CURLOPT_NOPROXY, 내_->프록시예외목록.c_str());
  // Only http and https are fetched, whatever scheme the URL names.
  curl_easy_setopt(h, CURLOPT_PROTOCOLS_STR, "http,https");
  if (!내_->인증서파일.empty()) curl_easy_setopt(h, CURLOPT_CAINFO, 내_->인증서파일.c_str());
  if (!내_->인증서폴더.empty()) curl_easy_setopt(h, CURLOPT_CAPATH, 내_->인증서폴더.c_str());
  if (!내_->연결재사용) {
    curl_easy_setopt(h, CURLOPT_FRESH_CONNECT, 1L);
    curl_easy_setopt(h, CURLOPT_FORBID_REUSE, 1L);
  }
  // NOBODY makes libcurl send HEAD and stop after the headers.
  if (요청.방법 == "HEAD") {
    curl_easy_setopt(h, CURLOPT_NOBODY, 1L);
  } else if (요청.방법 == "GET" && !요청.몸) {
    curl_easy_setopt(h, CURLOPT_HTTPGET, 1L);
  } else {
    // Methods other than POST replace the verb. A GET with a body lands here, so it is sent as
    // "GET" carrying POSTFIELDS.
    if (요청.방법 != "POST") curl_easy_setopt(h, CURLOPT_CUSTOMREQUEST, 요청.방법.c_str());
    if (요청.몸 || 요청.방법 == "POST") {
      // A POST with no body still gets a non-null pointer with size 0, which sends an empty body.
      // The explicit size also lets bodies contain zero bytes.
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
  // The status is read before 돌려주기, because once the handle is back in the pool another thread may
  // reset and reuse it.
  curl_easy_getinfo(h, CURLINFO_RESPONSE_CODE, &상태);
  내_->돌려주기(h);

  if (코드 != CURLE_OK) {
    // The error buffer holds libcurl's more specific text; when it is empty, the generic text for
    // the code is used.
    const std::string 까닭 = 오류글[0] ? std::string(오류글.data()) : curl_easy_strerror(코드);
    return {{}, 오류만들기("%s %s: %s", 요청.방법.c_str(), 요청.주소.c_str(), 까닭.c_str())};
  }
  // HTTP error statuses such as 404 still count as success here, since only transfer failures
  // reach the branch above.
  결과.상태 = static_cast<int>(상태);
  return {std::move(결과), {}};
}

}  // namespace kelvra

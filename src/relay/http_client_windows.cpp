// WinHTTP: the system's certificate store verifies servers (corporate roots
// included), and without proxy variables the system's proxy settings apply.
// One session serves every thread; WinHTTP keeps its connections for reuse.
#include <windows.h>
// windows.h first: winhttp.h relies on its types.
#include <winhttp.h>

#include <cctype>
#include <chrono>
#include <cstdlib>
#include <string>

#include "common/text.h"
#include "relay/http_client.h"
#include "relay/proxy.h"

namespace kelvra {

namespace {

using 시계 = std::chrono::steady_clock;

// Two passes: the first asks for the length, the second converts. A failed conversion gives an
// empty string.
std::wstring 넓게(std::string_view 문) {
  if (문.empty()) return {};
  const int 길이 =
      MultiByteToWideChar(CP_UTF8, 0, 문.data(), static_cast<int>(문.size()), nullptr, 0);
  std::wstring 결과(static_cast<size_t>(길이 > 0 ? 길이 : 0), L'\0');
  if (길이 > 0)
    MultiByteToWideChar(CP_UTF8, 0, 문.data(), static_cast<int>(문.size()), 결과.data(), 길이);
  return 결과;
}

// Same two-pass scheme as 넓게, in the other direction.
std::string 좁게(std::wstring_view 문) {
  if (문.empty()) return {};
  const int 길이 = WideCharToMultiByte(CP_UTF8, 0, 문.data(), static_cast<int>(문.size()), nullptr,
                                       0, nullptr, nullptr);
  std::string 결과(static_cast<size_t>(길이 > 0 ? 길이 : 0), '\0');
  if (길이 > 0)
    WideCharToMultiByte(CP_UTF8, 0, 문.data(), static_cast<int>(문.size()), 결과.data(), 길이,
                        nullptr, nullptr);
  return 결과;
}

std::string 환경(const char* 이름) {
  const char* 값 = std::getenv(이름);
  return 값 ? std::string(값) : std::string();
}

// The reason of a failed WinHTTP call, as the system words it.
std::string 까닭(DWORD 번호) {
  // A timeout gets a short fixed text instead of the system message.
  if (번호 == ERROR_WINHTTP_TIMEOUT) return "시간 초과";
  wchar_t* 글 = nullptr;
  // WinHTTP's messages live in winhttp.dll, hence FROM_HMODULE; ALLOCATE_BUFFER makes the system
  // allocate 글, which LocalFree releases below.
  const DWORD 길이 = FormatMessageW(
      FORMAT_MESSAGE_ALLOCATE_BUFFER | FORMAT_MESSAGE_FROM_HMODULE | FORMAT_MESSAGE_IGNORE_INSERTS,
      GetModuleHandleW(L"winhttp.dll"), 번호, 0, reinterpret_cast<wchar_t*>(&글), 0, nullptr);
  std::string 문 = 길이 ? 좁게(std::wstring_view(글, 길이)) : "";
  if (글) LocalFree(글);
  while (!문.empty() && (문.back() == '\n' || 문.back() == '\r' || 문.back() == ' ')) 문.pop_back();
  // With no system text the result is just "WinHTTP 오류 N", without the colon.
  return 형식("WinHTTP 오류 %lu%s%s", static_cast<unsigned long>(번호), 문.empty() ? "" : ": ",
              문.c_str());
}

// Closes a WinHTTP handle when it goes.
struct 손잡이 {
  // Copying is deleted so each handle is closed once. In 보내기 the request handle is declared after
  // the connection, so it closes first.
  HINTERNET h = nullptr;
  explicit 손잡이(HINTERNET 값) : h(값) {}
  ~손잡이() {
    if (h) WinHttpCloseHandle(h);
  }
  손잡이(const 손잡이&) = delete;
  손잡이& operator=(const 손잡이&) = delete;
};

struct 주소조각 {
  bool 보안 = false;
  std::wstring 호스트;
  INTERNET_PORT 포트 = 0;
  std::wstring 경로;  // path and query
};

// The -1 lengths make WinHttpCrackUrl return pointers into 넓은 instead of copies. Every part is
// therefore copied into 조각 before 넓은 goes away.
bool 주소나누기(std::string_view 주소, 주소조각& 조각) {
  const std::wstring 넓은 = 넓게(주소);
  URL_COMPONENTS 부분{};
  부분.dwStructSize = sizeof 부분;
  부분.dwHostNameLength = static_cast<DWORD>(-1);
  부분.dwUrlPathLength = static_cast<DWORD>(-1);
  부분.dwExtraInfoLength = static_cast<DWORD>(-1);
  부분.dwSchemeLength = static_cast<DWORD>(-1);
  if (!WinHttpCrackUrl(넓은.c_str(), static_cast<DWORD>(넓은.size()), 0, &부분)) return false;
  if (부분.nScheme != INTERNET_SCHEME_HTTP && 부분.nScheme != INTERNET_SCHEME_HTTPS) return false;
  조각.보안 = 부분.nScheme == INTERNET_SCHEME_HTTPS;
  조각.호스트.assign(부분.lpszHostName, 부분.dwHostNameLength);
  조각.포트 = 부분.nPort;
  // Path and extra info are joined, so "/a?b=1" keeps its query; an empty path becomes "/".
  조각.경로.assign(부분.lpszUrlPath, 부분.dwUrlPathLength);
  조각.경로.append(부분.lpszExtraInfo, 부분.dwExtraInfoLength);
  if (조각.경로.empty()) 조각.경로 = L"/";
  return !조각.호스트.empty();
}

int 남은밀리초(시계::time_point 기한) {
  const auto 남음 = std::chrono::duration_cast<std::chrono::milliseconds>(기한 - 시계::now());
  // A deadline already passed gives 0 instead of a negative count.
  return 남음.count() > 0 ? static_cast<int>(남음.count()) : 0;
}

// The proxy variables, when set, decide over the system's settings.
bool 프록시적용(HINTERNET 요청, const 주소조각& 조각) {
  std::wstring 호스트 = 조각.호스트;
  // "[::1]" becomes "::1", so the host matches the loopback and no_proxy checks in 프록시고르기.
  if (호스트.size() > 2 && 호스트.front() == L'[') 호스트 = 호스트.substr(1, 호스트.size() - 2);
  const 프록시선택 선택 = 프록시고르기(조각.보안 ? "https" : "http", 좁게(호스트), 환경);
  // 시스템설정 leaves the session's automatic or default proxy in place.
  if (선택.방식 == 프록시선택::시스템설정) return true;
  std::wstring 주소 = 넓게(선택.주소);
  WINHTTP_PROXY_INFO 정보{};
  정보.dwAccessType = 선택.방식 == 프록시선택::직접 ? WINHTTP_ACCESS_TYPE_NO_PROXY
                                                    : WINHTTP_ACCESS_TYPE_NAMED_PROXY;
  정보.lpszProxy = 선택.방식 == 프록시선택::직접 ? nullptr : 주소.data();
  if (!WinHttpSetOption(요청, WINHTTP_OPTION_PROXY, &정보, sizeof 정보)) return false;
  // User name and password are set only when present, each as a wide string whose size is given in
  // characters.
  for (const auto& [옵션, 값] : {std::pair{WINHTTP_OPTION_PROXY_USERNAME, &선택.사용자},
                                 std::pair{WINHTTP_OPTION_PROXY_PASSWORD, &선택.암호}}) {
    if (값->empty()) continue;
    std::wstring 넓은값 = 넓게(*값);
    if (!WinHttpSetOption(요청, 옵션, 넓은값.data(), static_cast<DWORD>(넓은값.size())))
      return false;
  }
  return true;
}

std::wstring 머리줄들(const HTTP요청& 요청) {
  std::string 줄들;
  // Each header becomes "Name: value\r\n", all joined into one block for WinHttpAddRequestHeaders.
  for (const auto& [이름, 값] : 요청.머리) 줄들 += 이름 + ": " + 값 + "\r\n";
  return 넓게(줄들);
}

// Status, headers and body of an answer whose headers have arrived.
오류 답읽기(HINTERNET 요청, bool 몸없음, 시계::time_point 기한, HTTP결과& 결과) {
  DWORD 상태 = 0, 크기 = sizeof 상태;
  if (!WinHttpQueryHeaders(요청, WINHTTP_QUERY_STATUS_CODE | WINHTTP_QUERY_FLAG_NUMBER,
                           WINHTTP_HEADER_NAME_BY_INDEX, &상태, &크기, WINHTTP_NO_HEADER_INDEX))
    return 오류(까닭(GetLastError()));
  결과.상태 = static_cast<int>(상태);
  // This first query passes no buffer; it only learns the size of the raw header block in bytes,
  // which is then halved to wide characters.
  크기 = 0;
  WinHttpQueryHeaders(요청, WINHTTP_QUERY_RAW_HEADERS_CRLF, WINHTTP_HEADER_NAME_BY_INDEX, nullptr,
                      &크기, WINHTTP_NO_HEADER_INDEX);
  std::wstring 머리글(크기 / sizeof(wchar_t), L'\0');
  if (WinHttpQueryHeaders(요청, WINHTTP_QUERY_RAW_HEADERS_CRLF, WINHTTP_HEADER_NAME_BY_INDEX,
                          머리글.data(), &크기, WINHTTP_NO_HEADER_INDEX)) {
    머리글.resize(크기 / sizeof(wchar_t));
    const std::string 글 = 좁게(머리글);
    // Splits the block at CRLF; the last piece, with no CRLF after it, runs to the end of the
    // text.
    for (size_t 처음 = 0; 처음 < 글.size();) {
      const size_t 끝 = std::min(글.find("\r\n", 처음), 글.size());
      머리줄더하기(결과.머리, std::string_view(글).substr(처음, 끝 - 처음));
      처음 = 끝 + 2;
    }
  }
  // A HEAD answer has no body to read.
  if (몸없음) return {};
  for (;;) {
    // The time left bounds each wait for more of the body, so the whole
    // answer stays within the request's time limit.
    const int 남음 = 남은밀리초(기한);
    if (남음 == 0) return 오류("시간 초과");
    // Before each read, the receive timeout is cut to the time left. With 2000 ms left, one read
    // may wait at most 2000 ms.
    WinHttpSetOption(요청, WINHTTP_OPTION_RECEIVE_TIMEOUT, const_cast<int*>(&남음), sizeof 남음);
    uint8_t 조각[16384];
    DWORD 읽음 = 0;
    if (!WinHttpReadData(요청, 조각, sizeof 조각, &읽음)) return 오류(까닭(GetLastError()));
    // Zero bytes read means the body is complete.
    if (읽음 == 0) return {};
    결과.몸.insert(결과.몸.end(), 조각, 조각 + 읽음);
  }
}

}  // namespace

struct HTTP클라이언트::내부 {
  bool 연결재사용 = true;
  HINTERNET 세션 = nullptr;
};

// If both WinHttpOpen calls fail, 세션 stays null and 보내기 fails every request.
HTTP클라이언트::HTTP클라이언트(bool 연결재사용) : 내_(std::make_unique<내부>()) {
  내_->연결재사용 = 연결재사용;
  // The automatic proxy (WPAD, PAC and the user's settings) exists from
  // Windows 8.1 on; older systems fall back to the default proxy.
  내_->세션 = WinHttpOpen(L"kelvra-remote-host", WINHTTP_ACCESS_TYPE_AUTOMATIC_PROXY,
                          WINHTTP_NO_PROXY_NAME, WINHTTP_NO_PROXY_BYPASS, 0);
  if (!내_->세션)
    내_->세션 = WinHttpOpen(L"kelvra-remote-host", WINHTTP_ACCESS_TYPE_DEFAULT_PROXY,
                            WINHTTP_NO_PROXY_NAME, WINHTTP_NO_PROXY_BYPASS, 0);
}

HTTP클라이언트::~HTTP클라이언트() {
  if (내_->세션) WinHttpCloseHandle(내_->세션);
}

오류 HTTP클라이언트::주소검사(std::string_view 주소) {
  std::string 체계(주소.substr(0, 주소.find("://")));
  for (char& c : 체계) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  if (체계 != "http" && 체계 != "https")
    return 오류만들기("지원하지 않는 주소 체계 %s", 따옴표(체계).c_str());
  주소조각 조각;
  if (!주소나누기(주소, 조각)) return 오류만들기("잘못된 요청 주소 %s", 따옴표(주소).c_str());
  return {};
}

std::pair<HTTP결과, 오류> HTTP클라이언트::보내기(const HTTP요청& 요청) {
  if (오류 오 = 만들기검사(요청)) return {{}, 오};
  // Every failure reads "METHOD URL: reason".
  auto 실패 = [&](const std::string& 이유) {
    return std::pair<HTTP결과, 오류>{
        {}, 오류만들기("%s %s: %s", 요청.방법.c_str(), 요청.주소.c_str(), 이유.c_str())};
  };
  if (!내_->세션) return 실패(까닭(GetLastError()));
  // The deadline is fixed before connecting, and reading the body is bounded by it.
  const auto 기한 = 시계::now() + 요청.시간제한;
  주소조각 조각;
  주소나누기(요청.주소, 조각);

  손잡이 연결(WinHttpConnect(내_->세션, 조각.호스트.c_str(), 조각.포트, 0));
  if (!연결.h) return 실패(까닭(GetLastError()));
  const std::wstring 방법 = 넓게(요청.방법);
  손잡이 h(WinHttpOpenRequest(연결.h, 방법.c_str(), 조각.경로.c_str(), nullptr, WINHTTP_NO_REFERER,
                              WINHTTP_DEFAULT_ACCEPT_TYPES, 조각.보안 ? WINHTTP_FLAG_SECURE : 0));
  if (!h.h) return 실패(까닭(GetLastError()));

  // The full limit applies to each of resolve, connect, send and receive on its own. Only the body
  // loop narrows it to the time left.
  const int 제한 = static_cast<int>(요청.시간제한.count());
  // With redirects off, a 3xx answer is returned as it is. Keep-alive is turned off when
  // connections must not be reused.
  DWORD 끄기 = WINHTTP_DISABLE_REDIRECTS;
  if (!내_->연결재사용) 끄기 |= WINHTTP_DISABLE_KEEP_ALIVE;
  if (!WinHttpSetTimeouts(h.h, 제한, 제한, 제한, 제한) ||
      !WinHttpSetOption(h.h, WINHTTP_OPTION_DISABLE_FEATURE, &끄기, sizeof 끄기) ||
      !프록시적용(h.h, 조각))
    return 실패(까닭(GetLastError()));
  const std::wstring 머리 = 머리줄들(요청);
  // ADD|REPLACE replaces any header WinHTTP already has under the same name.
  if (!머리.empty() &&
      !WinHttpAddRequestHeaders(h.h, 머리.c_str(), static_cast<DWORD>(머리.size()),
                                WINHTTP_ADDREQ_FLAG_ADD | WINHTTP_ADDREQ_FLAG_REPLACE))
    return 실패(까닭(GetLastError()));

  // An empty body is sent with a null pointer. The same length is given as both the optional data
  // and the total, so the whole body goes out in this one call.
  void* 몸 = 요청.몸 && !요청.몸->empty() ? const_cast<uint8_t*>(요청.몸->data()) : nullptr;
  const DWORD 몸길이 = 요청.몸 ? static_cast<DWORD>(요청.몸->size()) : 0;
  if (!WinHttpSendRequest(h.h, WINHTTP_NO_ADDITIONAL_HEADERS, 0, 몸, 몸길이, 몸길이, 0) ||
      !WinHttpReceiveResponse(h.h, nullptr))
    return 실패(까닭(GetLastError()));
  HTTP결과 결과;
  if (오류 오 = 답읽기(h.h, 요청.방법 == "HEAD", 기한, 결과)) return 실패(오.문());
  return {std::move(결과), {}};
}

}  // namespace kelvra

/*
 * Turns command-line arguments, an optional JSON settings file and two environment variables into
 * a 서버설정 for the relay. 릴레이설정읽기 first applies every -config file in argument order, then walks all
 * flags so that each one overrides the file wherever it stands, then appends a reviewer from
 * KELVRA_REVIEW_ID and KELVRA_REVIEW_PW. Every failure comes back in 결과.오 rather than as an
 * exception; JSON parse and type errors are caught and reported with the file path.
 */
#include "relayd/settings.h"

#include <charconv>
#include <fstream>
#include <nlohmann/json.hpp>
#include <sstream>

#include "common/text.h"

namespace kelvra {
namespace {

using json = nlohmann::json;

// Succeeds only when the whole text is one integer within [최소, 최대]: "8080" passes, while "80a", ""
// or an overflowing number fail.
bool 정수읽기(const std::string& 글, int64_t 최소, int64_t 최대, int64_t& 값) {
  const auto [끝, 잘못] = std::from_chars(글.data(), 글.data() + 글.size(), 값);
  return 잘못 == std::errc() && 끝 == 글.data() + 글.size() && 값 >= 최소 && 값 <= 최대;
}

// "HOST:PORT", "[V6]:PORT" or ":PORT" (loopback).
오류 듣기주소읽기(const std::string& 글, 서버설정& s) {
  // The last colon splits host from port, so "[::1]:443" gives "[::1]" and "443", and the brackets
  // are then stripped to "::1".
  const size_t 쌍점 = 글.rfind(':');
  if (쌍점 == std::string::npos) return 오류("-listen 은 주소:포트 꼴이어야 합니다: " + 따옴표(글));
  std::string 주소 = 글.substr(0, 쌍점);
  if (주소.size() >= 2 && 주소.front() == '[' && 주소.back() == ']') {
    주소 = 주소.substr(1, 주소.size() - 2);
  }
  int64_t 포트 = 0;
  if (!정수읽기(글.substr(쌍점 + 1), 0, 65535, 포트)) {
    return 오류("-listen 의 포트가 틀렸습니다: " + 따옴표(글));
  }
  // ":0" leaves an empty host, which becomes loopback.
  s.주소 = 주소.empty() ? "127.0.0.1" : 주소;
  s.포트 = static_cast<int>(포트);
  return {};
}

오류 설정파일읽기(const std::string& 경로, 서버설정& s) {
  std::ifstream 파일(경로);
  if (!파일) return 오류("설정 파일을 열지 못했습니다: " + 경로);
  std::stringstream 내용;
  내용 << 파일.rdbuf();
  try {
    const json 값 = json::parse(내용.str());
    if (!값.is_object()) return 오류("설정 파일이 JSON 객체가 아닙니다: " + 경로);
    if (값.contains("listen")) {
      if (오류 오 = 듣기주소읽기(값.at("listen").get<std::string>(), s)) return 오;
    }
    s.인증서 = 값.value("cert", s.인증서);
    s.개인키 = 값.value("key", s.개인키);
    s.방.티어 = 값.value("tier", s.방.티어);
    // value() takes its type from the default, so a wrong JSON type throws and is turned into an
    // error below.
    s.방.본문한도 = 값.value("maxBody", s.방.본문한도);
    s.방.방한도 = 값.value("maxRooms", s.방.방한도);
    s.방.유휴만료 = std::chrono::seconds(값.value("idleSeconds", s.방.유휴만료.count()));
    // File reviewers are appended after any already present; an entry without id or password makes
    // at() throw, which fails the whole file.
    for (const json& 사람 : 값.value("reviewers", json::array())) {
      s.방.심사자들.push_back(
          {사람.at("id").get<std::string>(), 사람.at("password").get<std::string>()});
    }
  } catch (const json::exception& e) {
    return 오류("설정 파일이 틀렸습니다: " + 경로 + ": " + e.what());
  }
  return {};
}

}  // namespace

std::string 릴레이사용법() {
  return "사용법: kelvra-relay [옵션]\n"
         "  -listen 주소:포트   들을 주소 (기본 127.0.0.1:0, 포트 0 은 빈 포트)\n"
         "  -cert 파일         HTTPS 인증서 (PEM)\n"
         "  -key 파일          HTTPS 개인키 (PEM)\n"
         "  -tier 글           모든 응답의 X-Kelvra-Tier (기본 local)\n"
         "  -config 파일       JSON 설정 파일 (listen, cert, key, tier, maxBody, maxRooms,\n"
         "                     idleSeconds, reviewers: [{id, password}])\n"
         "  -max-body 바이트   본문 한도 (기본 8388608)\n"
         "  -idle 초           쓰이지 않는 방을 지우기까지 (기본 600)\n"
         "  -test-faults       시험용 고장 주입 (/_test/...) 켜기\n"
         "심사자: 설정 파일의 reviewers, 또는 환경변수 KELVRA_REVIEW_ID 와 KELVRA_REVIEW_PW\n";
}

릴레이설정결과 릴레이설정읽기(const std::vector<std::string>& 인자,
                              const std::function<const char*(const char*)>& 환경) {
  릴레이설정결과 결과;
  서버설정& s = 결과.설정;
  // The settings file comes first so that flags override it wherever they stand.
  for (size_t i = 0; i + 1 < 인자.size(); ++i) {
    if (인자[i] == "-config" || 인자[i] == "--config") {
      // The comma expression stores the error and returns the partly filled result.
      if (오류 오 = 설정파일읽기(인자[i + 1], s)) return 결과.오 = 오, 결과;
    }
  }
  for (size_t i = 0; i < 인자.size(); ++i) {
    std::string 이름 = 인자[i];
    // "--listen" becomes "-listen", so both spellings match the same checks.
    if (이름.starts_with("--")) 이름.erase(0, 1);
    if (이름 == "-h" || 이름 == "-help") {
      결과.도움말 = true;
      return 결과;
    }
    if (이름 == "-test-faults") {
      s.시험고장 = true;
      continue;
    }
    // Every flag other than help and -test-faults needs a value; a trailing "-listen" fails here.
    if (i + 1 >= 인자.size()) return 결과.오 = 오류("값이 없는 옵션: " + 인자[i]), 결과;
    const std::string& 값 = 인자[++i];
    int64_t 수 = 0;
    // The file was already applied in the first pass, so only its path is skipped.
    if (이름 == "-config") continue;
    if (이름 == "-listen") {
      if (오류 오 = 듣기주소읽기(값, s)) return 결과.오 = 오, 결과;
    } else if (이름 == "-cert") {
      s.인증서 = 값;
    } else if (이름 == "-key") {
      s.개인키 = 값;
    } else if (이름 == "-tier") {
      s.방.티어 = 값;
    } else if (이름 == "-max-body" && 정수읽기(값, 1, int64_t{1} << 30, 수)) {
      s.방.본문한도 = static_cast<size_t>(수);
    } else if (이름 == "-idle" && 정수읽기(값, 1, 86400 * 7, 수)) {
      s.방.유휴만료 = std::chrono::seconds(수);
    } else {
      // i was advanced past the value, so 인자[i - 1] is the flag as typed.
      결과.오 = 오류("알 수 없는 옵션이거나 값이 틀렸습니다: " + 인자[i - 1] + " " + 따옴표(값));
      return 결과;
    }
  }
  const char* 아이디 = 환경("KELVRA_REVIEW_ID");
  const char* 비밀번호 = 환경("KELVRA_REVIEW_PW");
  // Both variables must be set and non-empty; the reviewer goes after any from the file.
  if (아이디 && 비밀번호 && *아이디 && *비밀번호) s.방.심사자들.push_back({아이디, 비밀번호});
  return 결과;
}

}  // namespace kelvra

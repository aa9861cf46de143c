/*
 * Converts v3 plaintext messages and sealed envelopes to and from one-line JSON for the inspector.
 * Decoding runs 항목풀기: the line becomes bytes (hexadecimal first, then Base64), is opened with the
 * configured key and direction when sealing is on, goes through 메시지JSON, which dispatches on the
 * kind byte to a parser and a per-kind JSON builder, and then gets the envelope's epoch, kind and
 * sequence number attached. Encoding runs 항목만들기: the JSON is parsed, JSON메시지 range-checks every
 * integer and fills the kind's struct (absent keys become zero or empty), and the result is
 * optionally sealed again. Failures at any step come back as an {"error": ...} line, not as an
 * exception or an exit.
 */
#include "v3json.h"

#include <algorithm>
#include <cstdio>
#include <stdexcept>

#include "relay/base64.h"
#include "v3/screen_codec.h"
#include "v3/v3codec.h"
#include "v3/v3command.h"
#include "v3/v3control.h"
#include "v3/v3session.h"

namespace kelvra {

using json = nlohmann::ordered_json;

namespace {

// Without the replace handler, dump throws on invalid UTF-8. With it, such bytes print as U+FFFD,
// so that text cannot be encoded back to the original bytes.
std::string 줄로(const json& 값) {
  // Identity texts come from the wire and need not be valid UTF-8.
  return 값.dump(-1, ' ', false, json::error_handler_t::replace);
}

json 오류JSON(const 오류& 오) { return json{{"error", 오.문()}}; }

// Returns -1 for any character that is not a hexadecimal digit; the caller treats this as failure.
int 십육진자리(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  return -1;
}

// Odd length or any non-digit rejects the whole string, for example "a3z0". An empty string
// succeeds with zero bytes. Example: "a3" gives 10*16+3 = 163.
std::pair<바이트열, bool> 십육진풀기(std::string_view 문) {
  if (문.size() % 2 != 0) return {{}, false};
  바이트열 결과;
  결과.reserve(문.size() / 2);
  for (size_t i = 0; i < 문.size(); i += 2) {
    const int 높 = 십육진자리(문[i]), 낮 = 십육진자리(문[i + 1]);
    if (높 < 0 || 낮 < 0) return {{}, false};
    결과.push_back(static_cast<uint8_t>(높 * 16 + 낮));
  }
  return {std::move(결과), true};
}

std::string_view 다듬기(std::string_view 문) {
  // CR and LF are trimmed too, so lines with Windows endings still decode as hexadecimal.
  const auto 공백 = [](char c) { return c == ' ' || c == '\t' || c == '\r' || c == '\n'; };
  while (!문.empty() && 공백(문.front())) 문.remove_prefix(1);
  while (!문.empty() && 공백(문.back())) 문.remove_suffix(1);
  return 문;
}

// Hexadecimal when the line is only hexadecimal digits, else Base64.
std::pair<바이트열, 오류> 항목바이트(std::string_view 줄) {
  줄 = 다듬기(줄);
  // The order matters: a line that is even-length hexadecimal and also valid Base64 is always read
  // as hexadecimal.
  if (auto [바이트, 됨] = 십육진풀기(줄); 됨) return {std::move(바이트), {}};
  if (auto [바이트, 됨] = b64풀기(바이트로(줄)); 됨) return {std::move(바이트), {}};
  return {{}, 오류("16진수도 Base64도 아닙니다")};
}

// A byte field of JSON: hexadecimal text of exactly N bytes (any length when N is 0).
template <size_t N>
std::array<uint8_t, N> 고정바이트(const json& 객체, const char* 이름) {
  // A missing key gives N zero bytes. A present key must decode to exactly N bytes; otherwise it
  // throws, which JSON메시지 reports as a "JSON 오류".
  std::array<uint8_t, N> 결과{};
  if (!객체.contains(이름)) return 결과;
  auto [바이트, 됨] = 십육진풀기(객체.at(이름).get<std::string>());
  if (!됨 || 바이트.size() != N) {
    throw std::invalid_argument(std::string(이름) + ": " + std::to_string(N) +
                                "바이트 16진수가 아닙니다");
  }
  // Safe to copy whole because the size was checked to equal N.
  std::copy(바이트.begin(), 바이트.end(), 결과.begin());
  return 결과;
}

바이트열 가변바이트(const json& 객체, const char* 이름) {
  // A missing key gives an empty byte string; any even-length hexadecimal text is accepted.
  if (!객체.contains(이름)) return {};
  auto [바이트, 됨] = 십육진풀기(객체.at(이름).get<std::string>());
  if (!됨) throw std::invalid_argument(std::string(이름) + ": 16진수가 아닙니다");
  return 바이트;
}

template <typename T>
T 값(const json& 객체, const char* 이름) {
  // A missing key gives a value-initialised T (0, false, empty). A key of the wrong JSON type
  // throws from get, and JSON메시지's catch turns that into an error line.
  return 객체.contains(이름) ? 객체.at(이름).get<T>() : T{};
}

std::string 점주소(const IPv4주소& ip) {
  return std::to_string(ip[0]) + "." + std::to_string(ip[1]) + "." + std::to_string(ip[2]) + "." +
         std::to_string(ip[3]);
}

IPv4주소 점주소풀기(const std::string& 문) {
  IPv4주소 ip{};
  unsigned a, b, c, d;
  char 끝;
  if (std::sscanf(문.c_str(), "%u.%u.%u.%u%c", &a, &b, &c, &d, &끝) != 4 || a > 255 || b > 255 ||
      c > 255 || d > 255) {
    throw std::invalid_argument("IPv4 주소가 아닙니다: " + 문);
  }
  ip = {static_cast<uint8_t>(a), static_cast<uint8_t>(b), static_cast<uint8_t>(c),
        static_cast<uint8_t>(d)};
  return ip;
}

json 끝점JSON(const std::vector<끝점>& 끝점들) {
  // Starting from json::array() makes an empty list print as [] rather than null.
  json 목록 = json::array();
  for (const 끝점& e : 끝점들) 목록.push_back({{"IP", 점주소(e.IP)}, {"포트", e.포트}});
  return 목록;
}

std::vector<끝점> JSON끝점(const json& 객체) {
  std::vector<끝점> 결과;
  if (!객체.contains("끝점")) return 결과;
  // Each entry must have "IP" (at throws otherwise); "포트" defaults to 0.
  for (const json& e : 객체.at("끝점"))
    결과.push_back({점주소풀기(e.at("IP")), 값<int64_t>(e, "포트")});
  return 결과;
}

json 신원JSON(const 신원& s) {
  json 목록 = json::array();
  for (const 신원인터페이스& i : s.인터페이스) {
    목록.push_back({{"IP", 점주소(i.IP)}, {"MAC", 십육진(i.MAC)}, {"이름", i.이름}});
  }
  return {{"인터페이스", 목록}, {"이름", s.이름}, {"OS", s.OS}, {"버전", s.버전}};
}

신원 JSON신원(const json& 객체) {
  신원 s;
  // Without "신원", a default identity is encoded. Each interface needs "IP", while "MAC" defaults
  // to six zero bytes and "이름" to empty.
  if (!객체.contains("신원")) return s;
  const json& j = 객체.at("신원");
  if (j.contains("인터페이스")) {
    for (const json& i : j.at("인터페이스")) {
      s.인터페이스.push_back(
          {점주소풀기(i.at("IP")), 고정바이트<6>(i, "MAC"), 값<std::string>(i, "이름")});
    }
  }
  s.이름 = 값<std::string>(j, "이름");
  s.OS = 값<std::string>(j, "OS");
  s.버전 = 값<std::string>(j, "버전");
  return s;
}

json 화면JSON(const 화면머리& h) {
  json j = {{"메시지", "화면"},      {"키프레임", h.키프레임}, {"기준Δ", h.기준Δ},
            {"시각Δ", h.시각Δ},      {"반영Δ", h.반영Δ},       {"커서Δx", h.커서Δx},
            {"커서Δy", h.커서Δy},    {"모양Δ", h.모양Δ},       {"화소방식", h.화소방식},
            {"화소", 십육진(h.화소)}};
  // 반영머리 is printed only when 반영Δ is nonzero; 화면만들기 reads it as eight zero bytes when the key is
  // absent.
  if (h.반영Δ != 0) j["반영머리"] = 십육진(h.반영머리);
  // Key frames carry size, tile and palette fields, and other frames carry the 타일Δ list; the
  // encoder reads all of them and leaves absent ones at zero.
  if (h.키프레임) {
    j["폭Δ"] = h.폭Δ;
    j["높이Δ"] = h.높이Δ;
    j["타일크기"] = h.타일크기;
    j["팔레트형"] = h.팔레트형;
  } else {
    j["타일Δ"] = h.타일Δ;
  }
  return j;
}

json 명령JSON(const 명령해석결과& c) {
  json 이벤트들 = json::array();
  for (const 이벤트v3& e : c.이벤트들) {
    json 하나 = {{"종류", e.종류}, {"DT", e.DT}};
    const char* 이름[] = {"A", "B", "C", "D"};
    const int64_t 인자[] = {e.A, e.B, e.C, e.D};
    // Only as many of A..D as 이벤트인자수 gives for the kind are printed; 명령만들기 fills the rest with 0.
    for (int i = 0; i < 이벤트인자수(e.종류); ++i) 하나[이름[i]] = 인자[i];
    이벤트들.push_back(하나);
  }
  return {{"메시지", "명령"},
          {"nΔ", c.nΔ},
          {"이벤트들", 이벤트들},
          {"본체", 십육진(c.본체)},
          {"머리", 십육진(c.머리)}};
}

json 동기JSON(const 동기& d) {
  json j = {{"메시지", "동기"}, {"형", d.형}};
  // 형 selects the field set. Every value not listed, including 0 and 동기사슬위치, prints 반영Δ and 머리.
  switch (d.형) {
    case 동기확인:
      j["화면순번Δ"] = d.화면순번Δ;
      j["메아리있음"] = d.메아리있음;
      if (d.메아리있음) j["메아리"] = 십육진(d.메아리);
      break;
    case 동기안녕:
      j["앱판"] = d.앱판;
      j["원하는모드"] = d.원하는모드;
      j["끝점"] = 끝점JSON(d.끝점);
      j["신원"] = 신원JSON(d.신원);
      j["챌린지"] = 십육진(d.챌린지);
      j["역방향토큰"] = 십육진(d.역방향토큰);
      break;
    case 동기지문:
      j["화면순번Δ"] = d.화면순번Δ;
      j["반영Δ"] = d.반영Δ;
      j["지문"] = 십육진(d.지문);
      j["머리"] = 십육진(d.머리);
      break;
    case 동기재요청:
      j["이유"] = d.이유;
      j["사슬Δ"] = d.사슬Δ;
      j["머리"] = 십육진(d.머리);
      break;
    default:
      j["반영Δ"] = d.반영Δ;
      j["머리"] = 십육진(d.머리);
  }
  return j;
}

json 광고JSON(const 광고& a) {
  return {{"메시지", "광고"},
          {"호스트판", a.호스트판},
          {"끝점", 끝점JSON(a.끝점)},
          {"신원", 신원JSON(a.신원)},
          {"메아리", 십육진(a.메아리)},
          {"토큰", 십육진(a.토큰)},
          {"호스트챌린지", 십육진(a.호스트챌린지)}};
}

바이트열 화면만들기(const json& j) {
  화면머리 h;
  h.키프레임 = 값<bool>(j, "키프레임");
  h.기준Δ = 값<int64_t>(j, "기준Δ");
  h.시각Δ = 값<int64_t>(j, "시각Δ");
  h.반영Δ = 값<int64_t>(j, "반영Δ");
  h.반영머리 = 고정바이트<8>(j, "반영머리");
  h.커서Δx = 값<int64_t>(j, "커서Δx");
  h.커서Δy = 값<int64_t>(j, "커서Δy");
  h.모양Δ = 값<int64_t>(j, "모양Δ");
  h.폭Δ = 값<int64_t>(j, "폭Δ");
  h.높이Δ = 값<int64_t>(j, "높이Δ");
  h.타일크기 = 값<int>(j, "타일크기");
  h.팔레트형 = 값<int>(j, "팔레트형");
  h.타일Δ = 값<std::vector<int64_t>>(j, "타일Δ");
  h.화소방식 = 값<int>(j, "화소방식");
  const 바이트열 화소 = 가변바이트(j, "화소");
  h.화소 = 화소;
  return 화면평문(h);
}

// The events are always parsed, so a malformed event fails the item even when "본체" is given and
// the events go unused.
바이트열 명령만들기(const json& j) {
  std::vector<이벤트v3> 이벤트들;
  if (j.contains("이벤트들")) {
    for (const json& e : j.at("이벤트들")) {
      이벤트들.push_back({값<int>(e, "종류"), 값<int64_t>(e, "DT"), 값<int64_t>(e, "A"),
                          값<int64_t>(e, "B"), 값<int64_t>(e, "C"), 값<int64_t>(e, "D")});
    }
  }
  // A given body wins: it may hold forms that the events would not re-create.
  const 바이트열 본체 = j.contains("본체") ? 가변바이트(j, "본체") : 명령본체(이벤트들);
  return 명령인코드(값<int64_t>(j, "nΔ"), 본체, 고정바이트<8>(j, "머리"));
}

바이트열 동기만들기(const json& j) {
  동기 d;
  d.형 = 값<int64_t>(j, "형");
  // Checked here because 동기인코드 gets no other guard on 형; the tests expect 5 to give an error line.
  if (d.형 < 0 || d.형 > 4) throw std::invalid_argument("형은 0~4입니다");
  // Every field is read whatever 형 is, so a malformed key that does not belong to this 형 still
  // fails the item.
  d.화면순번Δ = 값<int64_t>(j, "화면순번Δ");
  d.메아리있음 = 값<bool>(j, "메아리있음");
  d.메아리 = 고정바이트<16>(j, "메아리");
  d.앱판 = 값<int64_t>(j, "앱판");
  d.원하는모드 = 값<int64_t>(j, "원하는모드");
  d.끝점 = JSON끝점(j);
  d.신원 = JSON신원(j);
  d.챌린지 = 고정바이트<16>(j, "챌린지");
  d.역방향토큰 = 고정바이트<16>(j, "역방향토큰");
  d.반영Δ = 값<int64_t>(j, "반영Δ");
  d.지문 = 고정바이트<8>(j, "지문");
  d.머리 = 고정바이트<8>(j, "머리");
  d.이유 = 값<int64_t>(j, "이유");
  d.사슬Δ = 값<int64_t>(j, "사슬Δ");
  return 동기인코드(d);
}

바이트열 광고만들기(const json& j) {
  광고 a;
  a.호스트판 = 값<int64_t>(j, "호스트판");
  a.끝점 = JSON끝점(j);
  a.신원 = JSON신원(j);
  a.메아리 = 고정바이트<16>(j, "메아리");
  a.토큰 = 고정바이트<16>(j, "토큰");
  a.호스트챌린지 = 고정바이트<16>(j, "호스트챌린지");
  return 광고인코드(a);
}

// Every integer the encoders write must lie in the TV range; the encoders
// treat anything else as a fault of their caller and end the process.
void TV범위검사(const json& j) {
  // Unsigned values are compared as uint64_t, because reading a value above the int64 maximum as
  // int64_t would wrap. Arrays and objects are recursed into, so event arguments, ports and the
  // "봉투" sequence number are checked as well; strings are not.
  if (j.is_number_integer()) {
    const bool 범위안 = j.is_number_unsigned()
                            ? j.get<uint64_t>() <= uint64_t{TV최대}
                            : (j.get<int64_t>() >= -TV최대 && j.get<int64_t>() <= TV최대);
    if (!범위안) throw std::invalid_argument("TV 범위를 넘는 값: " + j.dump());
  } else if (j.is_structured()) {
    for (const json& 안 : j) TV범위검사(안);
  }
}

}  // namespace

json 메시지JSON(바이트뷰 평문) {
  // At least two bytes are needed, the generation byte first and the kind byte second; too short a
  // message, another generation or an unknown kind gives v3형식오류.
  if (평문.size() < 2 || 평문[0] != v3세대) return 오류JSON(v3형식오류());
  switch (평문[1]) {
    case v3화면종류: {
      const auto 결과 = 화면해석(평문);
      return 결과.오 ? 오류JSON(결과.오) : 화면JSON(결과.머리);
    }
    case v3명령종류: {
      const auto 결과 = 명령해석(평문);
      return 결과.오 ? 오류JSON(결과.오) : 명령JSON(결과);
    }
    case v3동기종류: {
      const auto [d, 오] = 동기해석(평문);
      return 오 ? 오류JSON(오) : 동기JSON(d);
    }
    case v3광고종류: {
      const auto [a, 오] = 광고해석(평문);
      return 오 ? 오류JSON(오) : 광고JSON(a);
    }
    case v3모드종류: {
      const auto [m, 오] = 모드해석(평문);
      return 오 ? 오류JSON(오) : json{{"메시지", "모드"}, {"모드", m}};
    }
    default:
      return 오류JSON(v3형식오류());
  }
}

std::pair<바이트열, 오류> JSON메시지(const json& j) {
  try {
    // The range check runs on the whole object before any field is read, so one out-of-range value
    // anywhere refuses the item.
    TV범위검사(j);
    const std::string 종류 = j.at("메시지").get<std::string>();
    if (종류 == "화면") return {화면만들기(j), {}};
    if (종류 == "명령") return {명령만들기(j), {}};
    if (종류 == "동기") return {동기만들기(j), {}};
    if (종류 == "광고") return {광고만들기(j), {}};
    if (종류 == "모드") return {모드인코드(값<int64_t>(j, "모드")), {}};
    // Any exception below, such as a missing "메시지", a wrong type or bad hexadecimal or IP text,
    // becomes "JSON 오류: " plus its text.
    return {{}, 오류("알 수 없는 메시지: " + 종류)};
  } catch (const std::exception& e) {
    return {{}, 오류(std::string("JSON 오류: ") + e.what())};
  }
}

std::string 항목풀기(std::string_view 줄, const 검사설정& 설정) {
  const auto [바이트, 오] = 항목바이트(줄);
  if (오) return 줄로(오류JSON(오));
  if (!설정.봉투) return 줄로(메시지JSON(바이트));
  const auto 열림 = v3개봉(설정.키, 바이트, 설정.방향);
  if (열림.오) return 줄로(오류JSON(열림.오));
  json j = 메시지JSON(열림.봉투.평문);
  // A sealed item whose plaintext does not parse returns just the error, without the envelope
  // fields.
  if (j.contains("error")) return 줄로(j);
  j["봉투"] = {
      {"에포크", 십육진(열림.봉투.에포크값)}, {"종류", 열림.봉투.종류}, {"순번", 열림.봉투.순번}};
  return 줄로(j);
}

std::string 항목만들기(std::string_view 줄, const 검사설정& 설정) {
  json j;
  try {
    j = json::parse(줄);
  } catch (const json::exception& e) {
    return 줄로(오류JSON(오류(std::string("JSON 오류: ") + e.what())));
  }
  auto [평문, 오] = JSON메시지(j);
  if (오) return 줄로(오류JSON(오));
  // Without sealing, the "봉투" key is ignored.
  if (!설정.봉투) return 십육진(평문);
  try {
    // A missing "봉투" or "순번" makes at throw, and an epoch of the wrong length makes 고정바이트 throw;
    // both end in the catch below. The kind byte of the plaintext becomes the envelope's kind.
    const json& 봉투 = j.at("봉투");
    const auto 에포크값 = 고정바이트<에포크길이>(봉투, "에포크");
    const uint32_t 순번 = 봉투.at("순번").get<uint32_t>();
    auto [봉인본, 봉인오] = v3봉인(설정.키, 평문[1], 순번, 설정.방향, 평문, 에포크값);
    if (봉인오) return 줄로(오류JSON(봉인오));
    return 십육진(봉인본);
  } catch (const std::exception& e) {
    return 줄로(오류JSON(오류(std::string("JSON 오류: ") + e.what())));
  }
}

}  // namespace kelvra

/*
 * Keeps rooms in a map keyed by room id, plus login tokens and a running total of stored body
 * bytes. Each room holds a proof, a host, a viewer, one latest frame, an input queue and named
 * blob queues. Public methods take mu_, then call 방찾기, which checks the id format, drops idle
 * rooms and compares the proof header, before they store or hand out bodies. 사용바이트_ rises on every
 * store and falls on every removal path, so it can be checked against 전체바이트한도. Answers carry a
 * status, a body, a content type and a sequence number, which is -1 when absent.
 */
#include "relayd/rooms.h"

#include <openssl/crypto.h>

#include <algorithm>
#include <array>
#include <charconv>
#include <nlohmann/json.hpp>

#include "common/bytes.h"
#include "relay/protocol.h"

namespace kelvra {
namespace {

using json = nlohmann::json;

답 거절(int 상태, std::string_view 문) {
  // Error bodies are always a JSON object {"error": message}.
  return {상태, json{{"error", std::string(문)}}.dump(), "application/json", -1, ""};
}

// Names from settings or the environment may be invalid UTF-8: replaced, not thrown.
답 제이슨답(const json& 값) {
  return {200, 값.dump(-1, ' ', false, json::error_handler_t::replace), "application/json", -1, ""};
}

답 본문답(std::string 본문, int64_t 순번) {
  return {200, std::move(본문), "application/octet-stream", 순번, ""};
}

답 비었음() { return {204, "", "", -1, ""}; }

// Room ids and proofs are SHA-256 digests in lower-case hexadecimal.
bool 해시꼴(std::string_view s) {
  // Exactly 64 characters of 0-9 and a-f. Upper case is rejected.
  return s.size() == 64 && std::all_of(s.begin(), s.end(), [](char c) {
           return (c >= '0' && c <= '9') || (c >= 'a' && c <= 'f');
         });
}

bool 블롭이름꼴(std::string_view s) {
  // Between 1 and 64 letters, digits, '-', '_' or '.'.
  return !s.empty() && s.size() <= 64 && std::all_of(s.begin(), s.end(), [](char c) {
    return (c >= '0' && c <= '9') || (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || c == '-' ||
           c == '_' || c == '.';
  });
}

// Compares secrets without leaking where they differ; lengths may differ.
bool 같은비밀(std::string_view a, std::string_view b) {
  // Hashing first gives both sides the same 64-character length, so CRYPTO_memcmp always compares
  // equal-sized buffers.
  const std::string ha = sha256hex(a), hb = sha256hex(b);
  return CRYPTO_memcmp(ha.data(), hb.data(), ha.size()) == 0;
}

std::optional<json> 객체읽기(std::string_view 본문) {
  // Parses with exceptions off: bad text gives a discarded value instead of throwing.
  json 값 = json::parse(본문, nullptr, false);
  if (값.is_discarded() || !값.is_object()) return std::nullopt;
  return 값;
}

// The member as text: absent gives "", any other type fails.
std::optional<std::string> 글자멤버(const json& 객체, const char* 이름) {
  const auto 위치 = 객체.find(이름);
  if (위치 == 객체.end()) return std::string();
  if (!위치->is_string()) return std::nullopt;
  return 위치->get<std::string>();
}

// An empty value means 0. Trailing junk such as "12x", or an overflow, fails. A negative value
// such as "-5" is accepted.
std::optional<int64_t> 뒤읽기(std::string_view 뒤) {
  if (뒤.empty()) return 0;
  int64_t 값 = 0;
  const auto [끝, 잘못] = std::from_chars(뒤.data(), 뒤.data() + 뒤.size(), 값);
  if (잘못 != std::errc() || 끝 != 뒤.data() + 뒤.size()) return std::nullopt;
  return 값;
}

std::string 새토큰() {
  std::array<uint8_t, 32> 바이트{};
  // A nonzero result gives an empty token, which 로그인 turns into a 500.
  if (난수채우기(바이트)) return {};
  return 십육진(바이트);
}

}  // namespace

방관리자::방관리자(방관리설정 설정, 시계함수 시계)
    : 설정_(std::move(설정)),
      시계_(시계 ? std::move(시계) : 시계함수([] { return std::chrono::steady_clock::now(); })) {}

// The next iterator is saved before 방없애기 erases the current one. A room idle for at least 유휴만료 is
// removed. The caller holds mu_.
void 방관리자::만료정리(시각 지금) {
  for (auto 위치 = 방들_.begin(); 위치 != 방들_.end();) {
    auto 다음 = std::next(위치);
    if (지금 - 위치->second.마지막사용 >= 설정_.유휴만료) 방없애기(위치);
    위치 = 다음;
  }
}

void 방관리자::방없애기(std::map<std::string, 방기록, std::less<>>::iterator 위치) {
  방기록& 방 = 위치->second;
  // Every held body is subtracted, so 사용바이트_ stays the sum of the bodies still stored.
  if (방.프레임) 사용바이트_ -= 방.프레임->본문->size();
  for (const auto& 본 : 방.입력.본문들) 사용바이트_ -= 본.본문->size();
  for (const auto& [이름, 열] : 방.블롭) {
    for (const auto& 본 : 열.본문들) 사용바이트_ -= 본.본문->size();
  }
  방들_.erase(위치);
}

std::pair<방관리자::방기록*, std::optional<답>> 방관리자::방찾기(std::string_view 방id,
                                                                 std::string_view 증명머리) {
  // 마지막사용 is refreshed only on success, so failed proofs do not keep a room alive.
  if (!해시꼴(방id)) return {nullptr, 거절(400, "방 id 형식이 틀렸습니다")};
  const 시각 지금 = 시계_();
  만료정리(지금);
  const auto 위치 = 방들_.find(방id);
  if (위치 == 방들_.end()) return {nullptr, 거절(404, "방이 없습니다")};
  방기록& 방 = 위치->second;
  if (!같은비밀(증명머리, 방.증명)) return {nullptr, 거절(403, "증명이 맞지 않습니다")};
  방.마지막사용 = 지금;
  return {&방, std::nullopt};
}

bool 방관리자::토큰확인(std::string_view 토큰, std::string* 아이디) {
  // An empty token never matches.
  if (토큰.empty()) return false;
  const auto 위치 = 토큰들_.find(토큰);
  if (위치 == 토큰들_.end()) return false;
  if (아이디) *아이디 = 위치->second;
  return true;
}

bool 방관리자::자리있나(size_t 더할바이트) const {
  return 사용바이트_ + 더할바이트 <= 설정_.전체바이트한도;
}

std::optional<답> 방관리자::본문점검(const std::string& 본문) const {
  // Checked before any lock is taken. A body over 본문한도 gives 413.
  if (본문.size() > 설정_.본문한도) return 거절(413, "본문이 너무 큽니다");
  return std::nullopt;
}

답 방관리자::로그인(std::string_view 본문) {
  const auto 객체 = 객체읽기(본문);
  if (!객체) return 거절(400, "JSON 객체가 아닙니다");
  const auto 아이디 = 글자멤버(*객체, "id");
  const auto 비밀번호 = 글자멤버(*객체, "password");
  if (!아이디 || !비밀번호) return 거절(400, "id 와 password 는 글자여야 합니다");
  // Every reviewer is compared so that the time does not tell which id exists.
  bool 맞음 = false;
  for (const auto& 사람 : 설정_.심사자들) {
    // The & runs both comparisons every time. A reviewer entry with an empty id never grants a
    // login.
    const bool 이사람 = 같은비밀(*아이디, 사람.아이디) & 같은비밀(*비밀번호, 사람.비밀번호);
    맞음 = 맞음 || (이사람 && !사람.아이디.empty());
  }
  if (!맞음) return 거절(401, "로그인 거절");
  // The token is made before the lock is taken.
  std::string 토큰 = 새토큰();
  if (토큰.empty()) return 거절(500, "난수를 얻지 못했습니다");
  std::lock_guard 잠금(mu_);
  토큰들_[토큰] = *아이디;
  토큰순서_.push_back(토큰);
  // The oldest tokens are evicted first. A 토큰한도 of 0 is treated as 1.
  while (토큰순서_.size() > std::max<size_t>(설정_.토큰한도, 1)) {
    토큰들_.erase(토큰순서_.front());
    토큰순서_.pop_front();
  }
  return 제이슨답({{"token", 토큰}});
}

답 방관리자::방열기(std::string_view 증명머리, std::string_view 본문) {
  const auto 객체 = 객체읽기(본문);
  if (!객체) return 거절(400, "JSON 객체가 아닙니다");
  const auto 호스트 = 글자멤버(*객체, "host");
  const auto 방id = 글자멤버(*객체, "room");
  const auto 증명 = 글자멤버(*객체, "proof");
  // An absent host gives "" and passes. room and proof must be hex digests.
  if (!호스트 || !방id || !증명 || !해시꼴(*방id) || !해시꼴(*증명)) {
    return 거절(400, "host, proof, room 이 틀렸습니다");
  }
  // The proof header must equal the proof in the body.
  if (!같은비밀(증명머리, *증명)) return 거절(403, "증명이 맞지 않습니다");
  std::lock_guard 잠금(mu_);
  const 시각 지금 = 시계_();
  만료정리(지금);
  // Expiry runs first, so idle rooms free their ids and slots before the 409 and 503 checks.
  if (방들_.contains(*방id)) return 거절(409, "이미 열린 방입니다");
  if (방들_.size() >= 설정_.방한도) return 거절(503, "방이 너무 많습니다");
  방기록& 방 = 방들_[*방id];
  방.증명 = *증명;
  방.호스트 = *호스트;
  방.마지막사용 = 지금;
  return 제이슨답({{"room", *방id}});
}

답 방관리자::입장(std::string_view 토큰, std::string_view 증명머리, std::string_view 본문) {
  const auto 객체 = 객체읽기(본문);
  if (!객체) return 거절(400, "JSON 객체가 아닙니다");
  const auto 방id = 글자멤버(*객체, "room");
  const auto 증명 = 글자멤버(*객체, "proof");
  if (!방id || !증명) return 거절(400, "proof, room 은 글자여야 합니다");
  std::lock_guard 잠금(mu_);
  std::string 아이디;
  // The token is checked before the room, so an unknown token gives 401 even for a missing room.
  if (!토큰확인(토큰, &아이디)) return 거절(401, "토큰이 없거나 틀렸습니다");
  auto [방, 거절답] = 방찾기(*방id, 증명머리);
  if (거절답) return *거절답;
  // The body proof is optional. The header proof was already checked by 방찾기.
  if (!증명->empty() && !같은비밀(*증명, 방->증명)) return 거절(403, "증명이 맞지 않습니다");
  // The last viewer to join replaces any earlier one.
  방->뷰어 = 아이디;
  return 제이슨답({{"host", 방->호스트}});
}

답 방관리자::상태(std::string_view 방id, std::string_view 증명머리) {
  std::lock_guard 잠금(mu_);
  auto [방, 거절답] = 방찾기(방id, 증명머리);
  if (거절답) return *거절답;
  return 제이슨답({{"host", 방->호스트},
                   {"viewer", 방->뷰어},
                   {"frame", 방->프레임순번},
                   {"input", 방->입력.순번}});
}

답 방관리자::닫기(std::string_view 방id, std::string_view 증명머리) {
  std::lock_guard 잠금(mu_);
  auto [방, 거절답] = 방찾기(방id, 증명머리);
  if (거절답) return *거절답;
  // Looked up again because 방찾기 returns a pointer, not an iterator.
  방없애기(방들_.find(방id));
  return 제이슨답({{"closed", true}});
}

std::string 방관리자::삽입적용(std::string_view 방id, std::string 본문) {
  // Only the first rule that applies acts, adding one byte per frame. It matches when its room id
  // is empty or equal. Example: for "abc", 위치 1 and no byte given, ~'b' is inserted, giving four
  // bytes.
  for (auto 위치 = 삽입들_.begin(); 위치 != 삽입들_.end(); ++위치) {
    if (!위치->방id.empty() && 위치->방id != 방id) continue;
    const size_t 곳 = std::min(위치->위치, 본문.size());
    const char 바이트 = 위치->바이트       ? static_cast<char>(*위치->바이트)
                        : 곳 < 본문.size() ? static_cast<char>(~본문[곳])
                                           : '\0';
    본문.insert(본문.begin() + static_cast<std::ptrdiff_t>(곳), 바이트);
    // The loop breaks right after erase, so the invalidated iterator is never advanced.
    if (--위치->횟수 <= 0) 삽입들_.erase(위치);
    break;
  }
  return 본문;
}

답 방관리자::대기열올리기(대기열& 열, std::string 본문) {
  // The queue length is checked before the global byte limit. Both give 429.
  if (열.본문들.size() >= 설정_.대기한도) return 거절(429, "대기열이 가득 찼습니다");
  if (!자리있나(본문.size())) return 거절(429, "릴레이 저장 공간이 가득 찼습니다");
  사용바이트_ += 본문.size();
  // Sequence numbers start at 1 in each queue. Bodies are shared, so a reader can keep one after
  // the lock is released.
  열.본문들.push_back({++열.순번, std::make_shared<const std::string>(std::move(본문))});
  답 결과 = 제이슨답({{"seq", 열.순번}});
  결과.순번 = 열.순번;
  return 결과;
}

답 방관리자::올리기(통로 종류, std::string_view 방id, std::string_view 증명머리,
                    std::string_view 토큰, std::string 본문) {
  if (auto 큼 = 본문점검(본문)) return *큼;
  std::lock_guard 잠금(mu_);
  // Only input uploads need a login token. Frame uploads rely on the proof alone.
  if (종류 == 통로::입력 && !토큰확인(토큰, nullptr)) {
    return 거절(401, "토큰이 없거나 틀렸습니다");
  }
  auto [방, 거절답] = 방찾기(방id, 증명머리);
  if (거절답) return *거절답;
  if (종류 == 통로::입력) return 대기열올리기(방->입력, std::move(본문));

  본문 = 삽입적용(방id, std::move(본문));
  const size_t 옛크기 = 방->프레임 ? 방->프레임->본문->size() : 0;
  // A new frame replaces the old one, so only growth needs free space. Example: old 100 bytes, new
  // 150 bytes, so 50 must fit.
  if (본문.size() > 옛크기 && !자리있나(본문.size() - 옛크기)) {
    return 거절(429, "릴레이 저장 공간이 가득 찼습니다");
  }
  사용바이트_ = 사용바이트_ - 옛크기 + 본문.size();
  const size_t 크기 = 본문.size();
  방->프레임 = 보관본{++방->프레임순번, std::make_shared<const std::string>(std::move(본문))};
  답 결과 = 제이슨답({{"seq", 방->프레임순번}});
  결과.순번 = 방->프레임순번;
  결과.자취 =
      "relayd frame seq=" + std::to_string(방->프레임순번) + " stored=" + std::to_string(크기);
  return 결과;
}

std::pair<방관리자::내용, int64_t> 방관리자::입력꺼내기(대기열& 열, int64_t 뒤) {
  // Entries at or below 뒤 are treated as acknowledged and dropped for good. The front is returned
  // but kept, so repeating the same 뒤 returns it again.
  while (!열.본문들.empty() && 열.본문들.front().순번 <= 뒤) {
    사용바이트_ -= 열.본문들.front().본문->size();
    열.본문들.pop_front();
  }
  if (열.본문들.empty()) return {nullptr, -1};
  return {열.본문들.front().본문, 열.본문들.front().순번};
}

std::pair<방관리자::내용, int64_t> 방관리자::블롭꺼내기(대기열& 열, int64_t 뒤) {
  const auto 위치 = std::find_if(열.본문들.begin(), 열.본문들.end(),
                                 [&](const 보관본& 본) { return 본.순번 > 뒤; });
  if (위치 == 열.본문들.end()) return {nullptr, -1};
  std::pair<내용, int64_t> 결과{위치->본문, 위치->순번};
  // Unlike input, the returned blob is removed on read. Entries at or below 뒤 stay and still count
  // toward the byte total.
  사용바이트_ -= 위치->본문->size();
  열.본문들.erase(위치);
  return 결과;
}

답 방관리자::꺼내어답하기(std::string_view 방id, std::string_view 증명머리, std::string_view 뒤,
                          const 꺼내기함수& 꺼내기) {
  const auto 뒤값 = 뒤읽기(뒤);
  if (!뒤값) return 거절(400, "after 는 정수여야 합니다");
  std::pair<내용, int64_t> 꺼냄{nullptr, -1};
  {
    std::lock_guard 잠금(mu_);
    auto [방, 거절답] = 방찾기(방id, 증명머리);
    if (거절답) return *거절답;
    꺼냄 = 꺼내기(*방, *뒤값);
  }
  // The copy into the answer happens outside the lock.
  if (!꺼냄.first) return 비었음();
  return 본문답(*꺼냄.first, 꺼냄.second);
}

답 방관리자::받기(통로 종류, std::string_view 방id, std::string_view 증명머리,
                  std::string_view 뒤) {
  return 꺼내어답하기(방id, 증명머리, 뒤, [&](방기록& 방, int64_t 뒤값) {
    if (종류 == 통로::입력) return 입력꺼내기(방.입력, 뒤값);
    // Reading never removes the frame. It is returned only when it is newer than 뒤.
    if (방.프레임 && 방.프레임->순번 > 뒤값) return std::pair{방.프레임->본문, 방.프레임->순번};
    return std::pair<내용, int64_t>{nullptr, -1};
  });
}

답 방관리자::블롭올리기(std::string_view 방id, std::string_view 증명머리, std::string_view 이름,
                        std::string 본문) {
  if (!블롭이름꼴(이름)) return 거절(400, "블롭 통로 이름이 틀렸습니다");
  if (auto 큼 = 본문점검(본문)) return *큼;
  std::lock_guard 잠금(mu_);
  auto [방, 거절답] = 방찾기(방id, 증명머리);
  if (거절답) return *거절답;
  auto 위치 = 방->블롭.find(이름);
  if (위치 == 방->블롭.end()) {
    // Only a new channel name counts against 블롭통로한도.
    if (방->블롭.size() >= 설정_.블롭통로한도) return 거절(429, "블롭 통로가 너무 많습니다");
    위치 = 방->블롭.emplace(std::string(이름), 대기열{}).first;
  }
  return 대기열올리기(위치->second, std::move(본문));
}

답 방관리자::블롭받기(std::string_view 방id, std::string_view 증명머리, std::string_view 이름,
                      std::string_view 뒤) {
  if (!블롭이름꼴(이름)) return 거절(400, "블롭 통로 이름이 틀렸습니다");
  return 꺼내어답하기(방id, 증명머리, 뒤, [&](방기록& 방, int64_t 뒤값) {
    const auto 위치 = 방.블롭.find(이름);
    // An unknown channel gives 204, not an error.
    if (위치 == 방.블롭.end()) return std::pair<내용, int64_t>{nullptr, -1};
    return 블롭꺼내기(위치->second, 뒤값);
  });
}

// Needs no proof. Returns false for an unknown id.
bool 방관리자::방지우기(std::string_view 방id) {
  std::lock_guard 잠금(mu_);
  const auto 위치 = 방들_.find(방id);
  if (위치 == 방들_.end()) return false;
  방없애기(위치);
  return true;
}

bool 방관리자::뷰어내보내기(std::string_view 방id) {
  std::lock_guard 잠금(mu_);
  const auto 위치 = 방들_.find(방id);
  if (위치 == 방들_.end()) return false;
  // Only the viewer name is cleared. The room and its queues stay.
  위치->second.뷰어.clear();
  return true;
}

void 방관리자::삽입걸기(삽입고장 고장) {
  std::lock_guard 잠금(mu_);
  // Rules with no uses are ignored.
  if (고장.횟수 > 0) 삽입들_.push_back(std::move(고장));
}

void 방관리자::고장풀기() {
  std::lock_guard 잠금(mu_);
  삽입들_.clear();
}

void 방관리자::모두잊기() {
  std::lock_guard 잠금(mu_);
  방들_.clear();
  토큰들_.clear();
  토큰순서_.clear();
  삽입들_.clear();
  // Every body is gone, so the byte total restarts at 0.
  사용바이트_ = 0;
}

size_t 방관리자::방수() {
  std::lock_guard 잠금(mu_);
  // Expiry runs first, so idle rooms are not counted.
  만료정리(시계_());
  return 방들_.size();
}

size_t 방관리자::사용바이트() {
  std::lock_guard 잠금(mu_);
  return 사용바이트_;
}

}  // namespace kelvra

/*
 * Serves the room logic of 방관리자 over HTTP or HTTPS through cpp-httplib. Each route takes the room
 * id, proof header, bearer token, after= parameter and body from the request, calls one 방관리자
 * method, and copies the returned 답 into the response. With the test switch on, pre- and
 * post-routing handlers apply 고장표 rules to every request outside /_test/, and the /_test/ controls
 * add rules, insertions, room deletions and restarts. 돌리기 serves in a loop so a test restart can
 * stop the listener, wait, and bind the same port again. 멈추기, 다시시작 and 쉬는중 coordinate through
 * 돌림mu_ and the lifetime context 수명_.
 */
#include "relayd/server.h"

#include <httplib.h>

#include <nlohmann/json.hpp>

#include <cstdio>
#include <memory>

#include "relay/headers.h"

namespace kelvra {
namespace {

using json = nlohmann::json;

// The "Bearer " prefix is matched case-sensitively. A missing header, another scheme, or "Bearer "
// with nothing after it all yield an empty token.
std::string 토큰꺼내기(const httplib::Request& 요청) {
  const std::string 값 = 요청.get_header_value("Authorization");
  constexpr std::string_view 앞 = "Bearer ";
  if (값.size() <= 앞.size() || 값.compare(0, 앞.size(), 앞) != 0) return {};
  return 값.substr(앞.size());
}

// The sequence header goes out only for a number of 0 or more, so the default -1 leaves it off.
// The trail header goes out only when non-empty. A body and its type are set only when the body is
// non-empty, so a 204 carries no content.
void 답쓰기(httplib::Response& 응답, 답 결과) {
  응답.status = 결과.상태;
  if (결과.순번 >= 0) 응답.set_header(순번머리, std::to_string(결과.순번));
  if (!결과.자취.empty()) 응답.set_header(자취머리, 결과.자취);
  if (!결과.본문.empty()) 응답.set_content(std::move(결과.본문), 결과.형식.c_str());
}

// Every error the server writes itself is a JSON object with one "error" member.
void 오류답쓰기(httplib::Response& 응답, int 상태, std::string_view 문) {
  응답.status = 상태;
  응답.set_content(json{{"error", std::string(문)}}.dump(), "application/json");
}

std::string 주소표기(const std::string& 주소) {
  return 주소.find(':') != std::string::npos ? "[" + 주소 + "]" : 주소;
}

// Reads a test control body; on failure the answer is already written.
std::optional<json> 제어본문(const httplib::Request& 요청, httplib::Response& 응답) {
  // Parsing without exceptions turns malformed text into a discarded value. Valid JSON that is not
  // an object, such as "[]", is refused as well.
  json 값 = json::parse(요청.body, nullptr, false);
  if (값.is_discarded() || !값.is_object()) {
    오류답쓰기(응답, 400, "JSON 객체가 아닙니다");
    return std::nullopt;
  }
  return 값;
}

// The fields every rule control shares (which requests, how many, how long)
// and where and how the rule acts.
고장규칙 규칙읽기(const json& 값, 고장단계 단계 = 고장단계::받기전, 본문변경 변경 = 본문변경::없음,
                  int64_t 위치 = 0) {
  // Missing members fall back to an empty method and path, a count of 1 and a duration of 0.
  // Callers reject a negative 위치 before it reaches this cast.
  고장규칙 규칙;
  규칙.방법 = 값.value("method", "");
  규칙.경로 = 값.value("path", "");
  규칙.횟수 = 값.value("count", 1);
  규칙.기간 = std::chrono::milliseconds(값.value("for_ms", int64_t{0}));
  규칙.단계 = 단계;
  규칙.변경 = 변경;
  규칙.위치 = static_cast<size_t>(위치);
  return 규칙;
}

// Sends the status and headers of 응답 announcing its whole body, then the
// first 곳 bytes, then ends the connection (the provider's false does that).
void 도중에끊기(httplib::Response& 응답, size_t 곳) {
  // The body moves into a shared string held by the provider lambda, because cpp-httplib calls the
  // provider after this function has returned.
  auto 원본 = std::make_shared<std::string>(std::move(응답.body));
  응답.body.clear();
  std::string 형 = 응답.get_header_value("Content-Type");
  if (형.empty()) 형 = "application/octet-stream";
  // set_content_provider adds its own Content-Type, and the header map keeps duplicates, so the
  // old entry is removed first.
  응답.headers.erase("Content-Type");
  // The announced length is the whole body, so the client waits for more than it gets. For
  // example, a 100-byte body cut at 10 announces 100, sends bytes 0 to 9, and then the false
  // return ends the connection. With 곳 at 0 only the status line and headers go out.
  응답.set_content_provider(원본->size(), 형.c_str(),
                            [원본, 곳](size_t 시작, size_t, httplib::DataSink& 싱크) {
                              if (시작 < 곳) 싱크.write(원본->data() + 시작, 곳 - 시작);
                              return false;
                            });
}

}  // namespace

// 방들_ copies 시계 before 고장들_ takes it by move. This works only because 방들_ is declared before 고장들_,
// and members are built in declaration order.
릴레이서버::릴레이서버(서버설정 설정, 방관리자::시계함수 시계)
    : 설정_(std::move(설정)), 방들_(설정_.방, 시계), 고장들_(std::move(시계)) {}

릴레이서버::~릴레이서버() { 멈추기(); }

std::pair<std::unique_ptr<릴레이서버>, 오류> 릴레이서버::만들기(서버설정 설정,
                                                                방관리자::시계함수 시계) {
  // Giving only one of certificate and key is an error, not a quiet fall back to plain HTTP.
  const bool 보안 = !설정.인증서.empty() || !설정.개인키.empty();
  if (보안 && (설정.인증서.empty() || 설정.개인키.empty())) {
    return {nullptr, 오류("HTTPS 에는 인증서와 개인키가 모두 필요합니다")};
  }
  std::unique_ptr<릴레이서버> 서버(new 릴레이서버(std::move(설정), std::move(시계)));
  const 서버설정& s = 서버->설정_;
  if (보안) {
    auto https = std::make_unique<httplib::SSLServer>(s.인증서.c_str(), s.개인키.c_str());
    if (!https->is_valid()) return {nullptr, 오류("인증서나 개인키를 읽지 못했습니다")};
    서버->http_ = std::move(https);
  } else {
    서버->http_ = std::make_unique<httplib::Server>();
  }
  서버->길놓기();
  // The /_test/ routes and fault handlers exist only with the test switch, so a plain relay treats
  // those paths as unknown.
  if (s.시험고장) 서버->시험길놓기();

  int 포트 = s.포트;
  // Port 0 lets the system choose; bind_to_any_port returns the chosen port, or a negative value
  // on failure. A fixed port only reports success or failure, which is mapped to -1 here.
  if (포트 == 0) {
    포트 = 서버->http_->bind_to_any_port(s.주소);
  } else if (!서버->http_->bind_to_port(s.주소, 포트)) {
    포트 = -1;
  }
  // The message shows the configured port, which is 0 when any free port was asked for.
  if (포트 <= 0)
    return {nullptr, 오류만들기("%s 포트 %d 에서 듣지 못했습니다", s.주소.c_str(), s.포트)};
  서버->포트_ = 포트;
  서버->origin_ =
      std::string(보안 ? "https" : "http") + "://" + 주소표기(s.주소) + ":" + std::to_string(포트);
  return {std::move(서버), 오류()};
}

void 릴레이서버::길놓기() {
  httplib::Server& h = *http_;
  // Idle keep-alive connections hold a worker each, so the pool is generous.
  h.new_task_queue = [] { return new httplib::ThreadPool(32); };
  // cpp-httplib itself refuses bodies above 본문한도 before any route runs.
  h.set_payload_max_length(설정_.방.본문한도);
  // Clients reuse their connections; the library default of 5 requests is too few.
  h.set_keep_alive_max_count(10000);
  // Headers and body go out in separate writes; Nagle would hold the body back.
  h.set_tcp_nodelay(true);
  if (설정_.관찰) {
    // The logger runs on whichever worker served the request, so 관찰 may be called from many
    // threads at once.
    h.set_logger([this](const httplib::Request& 요청, const httplib::Response& 응답) {
      설정_.관찰(요청.method, 요청.path, 응답.status);
    });
  }
  // Default headers go on every response, including errors and test controls.
  h.set_default_headers({{티어머리, 설정_.방.티어}});
  // This runs for every status of 400 or more, including unrouted paths. Only answers still
  // without a body get the generic JSON error, so bodies already written by 방관리자 or a control are
  // kept.
  h.set_error_handler([](const httplib::Request&, httplib::Response& 응답) {
    if (응답.body.empty()) 오류답쓰기(응답, 응답.status, "요청을 처리할 수 없습니다");
  });
  // A JSON member of the wrong type (test controls read members by type) is
  // the client's fault; anything else is ours.
  h.set_exception_handler(
      [](const httplib::Request&, httplib::Response& 응답, std::exception_ptr 예외) {
        try {
          std::rethrow_exception(예외);
        } catch (const json::exception&) {
          오류답쓰기(응답, 400, "JSON 값의 형식이 틀렸습니다");
        } catch (...) {
          오류답쓰기(응답, 500, "릴레이 내부 오류");
        }
      });

  // Routes pass the raw request values on unchanged; 방관리자 checks the proof, token and body.
  h.Post("/api/login", [this](const httplib::Request& 요청, httplib::Response& 응답) {
    답쓰기(응답, 방들_.로그인(요청.body));
  });
  h.Post("/api/room/open", [this](const httplib::Request& 요청, httplib::Response& 응답) {
    답쓰기(응답, 방들_.방열기(요청.get_header_value(증명머리), 요청.body));
  });
  h.Post("/api/room/join", [this](const httplib::Request& 요청, httplib::Response& 응답) {
    답쓰기(응답, 방들_.입장(토큰꺼내기(요청), 요청.get_header_value(증명머리), 요청.body));
  });
  // The "[^/]+" capture keeps the room id within one path segment; 방관리자 judges its form.
  h.Get(R"(/api/room/([^/]+)/status)",
        [this](const httplib::Request& 요청, httplib::Response& 응답) {
          답쓰기(응답, 방들_.상태(요청.matches[1].str(), 요청.get_header_value(증명머리)));
        });
  h.Post(R"(/api/room/([^/]+)/close)",
         [this](const httplib::Request& 요청, httplib::Response& 응답) {
           답쓰기(응답, 방들_.닫기(요청.matches[1].str(), 요청.get_header_value(증명머리)));
         });
  h.Post(R"(/api/room/([^/]+)/(frame|input))",
         [this](const httplib::Request& 요청, httplib::Response& 응답) {
           // The regex admits only "frame" or "input", so anything that is not "frame" is input.
           const 통로 종류 = 요청.matches[2] == "frame" ? 통로::프레임 : 통로::입력;
           답쓰기(응답, 방들_.올리기(종류, 요청.matches[1].str(), 요청.get_header_value(증명머리),
                                     토큰꺼내기(요청), 올린본문(요청)));
         });
  h.Get(R"(/api/room/([^/]+)/(frame|input))",
        [this](const httplib::Request& 요청, httplib::Response& 응답) {
          const 통로 종류 = 요청.matches[2] == "frame" ? 통로::프레임 : 통로::입력;
          // A missing after parameter arrives as an empty string, which 받기 reads as 0.
          답쓰기(응답, 방들_.받기(종류, 요청.matches[1].str(), 요청.get_header_value(증명머리),
                                  요청.get_param_value("after")));
        });
  h.Post(R"(/api/room/([^/]+)/blob/([^/]+))",
         [this](const httplib::Request& 요청, httplib::Response& 응답) {
           // Blob uploads also go through 올린본문, so upload faults hit them just as they hit frame
           // and input uploads.
           답쓰기(응답, 방들_.블롭올리기(요청.matches[1].str(), 요청.get_header_value(증명머리),
                                         요청.matches[2].str(), 올린본문(요청)));
         });
  h.Get(R"(/api/room/([^/]+)/blob/([^/]+))",
        [this](const httplib::Request& 요청, httplib::Response& 응답) {
          답쓰기(응답, 방들_.블롭받기(요청.matches[1].str(), 요청.get_header_value(증명머리),
                                      요청.matches[2].str(), 요청.get_param_value("after")));
        });
}

void 릴레이서버::시험길놓기() {
  httplib::Server& h = *http_;
  h.set_pre_routing_handler([this](const httplib::Request& 요청, httplib::Response& 응답) {
    // /_test/ paths skip both the restart refusal and the fault rules, so the controls keep
    // working while faults are active.
    if (요청.path.starts_with("/_test/")) return httplib::Server::HandlerResponse::Unhandled;
    // A request on a connection accepted before a restart reaches no room;
    // its answer is cut below.
    if (쉬는중()) {
      오류답쓰기(응답, 503, "다시 시작하는 중");
      return httplib::Server::HandlerResponse::Handled;
    }
    const 고장결과 고장 = 고장들_.맞추기(요청.method, 요청.path);
    // A matched rule may delay, answer with a status, or both. The wait ends early when 멈추기
    // cancels 수명_, so shutdown does not sit out a long delay. A status of 0 means delay only,
    // followed by normal routing.
    if (고장.지연.count() > 0) 수명_.기다리기(고장.지연);
    if (고장.상태 == 0) return httplib::Server::HandlerResponse::Unhandled;
    오류답쓰기(응답, 고장.상태, "시험 고장");
    return httplib::Server::HandlerResponse::Handled;
  });
  h.Post("/_test/fault", [this](const httplib::Request& 요청, httplib::Response& 응답) {
    const auto 값 = 제어본문(요청, 응답);
    if (!값) return;
    고장규칙 규칙 = 규칙읽기(*값);
    규칙.상태 = 값->value("status", 0);
    규칙.지연 = std::chrono::milliseconds(값->value("delay_ms", 0));
    // 0 means no status (delay only); any other value must be a valid HTTP status.
    if (규칙.상태 != 0 && (규칙.상태 < 100 || 규칙.상태 > 599)) {
      return 오류답쓰기(응답, 400, "status 는 100..599 여야 합니다");
    }
    고장들_.추가(std::move(규칙));
    응답.set_content("{}", "application/json");
  });
  h.set_post_routing_handler([this](const httplib::Request& 요청, httplib::Response& 응답) {
    if (요청.path.starts_with("/_test/")) return;
    // While restarting, answers end as they would when the process went away.
    if (쉬는중()) return 도중에끊기(응답, 0);
    // A download-side rule either gives a place to cut the body (끊을곳) or reports that it changed
    // the body (걸림).
    const 본문고장결과 결과 =
        고장들_.본문바꾸기(고장단계::답본문, 요청.method, 요청.path, 응답.body);
    if (결과.끊을곳) return 도중에끊기(응답, *결과.끊을곳);
    // The length was set from the body before this handler runs.
    if (결과.걸림) {
      // set_header adds a second entry instead of replacing one, so the stale length is erased
      // first.
      응답.headers.erase("Content-Length");
      응답.set_header("Content-Length", std::to_string(응답.body.size()));
    }
  });
  h.Post("/_test/cut", [this](const httplib::Request& 요청, httplib::Response& 응답) {
    const auto 값 = 제어본문(요청, 응답);
    if (!값) return;
    // The cut offset defaults to 0, which means headers and no body.
    const int64_t 곳 = 값->value("at", int64_t{0});
    if (곳 < 0) return 오류답쓰기(응답, 400, "at >= 0 이어야 합니다");
    고장들_.추가(규칙읽기(*값, 고장단계::답본문, 본문변경::끊기, 곳));
    응답.set_content("{}", "application/json");
  });
  h.Post("/_test/body", [this](const httplib::Request& 요청, httplib::Response& 응답) {
    const auto 값 = 제어본문(요청, 응답);
    if (!값) return;
    // The defaults are a flip on the download side at offset 0. The side picks the stage, and the
    // action picks the change.
    const std::string 쪽 = 값->value("side", "download");
    const std::string 동작 = 값->value("action", "flip");
    const int64_t 곳 = 값->value("offset", int64_t{0});
    if ((쪽 != "upload" && 쪽 != "download") || (동작 != "flip" && 동작 != "truncate") || 곳 < 0) {
      return 오류답쓰기(응답, 400,
                        "side 는 upload|download, action 은 flip|truncate, offset >= 0 이어야 "
                        "합니다");
    }
    고장들_.추가(규칙읽기(*값, 쪽 == "upload" ? 고장단계::올림본문 : 고장단계::답본문,
                          동작 == "flip" ? 본문변경::뒤집기 : 본문변경::자르기, 곳));
    응답.set_content("{}", "application/json");
  });
  h.Post("/_test/restart", [this](const httplib::Request& 요청, httplib::Response& 응답) {
    const auto 값 = 제어본문(요청, 응답);
    if (!값) return;
    // The pause defaults to one second and may not exceed 고장표::최대지연.
    const int64_t 쉼 = 값->value("down_ms", int64_t{1000});
    if (쉼 < 0 || 쉼 > 고장표::최대지연.count()) {
      return 오류답쓰기(응답, 400, "down_ms 는 0..30000 이어야 합니다");
    }
    // This runs on the handler's own worker. Because the path starts with /_test/, the
    // post-routing handler leaves this answer alone, even though 쉬는중 is already true.
    if (!다시시작(std::chrono::milliseconds(쉼))) {
      return 오류답쓰기(응답, 409, "이미 다시 시작하는 중입니다");
    }
    응답.set_content("{}", "application/json");
  });
  h.Post("/_test/insert", [this](const httplib::Request& 요청, httplib::Response& 응답) {
    const auto 값 = 제어본문(요청, 응답);
    if (!값) return;
    const int64_t 위치 = 값->value("offset", int64_t{0});
    // "byte" is range-checked even when absent, where its default 0 passes. Only a present member
    // becomes the byte to insert; otherwise nullopt asks 방관리자 for the complement.
    const int 바이트 = 값->value("byte", 0);
    if (위치 < 0 || 바이트 < 0 || 바이트 > 255) {
      return 오류답쓰기(응답, 400, "offset >= 0, byte 0..255 여야 합니다");
    }
    std::optional<uint8_t> 넣을것;
    if (값->contains("byte")) 넣을것 = static_cast<uint8_t>(바이트);
    방들_.삽입걸기(
        {값->value("room", ""), static_cast<size_t>(위치), 넣을것, 값->value("count", 1)});
    응답.set_content("{}", "application/json");
  });
  h.Post("/_test/delete", [this](const httplib::Request& 요청, httplib::Response& 응답) {
    const auto 값 = 제어본문(요청, 응답);
    if (!값) return;
    if (!방들_.방지우기(값->value("room", ""))) return 오류답쓰기(응답, 404, "방이 없습니다");
    응답.set_content("{}", "application/json");
  });
  h.Post("/_test/leave", [this](const httplib::Request& 요청, httplib::Response& 응답) {
    const auto 값 = 제어본문(요청, 응답);
    if (!값) return;
    if (!방들_.뷰어내보내기(값->value("room", ""))) return 오류답쓰기(응답, 404, "방이 없습니다");
    응답.set_content("{}", "application/json");
  });
  // Clears fault rules and pending insertions, but rooms and tokens stay.
  h.Post("/_test/reset", [this](const httplib::Request&, httplib::Response& 응답) {
    고장들_.비우기();
    방들_.고장풀기();
    응답.set_content("{}", "application/json");
  });
}

std::string 릴레이서버::올린본문(const httplib::Request& 요청) {
  // Works on a copy, so the request body stays as it arrived. Without the test switch no rule is
  // applied.
  std::string 본문 = 요청.body;
  if (설정_.시험고장) 고장들_.본문바꾸기(고장단계::올림본문, 요청.method, 요청.path, 본문);
  return 본문;
}

bool 릴레이서버::쉬는중() {
  std::lock_guard 잠금(돌림mu_);
  return 재시작쉼_.has_value();
}

bool 릴레이서버::다시시작(std::chrono::milliseconds 쉼) {
  {
    std::lock_guard 잠금(돌림mu_);
    // Refused while stopping, during another restart, or before 돌리기 has started serving.
    if (멈춤요청_ || 재시작쉼_ || !돌리는중_) return false;
    // Setting the pause first makes 쉬는중 true, so requests that arrive while the rooms are being
    // cleared are refused instead of reaching an emptied table.
    재시작쉼_ = 쉼;
  }
  방들_.모두잊기();
  고장들_.비우기();
  // stop() makes listen_after_bind return in 돌리기, which then waits out 재시작쉼_ and binds again.
  http_->stop();
  return true;
}

void 릴레이서버::돌리기() {
  {
    std::lock_guard 잠금(돌림mu_);
    if (멈춤요청_) return;
    돌리는중_ = true;
  }
  for (;;) {
    // Each pass serves until http_->stop(). Only a pending restart pause keeps the loop going.
    http_->listen_after_bind();
    std::chrono::milliseconds 쉼{0};
    {
      std::lock_guard 잠금(돌림mu_);
      if (멈춤요청_ || !재시작쉼_) break;
      쉼 = *재시작쉼_;
    }
    // The wait ends early when 멈추기 cancels 수명_, and the check below then leaves the loop instead
    // of rebinding.
    수명_.기다리기(쉼);
    {
      std::lock_guard 잠금(돌림mu_);
      if (멈춤요청_) break;
      재시작쉼_.reset();
    }
    // The same port is reused so clients keep their origin. If the bind fails after the pause,
    // serving ends for good.
    if (!http_->bind_to_port(설정_.주소, 포트_)) {
      std::fprintf(stderr, "kelvra-relay: 다시 시작한 뒤 포트 %d 에서 듣지 못했습니다\n", 포트_);
      break;
    }
  }
  // Lets 멈추기 stop waiting for a listener that will not start again.
  끝남_ = true;
}

void 릴레이서버::멈추기() {
  // Cancelling first cuts short any restart pause or fault delay in progress.
  수명_.취소();
  bool 돌림 = false;
  {
    std::lock_guard 잠금(돌림mu_);
    멈춤요청_ = true;
    돌림 = 돌리는중_;
  }
  // Without a call to 돌리기 there is no listener to stop.
  if (!돌림) return;
  // stop() acts only on a server that already listens: wait out the short
  // start of 돌리기 (or the pause of a restart) so the stop is not lost.
  while (!http_->is_running() && !끝남_) std::this_thread::sleep_for(std::chrono::milliseconds(1));
  http_->stop();
}

실행중릴레이::실행중릴레이(서버설정 설정, 방관리자::시계함수 시계) {
  auto [서버, 오] = 릴레이서버::만들기(std::move(설정), std::move(시계));
  시작오류_ = 오;
  서버_ = std::move(서버);
  // The thread holds a raw pointer. The destructor stops and joins the thread before 서버_ is
  // destroyed.
  if (서버_) 실_ = std::thread([s = 서버_.get()] { s->돌리기(); });
}

실행중릴레이::~실행중릴레이() {
  // When 만들기 failed no thread was started, so there is nothing to stop or join.
  if (!서버_) return;
  서버_->멈추기();
  실_.join();
}

}  // namespace kelvra

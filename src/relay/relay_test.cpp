// The relay client against a scripted server on loopback: exact requests,
// retry rule, answer handling. The flows against the relay service itself are
// in relay_service_test.cpp.
#include "relay/relay.h"
#include "relay/test_helpers.h"

#include <gtest/gtest.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <functional>
#include <set>
#include <thread>

#include "relay/base64.h"
#include "relay/test_server.h"

namespace kelvra {
namespace {

using std::chrono::milliseconds;
using 시험::대기기록;
using 시험::받은요청;
using 시험::시험서버;
using 시험::준비답;
using 시험::환경바꿈;

constexpr char 시험코드[] = "abcde-fghij";

// Returns "(없음)" for an absent header, so expectations compare a missing header just like a value.
std::string 머리(const 받은요청& r, const std::string& 이름) {
  return r.머리.count(이름) ? r.머리.find(이름)->second : std::string("(없음)");
}

// A loopback port with nothing listening on it.
int 닫힌포트() {
  // Binding to port 0 lets the system pick a free loopback port. No listen is ever called and the
  // socket is closed at once, so connecting to that port is refused.
  const int s = socket(AF_INET, SOCK_STREAM, 0);
  sockaddr_in 주소{};
  주소.sin_family = AF_INET;
  주소.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  bind(s, reinterpret_cast<sockaddr*>(&주소), sizeof 주소);
  socklen_t 길이 = sizeof 주소;
  getsockname(s, reinterpret_cast<sockaddr*>(&주소), &길이);
  close(s);
  return ntohs(주소.sin_port);
}

TEST(RelayResponse, SequenceHeaderTable) {
  struct 경우 {
    std::optional<std::string> 값;
    int64_t 기대;
  };
  // The last two rows bracket the int64 limit: "99999999999999999999" overflows and gives -1,
  // while 9223372036854775807 parses to INT64_MAX.
  const 경우 경우들[] = {
      {std::nullopt, -1},
      {"12", 12},
      {"0", 0},
      {"-3", -3},
      {"+5", 5},
      {"abc", -1},
      {"12x", -1},
      {"", -1},
      {"1.5", -1},
      {"99999999999999999999", -1},
      {"9223372036854775807", INT64_MAX},
  };
  for (const auto& c : 경우들) {
    응답 답;
    // The header is stored under its canonical name, which is how the client's header map keys
    // answers.
    if (c.값) 답.머리["X-Kelvra-Seq"] = {*c.값};
    EXPECT_EQ(답.순번(), c.기대) << c.값.value_or("(없음)");
  }
}

TEST(RelayResponse, DictionaryTable) {
  struct 경우 {
    std::string 몸;
    size_t 크기;
  };
  // Only a top-level object counts: the first body has four members, and arrays, strings, broken
  // JSON and an empty body all give an empty map.
  const 경우 경우들[] = {
      {R"({"viewer":"kim","n":3,"a":[1],"o":{}})", 4},
      {"[1,2]", 0},
      {"\"text\"", 0},
      {"{broken", 0},
      {"", 0},
  };
  for (const auto& c : 경우들) {
    응답 답{200, 바이트열로(c.몸), {}};
    EXPECT_EQ(답.사전().size(), c.크기) << c.몸;
  }
  응답 답{200, 바이트열로(R"({"viewer":"kim"})"), {}};
  EXPECT_EQ(답.사전()["viewer"], "kim");
}

TEST(RelayResponse, CanonicalHeaderNames) {
  EXPECT_EQ(머리이름정규("x-kelvra-seq"), "X-Kelvra-Seq");
  EXPECT_EQ(머리이름정규("X-KELVRA-TIER"), "X-Kelvra-Tier");
  EXPECT_EQ(머리이름정규("content-type"), "Content-Type");
  // A name that is not an HTTP token is returned unchanged.
  EXPECT_EQ(머리이름정규("bad name"), "bad name");  // not a token: unchanged
}

TEST(RelayClient, MakeKeepsIdentityAndTrimsOrigin) {
  // The code "abcde-fghij" is kept as "ABCDEFGHIJ", and the derived id, proof and key are compared
  // with those computed from that form.
  const auto r = 릴레이만들기("http://relay.test:8080///", 시험코드);
  EXPECT_EQ(r->origin(), "http://relay.test:8080");
  EXPECT_EQ(r->코드(), "ABCDEFGHIJ");
  EXPECT_EQ(r->방id(), 방("ABCDEFGHIJ"));
  EXPECT_EQ(r->증명값(), 증명("ABCDEFGHIJ"));
  EXPECT_EQ(r->암호키(), 키("ABCDEFGHIJ"));
  EXPECT_EQ(r->토큰(), "");
  EXPECT_EQ(r->티어(), "");
}

TEST(RelayClient, RetryRuleTable) {
  // 잘림 is a 200 whose body is cut off; the client sees it as a read error and retries it like a
  // transport failure.
  const auto 상태 = [](int s) { return 준비답(s); };
  const 준비답 잘림(200, "part", {}, true);
  struct 경우 {
    const char* 이름;
    std::vector<준비답> 답들;
    int 기대상태;  // 0: an error is expected
    std::vector<milliseconds> 기대대기;
  };
  // In "503 then cut bodies" the final attempt fails in transport, so an error is returned rather
  // than the earlier 503. In "502 504 200" both gateway statuses are retried.
  const std::vector<경우> 경우들 = {
      {"503 then 200", {상태(503), 상태(200)}, 200, {milliseconds(400)}},
      {"three 503", {상태(503), 상태(503), 상태(503)}, 503, {milliseconds(400), milliseconds(800)}},
      {"502 504 200",
       {상태(502), 상태(504), 상태(200)},
       200,
       {milliseconds(400), milliseconds(800)}},
      {"404 at once", {상태(404), 상태(200)}, 404, {}},
      {"500 at once", {상태(500), 상태(200)}, 500, {}},
      {"429 at once", {상태(429), 상태(200)}, 429, {}},
      {"cut body then 200", {잘림, 상태(200)}, 200, {milliseconds(400)}},
      {"cut body three times", {잘림, 잘림, 잘림}, 0, {milliseconds(400), milliseconds(800)}},
      {"503 then cut bodies", {상태(503), 잘림, 잘림}, 0, {milliseconds(400), milliseconds(800)}},
  };
  for (const auto& c : 경우들) {
    SCOPED_TRACE(c.이름);
    // A fresh server and wait recorder per row, so queued answers and recorded waits do not carry
    // over between rows.
    시험서버 서버;
    서버.답넣기(c.답들);
    대기기록 대기;
    const auto r = 릴레이만들기(서버.origin(), 시험코드, 대기.선택());
    const auto [답, 오] = r->상태();
    EXPECT_EQ(*대기.기록, c.기대대기);
    // There is one more request than waits, because each wait comes before a retry.
    EXPECT_EQ(서버.요청들().size(), c.기대대기.size() + 1);
    if (c.기대상태 == 0) {
      EXPECT_TRUE(오);
      EXPECT_EQ(답.상태, 0);
      EXPECT_TRUE(답.몸.empty());
    } else {
      EXPECT_FALSE(오) << 오.문();
      EXPECT_EQ(답.상태, c.기대상태);
    }
  }
}

TEST(RelayClient, ConnectionRefusedRetriesThenReturnsLastError) {
  대기기록 대기;
  // A refused connection is retried twice with the usual waits; the error returned is the last one
  // and names the path.
  const auto r =
      릴레이만들기("http://127.0.0.1:" + std::to_string(닫힌포트()), 시험코드, 대기.선택());
  const auto [답, 오] = r->닫기();
  ASSERT_TRUE(오);
  EXPECT_NE(오.문().find("/close"), std::string::npos) << 오.문();
  EXPECT_EQ(*대기.기록, (std::vector<milliseconds>{milliseconds(400), milliseconds(800)}));
  EXPECT_EQ(답.상태, 0);
}

TEST(RelayClient, UnbuildableRequestFailsAtOnce) {
  // The rows cover a space in the scheme, a missing scheme, an unsupported scheme, an empty
  // origin, a missing host and an unclosed IPv6 bracket. Each must fail the build check without
  // any wait.
  for (const char* origin :
       {"ht tp://127.0.0.1", "relay.example", "ftp://127.0.0.1", "http://", "", "http://[::1"}) {
    SCOPED_TRACE(origin);
    대기기록 대기;
    const auto r = 릴레이만들기(origin, 시험코드, 대기.선택());
    const auto [답, 오] = r->상태();
    EXPECT_TRUE(오);
    EXPECT_TRUE(대기.기록->empty());
  }
  시험서버 서버;
  대기기록 대기;
  const auto r = 릴레이만들기(서버.origin(), 시험코드, 대기.선택());
  // An invalid method, or a space in the path, also fails before anything is sent.
  EXPECT_TRUE(r->요청형("BAD METHOD", "/x", std::nullopt, false, "", false).second);
  EXPECT_TRUE(r->요청형("GET", "/a b", std::nullopt, false, "", false).second);
  // A token from the relay with a line break cannot add header lines.
  서버.답넣기({{200, "{\"token\":\"t\\r\\nX-Evil: 1\"}"}});
  ASSERT_EQ(r->로그인("id", "pw").first, "t\r\nX-Evil: 1");
  EXPECT_TRUE(r->입장().second);
  EXPECT_TRUE(대기.기록->empty());
  EXPECT_EQ(서버.요청들().size(), 1u);  // the login only
}

// Every named operation: method, address, body, content type, proof and
// bearer headers, before and after a login. The origin carries trailing
// slashes, which must not show in the addresses.
TEST(RelayClient, OperationsSendExactRequests) {
  시험서버 서버;
  // The trailing slashes on the origin must not appear in any request target.
  const auto r = 릴레이만들기(서버.origin() + "//", 시험코드);
  const std::string 방 = "/api/room/" + r->방id();
  const std::string 증명 = r->증명값();
  const std::string 평문 = "frame bytes";
  // Sealed bodies are checked by opening them with the room key and comparing the plaintext, not
  // by comparing bytes.
  const auto 봉인확인 = [&](const std::string& 몸) {
    auto [열림, 오] = 개봉(바이트로(몸), r->암호키());
    return !오 && 문자열로(열림) == 평문;
  };
  // A v3 body must be exactly the Base64 of the given bytes.
  const auto 문자확인 = [&](const std::string& 몸) { return 몸 == 문자열로(b64(바이트로(평문))); };
  const auto 같음 = [](std::string 기대) {
    return [기대](const std::string& 몸) { return 몸 == 기대; };
  };
  struct 경우 {
    const char* 이름;
    std::function<void()> 부르기;
    std::string 방법, 대상, 형;
    std::function<bool(const std::string&)> 몸확인;
    bool 증명, 베어러;
  };
  const 바이트뷰 p = 바이트로(평문);
  const std::vector<경우> 경우들 = {
      {"open", [&] { r->방열기("A&B"); }, "POST", "/api/room/open", "application/json",
       같음(R"({"host":"A\u0026B","proof":")" + 증명 + R"(","room":")" + r->방id() + "\"}"), true,
       false},
      {"join", [&] { r->입장(); }, "POST", "/api/room/join", "application/json",
       같음(R"({"proof":")" + 증명 + R"(","room":")" + r->방id() + "\"}"), true, true},
      {"status", [&] { r->상태(); }, "GET", 방 + "/status", "(없음)", 같음(""), true, false},
      {"close", [&] { r->닫기(); }, "POST", 방 + "/close", "(없음)", 같음(""), true, false},
      {"frame v1", [&] { r->프레임올리기(p); }, "POST", 방 + "/frame", "application/octet-stream",
       봉인확인, true, false},
      {"input v1", [&] { r->입력올리기(p); }, "POST", 방 + "/input", "application/octet-stream",
       봉인확인, true, true},
      {"raw frame", [&] { r->원본올리기(p); }, "POST", 방 + "/frame", "application/octet-stream",
       같음(평문), true, false},
      {"frame v3", [&] { r->프레임올리기v3(p); }, "POST", 방 + "/frame", "text/plain", 문자확인,
       true, false},
      {"input v3", [&] { r->입력올리기v3(p); }, "POST", 방 + "/input", "text/plain", 문자확인, true,
       true},
      {"blob up", [&] { r->블롭올리기("up", p); }, "POST", 방 + "/blob/up", "text/plain", 문자확인,
       true, false},
      {"blob odd name", [&] { r->블롭올리기("a/b?c", p); }, "POST", 방 + "/blob/a%2Fb%3Fc",
       "text/plain", 문자확인, true, false},
      {"get frame", [&] { r->프레임원본받기(17); }, "GET", 방 + "/frame?after=17", "(없음)",
       같음(""), true, false},
      {"get input", [&] { r->입력원본받기(0); }, "GET", 방 + "/input?after=0", "(없음)", 같음(""),
       true, false},
      {"get blob", [&] { r->블롭받기("down", 0); }, "GET", 방 + "/blob/down?after=0", "(없음)",
       같음(""), true, false},
  };
  // Every row runs twice. Before the login no Authorization header may appear; after it, only the
  // rows whose 베어러 flag is true (join and the input uploads) carry "Bearer tok-1".
  for (const bool 로그인후 : {false, true}) {
    if (로그인후) {
      서버.답넣기({{200, R"({"token":"tok-1"})"}});
      const auto [토큰, 오] = r->로그인("reviewer", "p&w<>");
      ASSERT_FALSE(오) << 오.문();
      ASSERT_EQ(토큰, "tok-1");
      const 받은요청 로그인요청 = 서버.요청들().back();
      EXPECT_EQ(로그인요청.대상, "/api/login");
      EXPECT_EQ(로그인요청.몸, R"({"id":"reviewer","password":"p\u0026w\u003c\u003e"})");
      EXPECT_EQ(머리(로그인요청, "Content-Type"), "application/json");
      EXPECT_EQ(머리(로그인요청, "X-Kelvra-Proof"), "(없음)");
      EXPECT_EQ(머리(로그인요청, "Authorization"), "(없음)");
    }
    for (const auto& c : 경우들) {
      SCOPED_TRACE(std::string(c.이름) + (로그인후 ? " after login" : " before login"));
      const size_t 앞 = 서버.요청들().size();
      c.부르기();
      const auto 요청들 = 서버.요청들();
      ASSERT_EQ(요청들.size(), 앞 + 1);
      const 받은요청& q = 요청들.back();
      EXPECT_EQ(q.방법, c.방법);
      EXPECT_EQ(q.대상, c.대상);
      EXPECT_EQ(머리(q, "Content-Type"), c.형);
      EXPECT_TRUE(c.몸확인(q.몸)) << q.몸;
      if (q.방법 == "POST") {
        // Each POST, even one with no body, is checked for a Content-Length equal to the received
        // body size.
        EXPECT_EQ(머리(q, "Content-Length"), std::to_string(q.몸.size()));
      }
      EXPECT_EQ(머리(q, "X-Kelvra-Proof"), c.증명 ? 증명 : "(없음)");
      EXPECT_EQ(머리(q, "Authorization"), c.베어러 && 로그인후 ? "Bearer tok-1" : "(없음)");
    }
  }
}

TEST(RelayClient, LoginRules) {
  시험서버 서버;
  const auto r = 릴레이만들기(서버.origin(), 시험코드);
  서버.답넣기({
      {200, R"({"token":"first"})"},
      {401, R"({"error":"refused"})"},
      {200, R"({"token":5})"},
      {200, "not json"},
      {200, R"({"token":""})"},
  });
  EXPECT_EQ(r->로그인("id", "pw"), (std::pair<std::string, 오류>{"first", {}}));
  // The four refusals are a 401, a non-string token, a non-JSON body and an empty token. Each
  // gives an empty token and no error, and the stored "first" is kept.
  for (int i = 0; i < 4; ++i) {
    const auto [토큰, 오] = r->로그인("id", "wrong");
    EXPECT_EQ(토큰, "") << i;
    EXPECT_FALSE(오) << i;
    EXPECT_EQ(r->토큰(), "first") << i;  // a refused login keeps what there was
  }
  // A transport failure is an error with an empty token.
  const auto 끊긴 =
      릴레이만들기("http://127.0.0.1:" + std::to_string(닫힌포트()), 시험코드, 대기기록().선택());
  const auto [토큰, 오] = 끊긴->로그인("id", "pw");
  EXPECT_TRUE(오);
  EXPECT_EQ(토큰, "");
}

TEST(RelayClient, TierKeepsLastNonEmptyValue) {
  시험서버 서버;
  const auto r = 릴레이만들기(서버.origin(), 시험코드, 대기기록().선택());
  // Four calls consume five answers: "gold" is set, then an empty value and a missing header both
  // keep it. The 503 sets "busy" and is retried, and the 404 that follows has no tier, so "busy"
  // stays.
  서버.답넣기({
      {200, "", {{"X-Kelvra-Tier", "gold"}}},
      {200, "", {{"X-Kelvra-Tier", ""}}},
      {200},
      {503, "", {{"X-Kelvra-Tier", "busy"}}},  // retried, but still an answer
      {404},
  });
  const std::vector<std::string> 기대 = {"gold", "gold", "gold", "busy"};
  for (const auto& t : 기대) {
    r->상태();
    EXPECT_EQ(r->티어(), t);
  }
}

TEST(RelayClient, DownloadRulesTable) {
  struct 경우 {
    const char* 이름;
    준비답 답;
    std::string 몸;
    int64_t 순번;
    int 오류상태;  // 0 no error; else "서버 <n>"
  };
  const std::vector<경우> 경우들 = {
      {"204", {204}, "", -1, 0},
      {"200 with seq", {200, "body", {{"X-Kelvra-Seq", "7"}}}, "body", 7, 0},
      {"200 without seq", {200, "body"}, "body", -1, 0},
      {"200 bad seq", {200, "body", {{"X-Kelvra-Seq", "seven"}}}, "body", -1, 0},
      {"404", {404, "gone"}, "", -1, 404},
      {"409", {409}, "", -1, 409},
  };
  struct 받기 {
    const char* 이름;
    std::function<받은몸(릴레이&)> 부르기;
    bool 상태오류로;
  };
  // Only frame downloads turn an unexpected status into a plain error; input and blob downloads
  // give a status error with the same text.
  const 받기 받기들[] = {
      {"frame", [](릴레이& r) { return r.프레임원본받기(0); }, false},
      {"input", [](릴레이& r) { return r.입력원본받기(0); }, true},
      {"blob", [](릴레이& r) { return r.블롭받기("down", 0); }, true},
  };
  시험서버 서버;
  const auto r = 릴레이만들기(서버.origin(), 시험코드);
  for (const auto& 받 : 받기들) {
    for (const auto& c : 경우들) {
      SCOPED_TRACE(std::string(받.이름) + " " + c.이름);
      // One answer is queued per row, so each download call consumes exactly its own row's answer.
      서버.답넣기({c.답});
      const auto [몸, 순번, 오] = 받.부르기(*r);
      EXPECT_EQ(문자열로(몸), c.몸);
      EXPECT_EQ(순번, c.순번);
      if (c.오류상태 == 0) {
        EXPECT_FALSE(오) << 오.문();
      } else {
        EXPECT_EQ(오.문(), "서버 " + std::to_string(c.오류상태));
        EXPECT_EQ(오.상태인가(c.오류상태), 받.상태오류로);
      }
    }
  }
}

// http_proxy is honoured: a request for another host goes to the proxy (our
// loopback server, so nothing leaves the machine); loopback goes direct.
TEST(RelayClient, ProxyVariablesHonouredExceptForLoopback) {
  시험서버 프록시, 직접;
  환경바꿈 프록시설정("http_proxy", 프록시.origin());
  // Both spellings of no_proxy are cleared, so a setting in the test environment cannot send
  // relay.invalid direct.
  환경바꿈 예외없음("no_proxy", std::nullopt);
  환경바꿈 예외없음2("NO_PROXY", std::nullopt);
  const auto 멀리 = 릴레이만들기("http://relay.invalid", 시험코드);
  const auto [답, 오] = 멀리->상태();
  ASSERT_FALSE(오) << 오.문();
  ASSERT_EQ(프록시.요청들().size(), 1u);
  // A request through a proxy carries the absolute URL as its target, and that is what the proxy
  // server records.
  EXPECT_EQ(프록시.요청들()[0].대상, "http://relay.invalid/api/room/" + 멀리->방id() + "/status");

  // A loopback origin goes direct even though http_proxy is set, so the proxy's request count
  // stays at one.
  const auto 가까이 = 릴레이만들기(직접.origin(), 시험코드);
  ASSERT_FALSE(가까이->상태().second);
  EXPECT_EQ(직접.요청들().size(), 1u);
  EXPECT_EQ(프록시.요청들().size(), 1u);
}

// Sequential requests share one connection; the benchmark's fresh-connection
// mode really opens one per request.
TEST(RelayClient, ReusesConnections) {
  for (const bool 재사용 : {true, false}) {
    시험서버 서버;
    릴레이선택 선택;
    선택.연결재사용 = 재사용;
    const auto r = 릴레이만들기(서버.origin(), 시험코드, 선택);
    for (int i = 0; i < 5; ++i) ASSERT_FALSE(r->상태().second);
    std::set<int> 포트들;
    // The remote port identifies the connection: one distinct port means a single reused
    // connection, and five mean one connection per request.
    for (const auto& q : 서버.요청들()) 포트들.insert(q.원격포트);
    EXPECT_EQ(포트들.size(), 재사용 ? 1u : 5u);
  }
}

TEST(RelayClient, ConcurrentRequestsFromSeveralThreads) {
  시험서버 서버;
  const auto r = 릴레이만들기(서버.origin(), 시험코드);
  std::vector<준비답> 답들;
  // There are 80 answers for 4 threads × 20 calls. The tiers "t0", "t1" and "t2" all have two
  // characters, so a tier read during the run must be a complete value.
  for (int i = 0; i < 80; ++i)
    답들.push_back({200, "", {{"X-Kelvra-Tier", "t" + std::to_string(i % 3)}}});
  서버.답넣기(답들);
  std::atomic<int> 성공 = 0;
  std::vector<std::thread> 실들;
  for (int t = 0; t < 4; ++t) {
    실들.emplace_back([&] {
      for (int i = 0; i < 20; ++i) {
        if (!r->상태().second) ++성공;
        EXPECT_EQ(r->티어().size(), 2u);
      }
    });
  }
  for (auto& 실 : 실들) 실.join();
  // Every call must succeed, so no queued answer is lost or used twice across threads.
  EXPECT_EQ(성공, 80);
}

}  // namespace
}  // namespace kelvra

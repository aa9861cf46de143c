// The relay service over real HTTP(S) on loopback: headers, proof and token
// checks, malformed and oversize requests, bounds, concurrent clients, the
// test fault controls, and the kelvra-relay program itself.
#include "relayd/server.h"

#include <arpa/inet.h>
#include <gtest/gtest.h>
#include <httplib.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <atomic>
#include <nlohmann/json.hpp>
#include <set>
#include <thread>

#include "relay/protocol.h"
#include "relayd/testcert.h"
#include "support/testsupport.h"

namespace kelvra {
namespace {

using json = nlohmann::json;

// One reviewer "rev"/"pw", tier "lab", a 1 MiB body limit (1 << 20 = 1048576) and a queue limit of
// 4, which the blob test reaches on its fifth upload; 고장 turns on the /_test controls.
서버설정 시험설정(bool 고장 = true) {
  서버설정 s;
  s.방.심사자들 = {{"rev", "pw"}};
  s.방.티어 = "lab";
  s.방.본문한도 = 1 << 20;
  s.방.대기한도 = 4;
  s.시험고장 = 고장;
  return s;
}

// A room of one code with the requests a client makes for it.
struct 손님 {
  // The room id and the proof both come from 코드, so two guests with the same code share one room
  // and proof, while another code gives another proof.
  explicit 손님(const std::string& origin, const std::string& 코드 = "ABCDEFGHIJ")
      : 클라(origin), id(방(코드)), 증명값(증명(코드)) {
    클라.set_keep_alive(true);
    클라.set_tcp_nodelay(true);
  }
  httplib::Headers 머리(const std::string& 토큰 = "") const {
    httplib::Headers h{{"X-Kelvra-Proof", 증명값}};
    if (!토큰.empty()) h.emplace("Authorization", "Bearer " + 토큰);
    return h;
  }
  // A missing response becomes -1, so callers can compare with 200 without checking the result
  // first.
  int 열기() {
    const auto r =
        클라.Post("/api/room/open", 머리(),
                  json{{"host", "pc"}, {"proof", 증명값}, {"room", id}}.dump(), "application/json");
    return r ? r->status : -1;
  }
  std::string 로그인() {
    const auto r = 클라.Post("/api/login", R"({"id":"rev","password":"pw"})", "application/json");
    // A missing response or a body without "token" yields an empty token.
    return r ? json::parse(r->body).value("token", "") : "";
  }
  httplib::Result 올리기(const std::string& 통로, const std::string& 본문,
                         const std::string& 토큰 = "") {
    // The path is "/api/room/<id>/<통로>"; a non-empty token adds "Authorization: Bearer <token>"
    // beside the proof header.
    return 클라.Post(("/api/room/" + id + "/" + 통로).c_str(), 머리(토큰), 본문,
                     "application/octet-stream");
  }
  // 뒤 is the last sequence number seen; the answer carries the item's number in X-Kelvra-Seq, or
  // 204 when there is nothing newer.
  httplib::Result 받기(const std::string& 통로, int64_t 뒤) {
    return 클라.Get(("/api/room/" + id + "/" + 통로 + "?after=" + std::to_string(뒤)).c_str(),
                    머리());
  }
  httplib::Client 클라;
  std::string id, 증명값;
};

struct ServerTest : ::testing::Test {
  // Stops the test at once when the relay failed to start, printing why.
  void SetUp() override { ASSERT_TRUE(릴레이.서버()) << 릴레이.시작오류().문(); }
  실행중릴레이 릴레이{시험설정()};
};

TEST_F(ServerTest, TierOnEveryAnswerTrailOnFrameUploads) {
  손님 a(릴레이.origin());
  ASSERT_EQ(a.열기(), 200);
  struct 경우 {
    const char* 이름;
    httplib::Result 결과;
    int 상태;
    bool 자취;
  };
  // All requests run before any check, so the download at index 2 sees the "x" uploaded at index
  // 0.
  std::vector<경우> 경우들;
  경우들.push_back({"frame upload", a.올리기("frame", "x"), 200, true});
  경우들.push_back({"input upload without token", a.올리기("input", "x"), 401, false});
  경우들.push_back({"frame download", a.받기("frame", 0), 200, false});
  // after=1 is already the number of the only frame, so nothing is newer.
  경우들.push_back({"nothing new", a.받기("frame", 1), 204, false});
  경우들.push_back({"unknown path", a.클라.Get("/nowhere"), 404, false});
  // One byte over the 1 << 20 limit gives 413.
  경우들.push_back({"oversize", a.올리기("frame", std::string((1 << 20) + 1, 'x')), 413, false});
  경우들.push_back(
      {"refused login",
       a.클라.Post("/api/login", R"({"id":"rev","password":"no"})", "application/json"), 401,
       false});
  for (const 경우& c : 경우들) {
    ASSERT_TRUE(c.결과) << c.이름;
    EXPECT_EQ(c.결과->status, c.상태) << c.이름;
    EXPECT_EQ(c.결과->get_header_value("X-Kelvra-Tier"), "lab") << c.이름;
    // Every answer, even 404 and 413, carries the tier, but only the accepted frame upload carries
    // X-Kelvra-Trail.
    EXPECT_EQ(c.결과->has_header("X-Kelvra-Trail"), c.자취) << c.이름;
  }
  EXPECT_EQ(경우들[2].결과->get_header_value("X-Kelvra-Seq"), "1");
  EXPECT_EQ(경우들[2].결과->body, "x");
}

TEST_F(ServerTest, ProofAndBearerChecks) {
  손님 a(릴레이.origin()), 남(릴레이.origin(), "ZZZZZZZZZZ");
  ASSERT_EQ(a.열기(), 200);
  // Opening a room that is already open gives 409.
  EXPECT_EQ(a.열기(), 409);
  // 남 keeps the proof of "ZZZZZZZZZZ" but addresses a's room, so each of its requests fails the
  // proof check with 403.
  남.id = a.id;  // the right room with another code's proof

  const std::string 입장몸 = json{{"proof", a.증명값}, {"room", a.id}}.dump();
  auto 입장 = [&](const 손님& 누가, const std::string& 토큰) {
    // The body always names a's room and proof; only the proof header and the token vary between
    // calls.
    return a.클라.Post("/api/room/join", 누가.머리(토큰), 입장몸, "application/json")->status;
  };
  EXPECT_EQ(입장(a, ""), 401);
  // A token that login did not issue is refused like no token at all.
  EXPECT_EQ(입장(a, "0123"), 401);
  const std::string 토큰 = a.로그인();
  ASSERT_EQ(토큰.size(), 64u);
  // A valid token with the wrong proof header gives 403, so the token does not replace the proof.
  EXPECT_EQ(입장(남, 토큰), 403);
  EXPECT_EQ(입장(a, 토큰), 200);

  EXPECT_EQ(남.받기("frame", 0)->status, 403);
  EXPECT_EQ(남.올리기("frame", "x")->status, 403);
  EXPECT_EQ(남.클라.Get(("/api/room/" + a.id + "/status").c_str(), 남.머리())->status, 403);
  // Input uploads need a bearer token; frame uploads do not.
  EXPECT_EQ(a.올리기("input", "x")->status, 401);
  EXPECT_EQ(a.올리기("input", "x", 토큰)->status, 200);

  const auto 상태 = a.클라.Get(("/api/room/" + a.id + "/status").c_str(), a.머리());
  ASSERT_EQ(상태->status, 200);
  EXPECT_EQ(json::parse(상태->body).value("viewer", ""), "rev");
  EXPECT_EQ(남.클라.Post(("/api/room/" + a.id + "/close").c_str(), 남.머리(), "", "")->status, 403);
  EXPECT_EQ(a.클라.Post(("/api/room/" + a.id + "/close").c_str(), a.머리(), "", "")->status, 200);
  // After close the room is gone, so its channels answer 404.
  EXPECT_EQ(a.받기("input", 0)->status, 404);
}

// Sends raw bytes on a fresh connection and returns what came back.
std::string 날것보내기(int 포트, const std::string& 바이트) {
  // Writes the bytes unchanged on a fresh loopback connection, half-closes it and collects the
  // reply until the peer closes, a read fails or 5000 ms pass without data; an empty result means
  // no answer or no connection.
  const int fd = socket(AF_INET, SOCK_STREAM, 0);
  sockaddr_in 주소{};
  주소.sin_family = AF_INET;
  주소.sin_port = htons(static_cast<uint16_t>(포트));
  주소.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  std::string 받음;
  if (connect(fd, reinterpret_cast<sockaddr*>(&주소), sizeof 주소) == 0) {
    (void)!write(fd, 바이트.data(), 바이트.size());
    // Half-closing tells the server no more request bytes will come.
    shutdown(fd, SHUT_WR);
    char 버퍼[4096];
    pollfd p{fd, POLLIN, 0};
    while (poll(&p, 1, 5000) > 0) {
      const ssize_t n = read(fd, 버퍼, sizeof 버퍼);
      if (n <= 0) break;
      받음.append(버퍼, static_cast<size_t>(n));
    }
  }
  close(fd);
  return 받음;
}

TEST_F(ServerTest, MalformedRequestsGet4xxAndTheRelayLivesOn) {
  손님 a(릴레이.origin());
  ASSERT_EQ(a.열기(), 200);
  const std::string 방길 = "/api/room/" + a.id;
  struct 경우 {
    const char* 방법;
    std::string 길;
    std::string 본문;
    int 상태;
  };
  // Every case carries a's valid proof header, so only the listed flaw decides the status: wrong
  // JSON shape, bad hex room or an after too large for int64 give 400, while an empty room
  // segment, an unknown channel, DELETE or a GET on a control path give 404.
  for (const 경우& c : std::vector<경우>{
           {"POST", "/api/login", "not json", 400},
           {"POST", "/api/login", R"(["id","pw"])", 400},
           {"POST", "/api/room/open", R"({"host":"h","proof":"x","room":"y"})", 400},
           {"POST", "/api/room/open", "\xff\xfe", 400},
           {"POST", "/api/room/join", "", 400},
           {"GET", "/api/room/NOTHEX/status", "", 400},
           {"GET", "/api/room//status", "", 404},
           {"GET", 방길 + "/frame?after=abc", "", 400},
           {"GET", 방길 + "/frame?after=99999999999999999999999", "", 400},
           {"GET", 방길 + "/blob/a%2Fb?after=0", "", 404},
           {"GET", 방길 + "/video?after=0", "", 404},
           {"DELETE", 방길, "", 404},
           {"GET", "/_test/reset", "", 404},
           {"POST", "/_test/fault", "{", 400},
           {"POST", "/_test/insert", R"({"byte":300})", 400},
           {"POST", "/_test/fault", R"({"status":"503"})", 400},
           {"POST", "/_test/delete", R"({"room":7})", 400},
           {"POST", "/_test/cut", R"({"at":-1})", 400},
           {"POST", "/_test/cut", R"({"for_ms":"long"})", 400},
           {"POST", "/_test/body", R"({"side":"sideways"})", 400},
           {"POST", "/_test/body", R"({"action":"insert"})", 400},
           {"POST", "/_test/body", R"({"offset":-3})", 400},
           {"POST", "/_test/restart", R"({"down_ms":30001})", 400},
       }) {
    httplib::Request 요청;
    요청.method = c.방법;
    요청.path = c.길;
    요청.headers = a.머리();
    요청.body = c.본문;
    // send() uses 요청.method as given, which is how DELETE and GET on control paths are tried.
    const auto r = a.클라.send(요청);
    ASSERT_TRUE(r) << c.방법 << " " << c.길;
    EXPECT_EQ(r->status, c.상태) << c.방법 << " " << c.길;
  }
  // Raw bytes reach the server without client-side formatting: garbage, a bad percent escape, a
  // negative Content-Length, a 20000-byte path, and binary bytes whose length 8 keeps the embedded
  // NUL.
  for (const std::string& 날것 :
       {std::string("GARBAGE\r\n\r\n"), std::string("GET /api/room/%zz/status HTTP/1.1\r\n\r\n"),
        std::string("POST /api/login HTTP/1.1\r\nContent-Length: -5\r\n\r\n"),
        "GET /" + std::string(20000, 'a') + " HTTP/1.1\r\n\r\n",
        std::string("\x00\x01\x02\xff\r\n\r\n", 8)}) {
    const std::string 답 = 날것보내기(릴레이.서버()->포트(), 날것);
    // The relay either answers 4xx or drops the connection; it never crashes.
    if (!답.empty()) {
      // Compares the first ten bytes "HTTP/1.1 4" of the status line.
      EXPECT_EQ(답.substr(0, 10), "HTTP/1.1 4") << 답.substr(0, 40);
    }
  }
  // A normal upload after all of this shows the relay still serves.
  EXPECT_EQ(a.올리기("frame", "still here")->status, 200);
}

TEST_F(ServerTest, BlobChannelAnswers429WhenFullAndHandsEachBlobOutOnce) {
  손님 a(릴레이.origin());
  ASSERT_EQ(a.열기(), 200);
  auto 블롭올리기 = [&](const std::string& 본문) {
    return a.클라.Post(("/api/room/" + a.id + "/blob/up").c_str(), a.머리(), 본문, "text/plain")
        ->status;
  };
  // Four blobs fill 대기한도 4, so the fifth is refused with 429.
  for (int i = 0; i < 4; ++i) EXPECT_EQ(블롭올리기("b" + std::to_string(i)), 200);
  EXPECT_EQ(블롭올리기("b4"), 429);
  for (int i = 0; i < 4; ++i) {
    // Each download asks after=0 yet gets the next queued blob, numbered 1 to 4, because a blob is
    // removed once handed out; frames instead return the newest frame for after=0.
    const auto r = a.받기("blob/up", 0);
    EXPECT_EQ(r->status, 200);
    EXPECT_EQ(r->body, "b" + std::to_string(i));
    EXPECT_EQ(r->get_header_value("X-Kelvra-Seq"), std::to_string(i + 1));
  }
  EXPECT_EQ(a.받기("blob/up", 0)->status, 204);
  // Once drained, the queue accepts again.
  EXPECT_EQ(블롭올리기("b4"), 200);
}

TEST_F(ServerTest, ConcurrentClientsKeepTheirOwnRoomsAndNumbers) {
  // Six rooms coded "AAAAAAAAAA" to "FFFFFFFFFF" each get 25 frames whose bodies grow by 97 bytes
  // a step, so a frame from another room or another step can never match.
  constexpr int 방수 = 6, 횟수 = 25;
  std::vector<std::thread> 실들;
  std::atomic<int> 실패{0};
  for (int k = 0; k < 방수; ++k) {
    실들.emplace_back([&, k] {
      손님 c(릴레이.origin(), std::string(10, static_cast<char>('A' + k)));
      // Counts the failure and ends this thread.
      if (c.열기() != 200) return void(++실패);
      int64_t 마지막 = 0;
      for (int i = 1; i <= 횟수; ++i) {
        const std::string 본문 =
            std::to_string(k) + ":" + std::string(static_cast<size_t>(i) * 97, 'z');
        const auto 올림 = c.올리기("frame", 본문);
        // Each room expects its own frame back numbered exactly one above the last it saw, so
        // rooms keep separate numbering.
        const auto 받음 = c.받기("frame", 마지막);
        if (!올림 || 올림->status != 200 || !받음 || 받음->status != 200 || 받음->body != 본문) {
          ++실패;
          continue;
        }
        const int64_t 순번 = std::stoll(받음->get_header_value("X-Kelvra-Seq"));
        if (순번 != 마지막 + 1) ++실패;
        마지막 = 순번;
      }
    });
  }
  // Meanwhile several viewers feed one host's input channel.
  손님 호스트(릴레이.origin(), "HHHHHHHHHH");
  ASSERT_EQ(호스트.열기(), 200);
  const std::string 토큰 = 호스트.로그인();
  std::vector<std::thread> 뷰어들;
  std::atomic<int> 받아들임{0};
  for (int v = 0; v < 3; ++v) {
    뷰어들.emplace_back([&, v] {
      // Viewers use the host's code, so they share its room and proof, and all use the token from
      // the host's login.
      손님 c(릴레이.origin(), "HHHHHHHHHH");
      for (int i = 0; i < 10; ++i) {
        const std::string 본문 = std::to_string(v) + "-" + std::to_string(i);
        // Up to 200 tries 5 ms apart per input, since the queue of 4 answers 429 until the host
        // reads.
        for (int 시도 = 0; 시도 < 200; ++시도) {
          const auto r = c.올리기("input", 본문, 토큰);
          if (r && r->status == 200) {
            ++받아들임;
            break;
          }
          std::this_thread::sleep_for(std::chrono::milliseconds(5));  // 429: queue full
        }
      }
    });
  }
  std::set<std::string> 읽음;
  int64_t 커서 = 0;
  // Reads until all 30 distinct inputs (3 viewers × 10) arrive, sleeping briefly on 204.
  for (int 시도 = 0; 시도 < 2000 && 읽음.size() < 30; ++시도) {
    const auto r = 호스트.받기("input", 커서);
    ASSERT_TRUE(r);
    if (r->status == 204) {
      std::this_thread::sleep_for(std::chrono::milliseconds(2));
      continue;
    }
    ASSERT_EQ(r->status, 200);
    const int64_t 순번 = std::stoll(r->get_header_value("X-Kelvra-Seq"));
    // Numbers must rise by exactly one, so no accepted input is lost between viewers.
    EXPECT_EQ(순번, 커서 + 1) << "no input is skipped";
    커서 = 순번;
    읽음.insert(r->body);
  }
  for (auto& t : 실들) t.join();
  for (auto& t : 뷰어들) t.join();
  EXPECT_EQ(실패, 0);
  EXPECT_EQ(받아들임, 30);
  EXPECT_EQ(읽음.size(), 30u);
}

TEST_F(ServerTest, FaultControls) {
  손님 a(릴레이.origin()), 제어(릴레이.origin());
  ASSERT_EQ(a.열기(), 200);
  auto 걸기 = [&](const char* 길, const json& 몸) {
    return 제어.클라.Post(길, 몸.dump(), "application/json")->status;
  };
  // Arms 503 for the next two requests that are GETs with "/frame" in their path.
  ASSERT_EQ(
      걸기("/_test/fault", {{"method", "GET"}, {"path", "/frame"}, {"status", 503}, {"count", 2}}),
      200);
  // The upload is a POST, so it does not use up the GET fault.
  a.올리기("frame", "body");
  EXPECT_EQ(a.받기("frame", 0)->status, 503);
  EXPECT_EQ(a.받기("frame", 0)->get_header_value("X-Kelvra-Tier"), "lab");
  // The third download passes because the count of 2 is spent.
  EXPECT_EQ(a.받기("frame", 0)->status, 200) << "two requests only";

  // No method is given, so the delay applies to the status GET, which still answers 200 after at
  // least 150 ms.
  ASSERT_EQ(걸기("/_test/fault", {{"path", "/status"}, {"delay_ms", 150}}), 200);
  const auto 앞 = std::chrono::steady_clock::now();
  EXPECT_EQ(a.클라.Get(("/api/room/" + a.id + "/status").c_str(), a.머리())->status, 200);
  EXPECT_GE(std::chrono::steady_clock::now() - 앞, std::chrono::milliseconds(150));

  // Byte 0x41 is inserted at offset 2 of the next frame, turning "xyz" into "xyAz".
  ASSERT_EQ(걸기("/_test/insert", {{"offset", 2}, {"byte", 0x41}}), 200);
  a.올리기("frame", "xyz");
  EXPECT_EQ(a.받기("frame", 0)->body, "xyAz");

  ASSERT_EQ(걸기("/_test/fault", {{"status", 500}, {"count", 5}}), 200);
  ASSERT_EQ(걸기("/_test/insert", {{"offset", 0}, {"byte", 1}}), 200);
  // Reset clears both armed faults, and the pending 500 fault does not hit the reset request
  // itself.
  ASSERT_EQ(걸기("/_test/reset", json::object()), 200) << "controls are never faulted";
  a.올리기("frame", "clean");
  EXPECT_EQ(a.받기("frame", 0)->body, "clean");

  EXPECT_EQ(걸기("/_test/delete", {{"room", a.id}}), 200);
  // The second delete finds no room and gives 404.
  EXPECT_EQ(걸기("/_test/delete", {{"room", a.id}}), 404);
  EXPECT_EQ(a.받기("frame", 0)->status, 404);
}

TEST(ServerPlain, NoFaultControlsWithoutTheSwitch) {
  // Without 시험고장 every control path answers 404 whatever the body, while normal routes still work.
  실행중릴레이 릴레이(시험설정(false));
  ASSERT_TRUE(릴레이.서버());
  httplib::Client c(릴레이.origin());
  for (const char* 길 : {"/_test/fault", "/_test/insert", "/_test/delete", "/_test/reset",
                         "/_test/cut", "/_test/body", "/_test/restart"}) {
    EXPECT_EQ(c.Post(길, R"({"status":500,"count":9})", "application/json")->status, 404) << 길;
  }
  EXPECT_EQ(c.Post("/api/login", R"({"id":"rev","password":"pw"})", "application/json")->status,
            200);
}

TEST(ServerHttps, ServesWithTheGivenCertificate) {
  시험::임시폴더 폴더;
  const 자체서명 인증 = 자체서명만들기(폴더.경로());
  ASSERT_FALSE(인증.오) << 인증.오.문();
  서버설정 s = 시험설정(false);
  s.인증서 = 인증.인증서;
  s.개인키 = 인증.개인키;
  실행중릴레이 릴레이(s);
  ASSERT_TRUE(릴레이.서버()) << 릴레이.시작오류().문();
  EXPECT_EQ(릴레이.origin().substr(0, 8), "https://");

  httplib::SSLClient 믿는(릴레이.origin().substr(8, 9), 릴레이.서버()->포트());
  믿는.set_ca_cert_path(인증.인증서.c_str());
  믿는.enable_server_certificate_verification(true);
  const auto r = 믿는.Post("/api/login", R"({"id":"rev","password":"pw"})", "application/json");
  ASSERT_TRUE(r) << httplib::to_string(r.error());
  EXPECT_EQ(r->status, 200);

  // Without that CA, verification of the self-signed certificate fails and no response comes back.
  httplib::SSLClient 모르는("127.0.0.1", 릴레이.서버()->포트());
  모르는.enable_server_certificate_verification(true);
  EXPECT_FALSE(모르는.Get("/api/login")) << "an unknown self-signed certificate is refused";

  서버설정 틀림 = 시험설정(false);
  틀림.인증서 = (폴더.경로() / "missing.pem").string();
  틀림.개인키 = 인증.개인키;
  // 만들기 reports start-up errors in .second: a missing certificate file, then a key with no
  // certificate at all.
  EXPECT_TRUE(릴레이서버::만들기(틀림).second);
  틀림.인증서.clear();
  EXPECT_TRUE(릴레이서버::만들기(틀림).second) << "a key without a certificate";
}

TEST(RelayProgram, PrintsItsOriginFirstAndStopsOnSigterm) {
  const std::string 프로그램 = 시험::빌드경로("relayd/kelvra-relay").string();
  // Port 0 lets the system pick a free port, which is why the origin is read from the program's
  // output.
  시험::배경프로세스 relay({프로그램, "-listen", "127.0.0.1:0", "-tier", "demo"});
  const std::string origin = relay.줄기다리기("");
  ASSERT_EQ(origin.substr(0, 17), "http://127.0.0.1:") << origin;
  httplib::Client c(origin);
  const auto r = c.Post("/api/login", R"({"id":"","password":""})", "application/json");
  ASSERT_TRUE(r);
  EXPECT_EQ(r->status, 401) << "no reviewer configured: no login";
  EXPECT_EQ(r->get_header_value("X-Kelvra-Tier"), "demo");
  // SIGTERM must end the program with status 0, and the origin must have been its only output
  // line.
  relay.신호보내기(SIGTERM);
  EXPECT_EQ(relay.끝기다리기(), 0);
  EXPECT_EQ(relay.표준출력(), origin + "\n") << "the origin line comes first";

  // Port 99999 is out of range, giving exit status 2 and the usage text on standard error.
  const auto 나쁨 = 시험::실행하기({프로그램, "-listen", "127.0.0.1:99999"});
  EXPECT_EQ(나쁨.상태, 2);
  EXPECT_NE(나쁨.표준오류.find("사용법"), std::string::npos);
}

}  // namespace
}  // namespace kelvra

// Whole viewer runs against our relay service on loopback, with a small
// scripted host in the test: over the relay, over a direct connection that
// the host dials back (reverse), and the fall-back to the legacy viewer.
#include <gtest/gtest.h>

#include <atomic>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <thread>

#include "console/console.h"
#include "lan/endpoints.h"
#include "lan/listener.h"
#include "relay/base64.h"
#include "relayd/server.h"
#include "support/testsupport.h"
#include "testtools/v3view.h"
#include "v3/screen_codec.h"
#include "v3/screen_tiles.h"

namespace kelvra {
namespace {

namespace fs = std::filesystem;
using namespace std::chrono_literals;

// Host and viewer join the same room through this code.
constexpr char 코드[] = "KLMNO-PQRST";

// A host that speaks just enough v3 for a viewer run: answers hellos, sends
// a v1 frame first (as a real host does until a v3 viewer is active), then a
// key frame of one colour every 100 ms carrying the applied command number,
// applies commands that extend its chain and sends one fingerprint. On the
// path "direct" it advertises a LAN listener on loopback for the viewer to
// dial; on "reverse" it dials the viewer's listener (loopback endpoints only).
class 대본호스트 {
 public:
  // Its sender uses the host direction and its receiver the viewer direction, the reverse of the
  // viewer. The chain starts as the viewer's does. A v1 frame is uploaded before the thread
  // starts.
  대본호스트(std::shared_ptr<릴레이> 릴, std::string_view 길)
      : 릴_(std::move(릴)),
        되걸기_(길 == "reverse"),
        송신_(릴_->암호키(), 호스트방향),
        수신_(릴_->암호키(), 뷰어방향),
        사슬_(사슬기점(릴_->암호키(), 릴_->방id())) {
    챌린지_.fill(0x3c);
    토큰_.fill(0x77);
    if (길 == "direct") {
      lan_ = LAN열기(릴_->암호키(), 릴_->방id(), true).first;
      lan_->토큰등록(십육진(토큰_));
    }
    릴_->프레임올리기(바이트로("jpeg"));
    실_ = std::thread([this] { 돌리기(); });
  }
  // The direct connection is closed after the loop thread is joined. Closing it makes the reader's
  // 읽기 fail, which lets that thread be joined.
  ~대본호스트() {
    맥_.취소();
    실_.join();
    if (직결_) 직결_->닫기();
    if (읽기실_.joinable()) 읽기실_.join();
  }

  // Atomic because the test thread reads the count while the host thread raises it.
  std::atomic<int64_t> 적용n{0};

 private:
  // Every 20 ms the host answers a hello and accepts one incoming connection if it has none. It
  // then drains all input and sends a screen once 100 ms have passed while active.
  void 돌리기() {
    while (맥_.기다리기(20ms)) {
      안녕받기();
      if (auto 들어옴 = lan_ ? lan_->수락().바로꺼내기() : std::nullopt; 들어옴 && !직결_) {
        직결열기(들어옴->연결);
      }
      for (바이트열 봉투; 다음입력(봉투);) 입력처리(봉투);
      if (활성_ && std::chrono::steady_clock::now() - 마지막화면_ >= 100ms) 화면보내기();
    }
  }

  void 보내기(uint8_t 종류, const 바이트열& 평문) {
    const auto 봉인됨 = 송신_.봉인(종류, 평문);
    // A successful direct write ends the send. A failed one, or having no connection, falls
    // through to the relay: screens go to the frame channel and everything else to the "down"
    // blob.
    if (직결_ && !직결_->쓰기(종류, 봉인됨.봉투)) return;
    if (종류 == 7) {
      릴_->프레임올리기v3(봉인됨.봉투);
    } else {
      릴_->블롭올리기("down", 봉인됨.봉투);
    }
  }

  // Reads the latest "up" blob, which must open as kind 9. It answers with an advertisement that
  // echoes the viewer's challenge and carries the host's own challenge and token, plus the
  // loopback endpoint when listening.
  void 안녕받기() {
    const 받은몸 받음 = 릴_->블롭받기("up", 0);
    if (받음.몸.empty()) return;
    열린봉투 열림;
    if (수신_.열기(b64풀기(받음.몸).first, 9, 열림).판정 != 판정티) return;
    수신_.수락(열림);
    const 동기 안녕 = 동기해석(열림.평문).first;
    광고 답;
    답.호스트판 = 210;
    답.신원.이름 = "scripted";
    답.메아리 = 안녕.챌린지;
    답.호스트챌린지 = 챌린지_;
    답.토큰 = 토큰_;
    if (lan_) 답.끝점 = {{{127, 0, 0, 1}, lan_->포트()}};
    보내기(10, 광고인코드(답));
    // A reverse dial happens at most until one connection stands.
    if (!되걸기_ || 직결_) return;
    for (const 끝점& e : 안녕.끝점) {
      if (e.IP[0] != 127) continue;  // the test dials loopback only
      auto [연결, 오] =
          직결다이얼(끝점문자열(e), 릴_->암호키(), 릴_->방id(), 십육진(안녕.역방향토큰), 1500ms);
      if (!오 && 직결열기(연결)) return;
    }
  }

  // The viewer's opening acknowledgement, then the chain position.
  bool 직결열기(const 직결포인터& 연결) {
    // Allows 3 s for the viewer's opening acknowledgement, then lifts the deadline so the reader
    // thread can block.
    연결->읽기기한(소켓시계::now() + 3s);
    auto [종류, 내용, 오] = 연결->읽기();
    연결->읽기기한(기한없음);
    열린봉투 열림;
    if (오 || 수신_.열기(내용, 종류, 열림).판정 != 판정티) return false;
    수신_.수락(열림);
    // The first sealed message must be a chain position, which the viewer's first-frame check
    // demands.
    활성_ = true;
    동기 위치;
    위치.형 = 동기사슬위치;
    위치.반영Δ = 적용n;
    위치.머리 = 머리(사슬_);
    // A nonzero write result means failure.
    if (연결->쓰기(9, 송신_.봉인(9, 동기인코드(위치)).봉투)) return false;
    직결_ = 연결;
    // The reader queues bodies under mu_, drops heartbeats and ends at the first read error.
    읽기실_ = std::thread([this, 연결] {
      for (;;) {
        auto [k, 몸, 읽기오] = 연결->읽기();
        if (읽기오) return;
        if (k == 하트비트종류) continue;
        std::lock_guard 잠금(mu_);
        직결받음_.push_back(std::move(몸));
      }
    });
    return true;
  }

  // Direct messages are taken first, then the relay input channel from 입력커서_.
  bool 다음입력(바이트열& 봉투) {
    {
      std::lock_guard 잠금(mu_);
      if (!직결받음_.empty()) {
        봉투 = std::move(직결받음_.front());
        직결받음_.erase(직결받음_.begin());
        return true;
      }
    }
    const 받은몸 받음 = 릴_->입력원본받기(입력커서_);
    if (받음.몸.empty()) return false;
    입력커서_ = 받음.순번;
    봉투 = b64풀기(받음.몸).first;
    return true;
  }

  void 입력처리(const 바이트열& 봉투) {
    열린봉투 열림;
    // Kind -1 accepts any kind.
    if (수신_.열기(봉투, -1, 열림).판정 != 판정티) return;
    수신_.수락(열림);
    if (열림.종류 == 8) {
      const 명령해석결과 명령 = 명령해석(열림.평문);
      // Command numbers are kept as deltas. With 2 applied and a running 스트림n_ of 2, a command
      // with nΔ 1 gives n 3. It applies only if its chain head matches 사슬다음.
      const int64_t n = 스트림n_ + 명령.nΔ;
      스트림n_ = n;
      const 사슬값 다음 = 사슬다음(사슬_, 명령.본체);
      if (명령.오 || n != 적용n + 1 || 머리(다음) != 명령.머리) return;
      사슬_ = 다음;
      ++적용n;
      return;
    }
    const 동기 메시지 = 동기해석(열림.평문).first;
    if (메시지.형 != 동기확인) return;
    // An echo of the host's challenge activates screen sending on the relay path.
    if (메시지.메아리있음 && 메시지.메아리 == 챌린지_) 활성_ = true;
    // Sends one fingerprint, of the same 256 pixels of index 42 that 화면보내기 encodes, after the
    // first acknowledgement that names a screen.
    if (메시지.화면순번Δ > 0 && !지문보냄_) {
      동기 지문;
      지문.형 = 동기지문;
      화면상태 상태{0, 16, 16, 8, 64, 바이트열(256, 42)};
      지문.지문 = 화면지문(상태);
      보내기(9, 동기인코드(지문));
      지문보냄_ = true;
    }
  }

  // Each key frame carries the applied count and chain head, so the viewer can check commands
  // against it.
  void 화면보내기() {
    화면머리 머리값;
    머리값.타일크기 = 8;
    머리값.반영Δ = 적용n;
    머리값.반영머리 = 머리(사슬_);
    보내기(7, 키프레임인코드(바이트열(256, 42), 16, 16, false, 머리값).메시지);
    마지막화면_ = std::chrono::steady_clock::now();
  }

  const std::shared_ptr<릴레이> 릴_;
  const bool 되걸기_;
  송신기 송신_;
  수신기 수신_;
  사슬값 사슬_;
  바이트16 챌린지_{}, 토큰_{};
  std::unique_ptr<LAN서버> lan_;
  int64_t 입력커서_ = 0, 스트림n_ = 0;
  bool 활성_ = false, 지문보냄_ = false;
  std::chrono::steady_clock::time_point 마지막화면_{};
  직결포인터 직결_;
  std::mutex mu_;
  std::vector<바이트열> 직결받음_;  // guarded by mu_
  문맥 맥_ = 문맥::새문맥();
  std::thread 실_, 읽기실_;
};

// Starts a relay with reviewer rev/pw and sets the environment the viewer logs in with. The host
// opens the room, the outputs go to temporary folders and the console is redirected to a temporary
// file.
class ViewerRun : public ::testing::Test {
 protected:
  void SetUp() override {
    서버설정 s;
    s.방.심사자들 = {{"rev", "pw"}};
    relay = std::make_unique<실행중릴레이>(s);
    ASSERT_NE(relay->서버(), nullptr) << relay->시작오류().문();
    setenv("KELVRA_REVIEW_ID", "rev", 1);
    setenv("KELVRA_REVIEW_PW", "pw", 1);
    호스트 = 릴레이만들기(relay->origin(), 코드);
    ASSERT_EQ(호스트->방열기("pc").first.상태, 200);
    cfg.코드 = 코드;
    cfg.Origin = relay->origin();
    cfg.Out = (폴더.경로() / "out").string();
    cfg.LedgerDir = (폴더.경로() / "ledger").string();
    cfg.Report = (폴더.경로() / "report" / "보고.psv").string();
    cfg.Hold = 60;
    cfg.Frames = 3;
    cfg.KeyReq = 2;
    cfg.LanLoopback = true;
    콘솔파일 = std::tmpfile();
    이전콘솔 = 콘솔출력바꾸기(콘솔파일);
  }
  void TearDown() override {
    콘솔출력바꾸기(이전콘솔);
    std::fclose(콘솔파일);
  }
  // Returns everything written to the console so far.
  std::string 콘솔() {
    std::fflush(콘솔파일);
    std::rewind(콘솔파일);
    std::string 글;
    char 조각[4096];
    for (size_t n; (n = std::fread(조각, 1, sizeof 조각, 콘솔파일)) > 0;) 글.append(조각, n);
    return 글;
  }

  시험::임시폴더 폴더;
  std::unique_ptr<실행중릴레이> relay;
  std::shared_ptr<릴레이> 호스트;
  설정 cfg;
  std::FILE* 콘솔파일 = nullptr;
  std::FILE* 이전콘솔 = nullptr;
};

// The script must apply six commands and the viewer must confirm six. Both key requests must be
// answered, and only direct paths count one 9/4 opener.
TEST_F(ViewerRun, PathsEndInSuccessWithTheirReportRow) {
  struct 경우 {
    const char* 길;
    const char* 경로;
    bool 직결;
  };
  int 회차 = 0;
  for (const 경우& c : std::vector<경우>{
           {"relay", "릴레이", false}, {"direct", "직결", true}, {"reverse", "역방향", true}}) {
    // Later cases start again on a new relay and console file.
    if (회차++ > 0) {
      TearDown();
      SetUp();
    }
    cfg.Path = c.길;
    auto 대본 = std::make_unique<대본호스트>(호스트, c.길);
    auto [뷰, 오] = v3뷰어실행(cfg);
    const std::string 출력 = 콘솔();
    EXPECT_FALSE(오) << c.길 << ": " << 오.문() << "\n" << 출력;
    ASSERT_TRUE(뷰) << c.길;
    EXPECT_EQ(대본->적용n, 6) << c.길;
    EXPECT_EQ(뷰->개봉실패, 0) << c.길;
    EXPECT_EQ(뷰->키요청수, 2) << c.길;
    EXPECT_EQ(뷰->키응답수, 2) << c.길;
    EXPECT_EQ(뷰->직결첫9_4, c.직결 ? 1 : 0) << c.길;
    {
      std::lock_guard 잠금(뷰->mu);
      EXPECT_EQ(뷰->확인n, 6) << c.길;
      EXPECT_FALSE(뷰->지연ms.empty()) << c.길;
    }
    EXPECT_NE(출력.find(std::string("v3 결과 · 경로 ") + c.경로 + " · "), std::string::npos)
        << 출력;
    EXPECT_NE(출력.find("합성 PNG 저장: v3-최종.png 16x16"), std::string::npos) << 출력;
    EXPECT_TRUE(fs::exists(fs::path(cfg.Out) / "v3-최종.png")) << c.길;
    const std::string 보고 = 시험::파일내용(cfg.Report);
    EXPECT_TRUE(보고.starts_with(보고머리줄)) << 보고;
    EXPECT_NE(보고.find(std::string("|") + c.경로 + "|qa-view-" + c.길 + "|"), std::string::npos)
        << 보고;
    EXPECT_TRUE(보고.ends_with("|0|0|0|옴\n")) << 보고;
    // The script goes before the host's relay client it shares.
    대본.reset();
    호스트.reset();
  }
}

// No script runs, so no advertisement arrives. The run must switch to legacy, save the one v1
// frame as frame-1.jpg and write no report row.
TEST_F(ViewerRun, HostWithoutV3FallsBackToTheLegacyViewer) {
  cfg.Frames = 1;
  ASSERT_EQ(호스트->프레임올리기(바이트로("jpeg")).first.상태, 200);
  auto [뷰, 오] = v3뷰어실행(cfg);
  const std::string 출력 = 콘솔();
  EXPECT_FALSE(오) << 오.문() << "\n" << 출력;
  ASSERT_TRUE(뷰);
  EXPECT_NE(
      출력.find("[v3] 연결 음 → 레거시 (3초무광고)\n"
                "[v3] 3초 안에 광고 없음 — v1 레거시로 전환 (호스트를 1.1 로 올리면 빨라집니다)\n"
                "v3 결과 · 경로 레거시 · 프레임 0(키 0) · "),
      std::string::npos)
      << 출력;
  EXPECT_NE(출력.find("프레임 수신 1 · 손상 0"), std::string::npos) << 출력;
  EXPECT_EQ(시험::파일내용(fs::path(cfg.Out) / "frame-1.jpg"), "jpeg");
  EXPECT_FALSE(fs::exists(cfg.Report)) << "no report row for the legacy fall-back";
}

// Commands and key requests are off, and Hold 5 bounds the run. Every altered screen must fail to
// open, so no frame is counted.
TEST_F(ViewerRun, AlteredFrameBodiesFailTheRunAsDamage) {
  cfg.Path = "relay";
  cfg.Hold = 5;
  cfg.Cmds = 0;
  cfg.KeyReq = 0;
  대본호스트 대본(호스트, "relay");
  // Every v3 screen from now on is stored with one byte more.
  relay->서버()->방들().삽입걸기({호스트->방id(), 10, std::nullopt, 100000});
  auto [뷰, 오] = v3뷰어실행(cfg);
  ASSERT_TRUE(오) << 콘솔();
  EXPECT_TRUE(오.문().starts_with("손상 감지: 개봉실패 ")) << 오.문();
  EXPECT_TRUE(오.문().ends_with(" 지문불일치 0 사슬불일치 0")) << 오.문();
  ASSERT_TRUE(뷰);
  EXPECT_GE(뷰->개봉실패, 1);
  EXPECT_EQ(뷰->프레임수, 0);
}

}  // namespace
}  // namespace kelvra

// The listener and the interface list against real private addresses: two
// network namespaces of the test's own, joined by a veth pair (10.77.0.1 and
// 10.77.0.2). No traffic leaves them.
#include <fcntl.h>
#include <sched.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <functional>
#include <future>
#include <thread>

#include "lan/endpoints.h"
#include "lan/listener.h"
#include "support/testsupport.h"
#include "v3/v3chain.h"

namespace kelvra {
namespace {

using namespace std::chrono_literals;

class 이름공간쌍 {
 public:
  이름공간쌍() {
    const std::string 끝 = std::to_string(getpid());
    가_ = "kelvra-a" + 끝;
    나_ = "kelvra-b" + 끝;
    const std::vector<std::vector<std::string>> 명령들 = {
        {"netns", "add", 가_},
        {"netns", "add", 나_},
        {"-n", 가_, "link", "add", "va", "type", "veth", "peer", "name", "vb", "netns", 나_},
        {"-n", 가_, "addr", "add", "10.77.0.1/24", "dev", "va"},
        {"-n", 나_, "addr", "add", "10.77.0.2/24", "dev", "vb"},
        {"-n", 가_, "link", "set", "va", "up"},
        {"-n", 나_, "link", "set", "vb", "up"},
    };
    for (auto 명령 : 명령들) {
      명령.insert(명령.begin(), "/bin/ip");
      auto r = 시험::실행하기(명령);
      if (r.상태 != 0) {
        이유_ = "cannot make network namespaces (" + r.표준오류 + ")";
        return;
      }
    }
  }
  ~이름공간쌍() {
    시험::실행하기({"/bin/ip", "netns", "del", 가_});
    시험::실행하기({"/bin/ip", "netns", "del", 나_});
  }
  const std::string& 못만든이유() const { return 이유_; }

  // Runs 일 on a thread of its own inside namespace A (가) or B (나).
  template <typename F>
  auto 안에서(bool 가쪽, F 일) {
    const std::string 경로 = "/var/run/netns/" + (가쪽 ? 가_ : 나_);
    return std::async(std::launch::async, [경로, 일 = std::move(일)]() mutable {
      const int fd = open(경로.c_str(), O_RDONLY | O_CLOEXEC);
      const bool 들어감 = fd >= 0 && setns(fd, CLONE_NEWNET) == 0;
      if (fd >= 0) close(fd);
      EXPECT_TRUE(들어감) << 경로;
      return 일();
    });
  }

 private:
  std::string 가_, 나_, 이유_;
};

TEST(LanNamespace, PrivateSourceOverVeth) {
  if (geteuid() != 0 || access("/bin/ip", X_OK) != 0) GTEST_SKIP() << "needs root and /bin/ip";
  이름공간쌍 ns;
  if (!ns.못만든이유().empty()) GTEST_SKIP() << ns.못만든이유();

  // The interface list inside A: its private address, with a hardware address.
  const auto [A주소, A목록] =
      ns.안에서(true, [] {
          return std::make_pair(사설IPv4목록(자기주소최대, false), 네트워크인터페이스목록().first);
        }).get();
  EXPECT_EQ(A주소, (std::vector<IPv4주소>{{10, 77, 0, 1}}));
  bool va있음 = false;
  for (const auto& i : A목록) {
    if (i.이름 != "va") continue;
    va있음 = true;
    EXPECT_EQ(i.하드웨어주소.size(), 6u);
    EXPECT_TRUE(i.켜짐);
  }
  EXPECT_TRUE(va있음);

  const 방키 키 = kelvra::키("VWXYZ23456");
  const std::string 방 = kelvra::방("VWXYZ23456");
  const std::string 토큰(32, 'c');
  std::mutex mu;
  std::vector<std::string> 로그;
  // Loopback is not allowed: only the private source may pass.
  auto [서버, 오] = ns.안에서(true, [&] {
                        return LAN열기(키, 방, false, [&](const std::string& 줄) {
                          std::lock_guard 잠금(mu);
                          로그.push_back(줄);
                        });
                      }).get();
  ASSERT_FALSE(오) << 오.문();
  서버->토큰등록(토큰);
  const std::string 주소 = "10.77.0.1:" + std::to_string(서버->포트());

  auto [연결, 다이얼오] =
      ns.안에서(false, [&] { return 직결다이얼(주소, 키, 방, 토큰, 2s); }).get();
  ASSERT_FALSE(다이얼오) << 다이얼오.문();
  auto 받음 = 서버->수락().꺼내기(문맥::새문맥().시간제한자식(5s));
  ASSERT_TRUE(받음);
  EXPECT_EQ(받음->원격.rfind("10.77.0.2:", 0), 0u) << 받음->원격;

  // A reused token from the same source is refused with its real address.
  auto [둘째, 둘째오] = ns.안에서(false, [&] { return 직결다이얼(주소, 키, 방, 토큰, 2s); }).get();
  EXPECT_TRUE(둘째오);
  서버.reset();
  std::lock_guard 잠금(mu);
  EXPECT_EQ(로그, (std::vector<std::string>{"악수 실패 1/3 ip=10.77.0.2 이유=토큰 재사용"}));
}

}  // namespace
}  // namespace kelvra

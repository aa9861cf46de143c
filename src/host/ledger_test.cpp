#include "host/ledger.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <fstream>
#include <sstream>
#include <thread>

#include "support/testsupport.h"

namespace kelvra {
namespace {

namespace fs = std::filesystem;

std::string 파일내용(const fs::path& p) {
  std::ifstream f(p, std::ios::binary);
  std::stringstream s;
  s << f.rdbuf();
  return s.str();
}

std::vector<std::string> 나누기(const std::string& 문, char 구분) {
  std::vector<std::string> 조각들;
  std::string 조각;
  std::istringstream s(문);
  while (std::getline(s, 조각, 구분)) 조각들.push_back(조각);
  if (!문.empty() && 문.back() == 구분) 조각들.emplace_back();
  return 조각들;
}

TEST(ConnectionLog, RowAlwaysHasFourteenFields) {
  기록행 행;
  행.사건 = "입장";
  행.경로 = "릴레이";
  행.방id = "0123456789abcdef0123";
  행.정보 = {"PC|1", "linux/amd64", "eth0=10.0.0.2/00:11:22:aa:bb:cc"};
  행.상대 = "Kim|Lee\n";
  행.끝점 = "";
  행.프레임 = 7;
  행.오류수 = 2;
  행.비고 = "a|b\r";
  const std::string 줄 = 접속기록행(행, std::chrono::system_clock::now());
  const auto 칸 = 나누기(줄, '|');
  ASSERT_EQ(칸.size(), 14u) << 줄;
  EXPECT_EQ(칸[1], "입장");
  EXPECT_EQ(칸[2], "1.1.1");
  EXPECT_EQ(칸[3], "릴레이");
  EXPECT_EQ(칸[4], "0123456789ab");
  EXPECT_EQ(칸[5], "PC/1");
  EXPECT_EQ(칸[8], "Kim/Lee ");
  EXPECT_EQ(칸[10], "7");
  EXPECT_EQ(칸[11], "0");
  EXPECT_EQ(칸[12], "2");
  EXPECT_EQ(칸[13], "a/b ");
  EXPECT_EQ(방앞12("abc"), "abc");
}

TEST(ConnectionLog, HeaderOnceForMissingOrEmptyFile) {
  시험::임시폴더 폴더;
  const fs::path 경로 = 폴더.경로() / "a" / "b" / "log.psv";
  ASSERT_FALSE(기록덧쓰기(경로.string(), "첫째"));
  ASSERT_FALSE(기록덧쓰기(경로.string(), "둘째"));
  const std::string 머리 = std::string(접속기록머리줄) + "\n";
  EXPECT_EQ(파일내용(경로), 머리 + "첫째\n둘째\n");

  std::ofstream(경로, std::ios::trunc).close();  // emptied: header again
  ASSERT_FALSE(기록덧쓰기(경로.string(), "셋째"));
  EXPECT_EQ(파일내용(경로), 머리 + "셋째\n");

  fs::remove(경로);  // deleted between rows: recreated with its header
  ASSERT_FALSE(기록덧쓰기(경로.string(), "넷째"));
  EXPECT_EQ(파일내용(경로), 머리 + "넷째\n");
}

TEST(ConnectionLog, ConcurrentFirstRowsWriteOneHeader) {
  시험::임시폴더 폴더;
  const std::string 경로 = (폴더.경로() / "log.psv").string();
  std::vector<std::thread> 작업들;
  for (int t = 0; t < 8; ++t) {
    작업들.emplace_back([&, t] {
      for (int i = 0; i < 20; ++i) 기록덧쓰기(경로, "행" + std::to_string(t));
    });
  }
  for (auto& x : 작업들) x.join();
  std::string 내용 = 파일내용(경로);
  ASSERT_EQ(내용.back(), '\n');
  내용.pop_back();
  const auto 줄들 = 나누기(내용, '\n');
  ASSERT_EQ(줄들.size(), 1u + 8 * 20);
  EXPECT_EQ(줄들[0], 접속기록머리줄);
  for (size_t i = 1; i < 줄들.size(); ++i) EXPECT_NE(줄들[i], 접속기록머리줄);
}

TEST(ConnectionLog, WriteErrorIsReported) {
  시험::임시폴더 폴더;
  const fs::path 막힘 = 폴더.경로() / "file";
  std::ofstream(막힘).put('x');
  EXPECT_TRUE(기록덧쓰기((막힘 / "log.psv").string(), "행"));
}

TEST(ConnectionLog, DefaultPathUnderLocalAppData) {
  const char* 이전 = std::getenv("LOCALAPPDATA");
  const std::string 보관 = 이전 ? 이전 : "";
  시험::환경바꾸기("LOCALAPPDATA", "/tmp/u/AppData/Local");
  const std::string 구분(1, static_cast<char>(std::filesystem::path::preferred_separator));
  EXPECT_EQ(접속기록경로(""),
            "/tmp/u/AppData/Local" + 구분 + "켈브라원격지원" + 구분 + "접속기록.psv");
  EXPECT_EQ(접속기록경로("x/y.psv"), "x/y.psv");
  if (이전) {
    시험::환경바꾸기("LOCALAPPDATA", 보관.c_str());
  } else {
    시험::환경지우기("LOCALAPPDATA");
  }
}

네트워크인터페이스 인터(std::string 이름, std::vector<바이트열> 주소들, bool 켜짐 = true,
                        bool 루프백 = false, 바이트열 hw = {0, 0x11, 0x22, 0xAA, 0xBB, 0xCC}) {
  네트워크인터페이스 i;
  i.이름 = std::move(이름);
  i.켜짐 = 켜짐;
  i.루프백 = 루프백;
  i.하드웨어주소 = std::move(hw);
  for (auto& a : 주소들) i.주소들.push_back({a, {}});
  return i;
}

TEST(DeviceInfo, InterfaceListRules) {
  바이트열 매핑(16, 0);
  매핑[10] = 매핑[11] = 0xff;
  매핑[12] = 10, 매핑[13] = 1, 매핑[14] = 2, 매핑[15] = 3;
  바이트열 v6(16, 0);
  v6[0] = 0xfe, v6[1] = 0x80, v6[15] = 1;
  const std::vector<네트워크인터페이스> 목록 = {
      인터("wlan0", {{192, 168, 0, 10}}),
      인터("eth|0", {{10, 0, 0, 5}, 매핑, v6, {169, 254, 1, 1}}),
      인터("lo", {{127, 0, 0, 1}}, true, true),
      인터("down0", {{10, 9, 9, 9}}, false),
      인터("tun0", {{10, 8, 0, 1}}, true, false, {}),
  };
  EXPECT_EQ(인터페이스목록문(목록),
            "eth/0=10.0.0.5/00:11:22:aa:bb:cc;eth/0=10.1.2.3/00:11:22:aa:bb:cc;"
            "wlan0=192.168.0.10/00:11:22:aa:bb:cc");
  EXPECT_EQ(인터페이스목록문({인터("eth0", {v6, {169, 254, 0, 9}})}), "");
  EXPECT_EQ(인터페이스항목("Ethernet", "192.168.0.10", "00:11:22:AA:BB:CC"),
            "Ethernet=192.168.0.10/00:11:22:aa:bb:cc");
}

TEST(DeviceInfo, ThisMachine) {
  const 기기정보 정보 = 내기기정보();
#ifdef _WIN32
  EXPECT_EQ(정보.OS, "windows/amd64");
#else
  EXPECT_EQ(정보.OS, "linux/amd64");
#endif
  EXPECT_FALSE(정보.이름.empty());
}

}  // namespace
}  // namespace kelvra

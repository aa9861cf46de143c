// The fixture of the v3 end-to-end tests: our relay service in this process
// (with its fault controls), the host and the scripted viewer as processes.
#pragma once

#include <gtest/gtest.h>

#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "common/config.h"
#include "relayd/server.h"
#include "support/testsupport.h"

namespace kelvra::시험 {

inline constexpr char 시험코드[] = "KLMNO-PQRST";

std::vector<std::string> 줄들(const std::string& 글);

// The relay's id of the room the host opens for 시험코드.
std::string 시험방아이디();

// The one ledger file in a folder ("" when there is none or more).
std::filesystem::path 장부파일(const std::filesystem::path& 폴더);

class V3Run : public ::testing::Test {
 protected:
  void SetUp() override;

  // The host with the given options; without 화면있음 it runs on the test image.
  std::unique_ptr<배경프로세스> 호스트시작(std::vector<std::string> 인자, bool 화면있음 = false);
  // One viewer run as a process on 경로; its ledger goes to 뷰어장부(회차).
  실행결과 뷰어(const std::string& 경로, int 회차, std::vector<std::string> 더 = {});
  // The settings of the same run for the viewer in this process (where a
  // test hook can reach it), with the reviewer login in the environment.
  설정 뷰어설정(const std::string& 경로, int 회차);
  // kelvra-ledgercmp over the host's ledger and that of viewer run 회차.
  실행결과 장부비교(int 회차);

  std::filesystem::path 호스트장부() const { return 폴더.경로() / "host-ledger"; }
  std::filesystem::path 뷰어장부(int 회차) const {
    return 폴더.경로() / ("view-ledger-" + std::to_string(회차));
  }
  std::filesystem::path 보고경로() const { return 폴더.경로() / "report.psv"; }

  임시폴더 폴더;
  std::unique_ptr<실행중릴레이> relay;
};

}  // namespace kelvra::시험

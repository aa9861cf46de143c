/*
 * Shared helpers for the test modes: reading reviewer credentials from the environment, making
 * folders, printing errors and trimming text.
 */
#include "common/paths.h"
#include "testtools/toolcommon.h"

#include <cstdlib>
#include <filesystem>

#include "common/text.h"

namespace kelvra {

심사자값 심사자환경() {
  const char* 아이디 = std::getenv("KELVRA_REVIEW_ID");
  const char* 비밀번호 = std::getenv("KELVRA_REVIEW_PW");
  // A variable that is set but empty counts as missing.
  if (!아이디 || !*아이디 || !비밀번호 || !*비밀번호) {
    return {"", "", 오류("환경변수 KELVRA_REVIEW_ID / KELVRA_REVIEW_PW 가 필요합니다")};
  }
  return {아이디, 비밀번호, {}};
}

오류 폴더만들기(const std::string& 폴더) {
  std::error_code ec;
  std::filesystem::create_directories(경로로(폴더), ec);
  if (ec) return 오류(형식("mkdir %s: %s", 폴더.c_str(), ec.message().c_str()));
  return {};
}

std::string 오류글(const 오류& 오) { return 오 ? 오.문() : "<nil>"; }

std::string 다듬기(std::string_view 글) {
  constexpr std::string_view 빈칸 = " \t\r\n\v\f";
  const size_t 앞 = 글.find_first_not_of(빈칸);
  if (앞 == std::string_view::npos) return {};
  // find_last_not_of cannot return npos here, because 앞 already found a non-blank character; "  a
  // b " gives "a b".
  return std::string(글.substr(앞, 글.find_last_not_of(빈칸) - 앞 + 1));
}

}  // namespace kelvra

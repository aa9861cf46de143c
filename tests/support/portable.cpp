// The helpers that every system has.
#include <cstdlib>
#include <fstream>
#include <random>
#include <sstream>
#include <stdexcept>

#include "support/testsupport.h"

namespace kelvra::시험 {

namespace fs = std::filesystem;

// A random name that does not exist yet; create_directory tells whether this
// process made the folder, so two tests never share one.
임시폴더::임시폴더() {
  std::random_device 난수;
  for (int 시도 = 0; 시도 < 100; ++시도) {
    const fs::path 후보 = fs::temp_directory_path() / ("kelvra-test-" + std::to_string(난수()));
    std::error_code ec;
    if (fs::create_directory(후보, ec)) {
      경로_ = 후보;
      return;
    }
  }
  throw std::runtime_error("cannot create a temporary folder");
}

#ifdef _WIN32
void 환경바꾸기(const char* 이름, const char* 값) { _putenv_s(이름, 값); }
void 환경지우기(const char* 이름) { _putenv_s(이름, ""); }
#else
void 환경바꾸기(const char* 이름, const char* 값) { setenv(이름, 값, 1); }
void 환경지우기(const char* 이름) { unsetenv(이름); }
#endif

임시폴더::~임시폴더() {
  std::error_code 무시;
  fs::remove_all(경로_, 무시);
}

std::string 파일내용(const fs::path& 경로) {
  std::ifstream 입력(경로, std::ios::binary);
  std::stringstream 내용;
  내용 << 입력.rdbuf();
  return 내용.str();
}

}  // namespace kelvra::시험

/*
 * Finds the screenshot corpus and loads its PNG frames as RGBA images through libpng's simplified
 * reading API. 말뭉치장면 lists a sequence's .png files in path order, and PNG읽기 reads them one at a
 * time.
 */
#include "support/corpus.h"

#include <png.h>

#include <algorithm>
#include <cstdlib>
#include <stdexcept>

namespace kelvra::시험 {

namespace fs = std::filesystem;

fs::path 말뭉치폴더() { return fs::path(KELVRA_SOURCE_DIR) / "tests" / "data" / "corpus"; }

fs::path 전체말뭉치폴더() {
  if (const char* 경로 = std::getenv("KELVRA_CORPUS")) return 경로;
  const fs::path 공유 = fs::path(KELVRA_SOURCE_DIR) / ".." / "shared" / "corpus";
  std::error_code 오;
  // The error_code stops is_directory from throwing when the shared folder cannot be checked; any
  // failure falls back to the compact corpus.
  return fs::is_directory(공유, 오) ? 공유 : 말뭉치폴더();
}

RGBA그림 PNG읽기(const fs::path& 경로) {
  png_image 그림정보{};
  그림정보.version = PNG_IMAGE_VERSION;
  if (!png_image_begin_read_from_file(&그림정보, 경로.string().c_str())) {
    throw std::runtime_error("PNG 읽기 실패: " + 경로.string());
  }
  // Asking for RGBA after the header is read makes libpng convert 24-bit files and fill in an
  // opaque alpha channel.
  그림정보.format = PNG_FORMAT_RGBA;
  RGBA그림 그림 =
      RGBA그림::새그림(static_cast<int>(그림정보.width), static_cast<int>(그림정보.height));
  // The image's own 보폭 is passed as the row stride; on failure, the read state is freed before
  // throwing.
  if (!png_image_finish_read(&그림정보, nullptr, 그림.화소.data(), 그림.보폭, nullptr)) {
    png_image_free(&그림정보);
    throw std::runtime_error("PNG 풀기 실패: " + 경로.string());
  }
  return 그림;
}

std::vector<fs::path> 말뭉치장면(const std::string& 이름, const fs::path& 폴더) {
  std::vector<fs::path> 장면들;
  for (const auto& 항목 : fs::directory_iterator(폴더 / 이름)) {
    if (항목.path().extension() == ".png") 장면들.push_back(항목.path());
  }
  std::sort(장면들.begin(), 장면들.end());
  return 장면들;
}

}  // namespace kelvra::시험

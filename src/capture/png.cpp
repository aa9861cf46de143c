#include "capture/png.h"

#include <png.h>

#include <vector>

namespace kelvra {

namespace {

bool 불투명한가(const RGBA그림& 그림) {
  for (int y = 0; y < 그림.세로(); ++y) {
    const uint8_t* p = 그림.화소.data() + static_cast<size_t>(y) * static_cast<size_t>(그림.보폭);
    for (int x = 0; x < 그림.가로(); ++x) {
      if (p[4 * x + 3] != 255) return false;
    }
  }
  return true;
}

// The red, green and blue bytes of every pixel, rows packed.
바이트열 RGB만(const RGBA그림& 그림) {
  바이트열 결과(static_cast<size_t>(그림.가로()) * static_cast<size_t>(그림.세로()) * 3);
  uint8_t* q = 결과.data();
  for (int y = 0; y < 그림.세로(); ++y) {
    const uint8_t* p = 그림.화소.data() + static_cast<size_t>(y) * static_cast<size_t>(그림.보폭);
    for (int x = 0; x < 그림.가로(); ++x, p += 4, q += 3) {
      q[0] = p[0];
      q[1] = p[1];
      q[2] = p[2];
    }
  }
  return 결과;
}

}  // namespace

std::pair<바이트열, 오류> PNG인코딩(const RGBA그림& 그림) {
  if (그림.가로() < 1 || 그림.세로() < 1) return {{}, 오류("PNG 인코딩: 빈 그림입니다")};
  if (!그림.온전한가()) return {{}, 오류("PNG 인코딩: 화소 자료가 영역보다 짧습니다")};

  png_image 정보{};
  정보.version = PNG_IMAGE_VERSION;
  정보.width = static_cast<png_uint_32>(그림.가로());
  정보.height = static_cast<png_uint_32>(그림.세로());
  바이트열 RGB본;
  const void* 화소 = 그림.화소.data();
  png_int_32 보폭 = 그림.보폭;  // in components, which are bytes at 8 bits
  if (불투명한가(그림)) {
    RGB본 = RGB만(그림);
    화소 = RGB본.data();
    보폭 = 그림.가로() * 3;
    정보.format = PNG_FORMAT_RGB;
  } else {
    정보.format = PNG_FORMAT_RGBA;
  }

  // Room for the worst case (stored, uncompressed blocks), so one pass suffices.
  png_alloc_size_t 크기 = PNG_IMAGE_PNG_SIZE_MAX(정보);
  바이트열 결과(크기);
  if (!png_image_write_to_memory(&정보, 결과.data(), &크기, 0, 화소, 보폭, nullptr)) {
    오류 오(std::string("PNG 인코딩: ") + 정보.message);
    png_image_free(&정보);
    return {{}, 오};
  }
  결과.resize(크기);
  return {std::move(결과), {}};
}

}  // namespace kelvra

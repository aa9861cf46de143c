/*
 * Round-trips images through PNG인코딩 and libpng's simplified reader. 무작위그림 places the image at (3,
 * 4) with 12 bytes of row padding, so the encoder must honour both 영역 and 보폭. PNG풀기 records the
 * file's format and decodes it back to packed RGBA, so each channel can be compared and the test
 * can expect RGB for opaque images and RGBA for translucent ones. The second test expects an error
 * and no bytes for empty and truncated images.
 */
#include "capture/png.h"

#include <gtest/gtest.h>
#include <png.h>

#include <random>

namespace kelvra {
namespace {

struct 풀린PNG {
  png_uint_32 형식 = 0;
  RGBA그림 그림;
};

풀린PNG PNG풀기(const 바이트열& 자료) {
  풀린PNG 결과;
  png_image 정보{};
  정보.version = PNG_IMAGE_VERSION;
  if (!png_image_begin_read_from_memory(&정보, 자료.data(), 자료.size())) {
    ADD_FAILURE() << 정보.message;
    return 결과;
  }
  결과.형식 = 정보.format;
  // An RGB file is decoded to RGBA with alpha 255, which matches the opaque source's fourth bytes.
  정보.format = PNG_FORMAT_RGBA;
  결과.그림 = RGBA그림::새그림(static_cast<int>(정보.width), static_cast<int>(정보.height));
  if (!png_image_finish_read(&정보, nullptr, 결과.그림.화소.data(), 결과.그림.보폭, nullptr)) {
    ADD_FAILURE() << 정보.message;
  }
  png_image_free(&정보);
  return 결과;
}

// Random pixels in rows padded by 12 bytes; alpha 255 unless 반투명.
RGBA그림 무작위그림(int 가로, int 세로, bool 반투명) {
  RGBA그림 그림;
  그림.영역 = {3, 4, 3 + 가로, 4 + 세로};
  그림.보폭 = 가로 * 4 + 12;
  그림.화소.resize(static_cast<size_t>(그림.보폭) * 세로);
  // The fixed seed gives every run, and both cases, the same pixel stream.
  std::mt19937 난수(42);
  for (size_t i = 0; i < 그림.화소.size(); ++i) {
    // i % 4 == 3 selects each pixel's fourth byte. The stride is a multiple of 4, so the padding
    // bytes follow the same rule.
    그림.화소[i] = static_cast<uint8_t>(i % 4 == 3 && !반투명 ? 255 : 난수());
  }
  return 그림;
}

TEST(Png, DecodesBackToTheSamePixels) {
  struct 경우 {
    bool 반투명;
    png_uint_32 형식;
  };
  for (const auto& c : {경우{false, PNG_FORMAT_RGB}, 경우{true, PNG_FORMAT_RGBA}}) {
    SCOPED_TRACE(c.반투명 ? "translucent" : "opaque");
    const RGBA그림 원본 = 무작위그림(37, 23, c.반투명);
    auto [자료, 오] = PNG인코딩(원본);
    ASSERT_FALSE(오) << 오.문();
    const 풀린PNG 풀림 = PNG풀기(자료);
    EXPECT_EQ(풀림.형식, c.형식);
    ASSERT_EQ(풀림.그림.가로(), 37);
    ASSERT_EQ(풀림.그림.세로(), 23);
    for (int y = 0; y < 23; ++y) {
      for (int x = 0; x < 37; ++x) {
        for (int k = 0; k < 4; ++k) {
          // The source is indexed in image coordinates, so its area origin is added to the decoded
          // image's x and y.
          ASSERT_EQ(풀림.그림.화소[풀림.그림.위치(x, y) + k],
                    원본.화소[원본.위치(원본.영역.x0 + x, 원본.영역.y0 + y) + k])
              << x << "," << y << " channel " << k;
        }
      }
    }
  }
}

TEST(Png, RefusesEmptyAndTruncatedImages) {
  RGBA그림 짧은 = RGBA그림::새그림(16, 16);
  // This leaves 15 rows of pixels where 16 x 16 needs 16 rows.
  짧은.화소.resize(16 * 4 * 15);
  for (const RGBA그림& 그림 : {RGBA그림::새그림(0, 5), 짧은}) {
    auto [자료, 오] = PNG인코딩(그림);
    EXPECT_TRUE(오);
    EXPECT_TRUE(자료.empty());
  }
}

}  // namespace
}  // namespace kelvra

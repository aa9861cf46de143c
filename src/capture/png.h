// PNG encoding of RGBA images (the test viewer saves its final screen with it).
#pragma once

#include <utility>

#include "capture/image.h"
#include "common/bytes.h"
#include "common/error.h"

namespace kelvra {

// The image as a PNG file's bytes: 8-bit RGB when every pixel is opaque,
// 8-bit RGBA otherwise. The error carries libpng's message.
std::pair<바이트열, 오류> PNG인코딩(const RGBA그림& 그림);

}  // namespace kelvra

// Reading the screenshot corpus (24- or 32-bit PNG files) for tests and benchmarks.
#pragma once

#include <filesystem>
#include <string>
#include <vector>

#include "capture/image.h"

namespace kelvra::시험 {

// The corpus folder (KELVRA_CORPUS, else ../shared/corpus beside the source tree).
std::filesystem::path 말뭉치폴더();

// Reads a PNG file into an RGBA image with alpha 255. Throws on failure: for tests only.
RGBA그림 PNG읽기(const std::filesystem::path& 경로);

// The frames of one corpus sequence (e.g. "typing"), in name order.
std::vector<std::filesystem::path> 말뭉치장면(const std::string& 이름);

}  // namespace kelvra::시험

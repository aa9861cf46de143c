// Reading the screenshot corpus (24- or 32-bit PNG files) for tests and benchmarks.
#pragma once

#include <filesystem>
#include <string>
#include <vector>

#include "capture/image.h"

namespace kelvra::시험 {

// The compact corpus kept in the repository (tests/data/corpus): the first
// frames of each sequence and the flat and photo-like screens. Tests read only
// this, so a clone of the repository alone runs them.
std::filesystem::path 말뭉치폴더();

// The full corpus for benchmarks: KELVRA_CORPUS, else ../shared/corpus beside
// the source tree when it exists, else the compact one.
std::filesystem::path 전체말뭉치폴더();

// Reads a PNG file into an RGBA image with alpha 255. Throws on failure: for tests only.
RGBA그림 PNG읽기(const std::filesystem::path& 경로);

// The frames of one corpus sequence (e.g. "typing") in 폴더, in name order.
std::vector<std::filesystem::path> 말뭉치장면(const std::string& 이름,
                                              const std::filesystem::path& 폴더 = 말뭉치폴더());

}  // namespace kelvra::시험

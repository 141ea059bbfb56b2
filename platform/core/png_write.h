// Writing pictures as PNG files: the screenshots of every host, and fixtures of tests and tools.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace engine {

// Writes straight RGBA8 pixels (top row first, width * height * 4 bytes) as an 8-bit RGBA PNG, making the
// file's folder if needed. Logs a line and returns false on failure.
bool writePng(const std::string& path, int width, int height, const std::vector<std::uint8_t>& rgba);

}  // namespace engine

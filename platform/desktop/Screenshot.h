#pragma once
// Reads the frame just drawn back from GL and writes it as a PNG.
#include <cstdint>
#include <string>
#include <vector>

namespace eng::desktop {

// Top row first, RGBA.
std::vector<uint8_t> ReadFramebuffer(int width, int height);
bool WritePng(const std::string& file, int width, int height, const std::vector<uint8_t>& rgba, std::string* why);

}  // namespace eng::desktop

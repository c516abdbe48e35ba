#pragma once
// stairhop shot: one deterministic frame rendered offscreen and written as a PNG. The
// game runs at fixed steps from a fixed seed: at the lobby for T seconds, playing (the
// perfect bot climbs up to game time T), at a fail (the bot climbs up to game time T, then
// takes the wrong side, and the frame shows the character going a fifth of a second later), or
// at the result (T seconds after the bot's run ended, its reward taken).
#include <cstdint>
#include <iosfwd>
#include <string>

#include "app/commands/HeadlessGame.h"

struct ShotOptions {
    int stage = 1;
    uint64_t seed = 1;
    std::string at = "lobby";  // lobby, playing, fail, result
    double time = -1;          // below 0: the moment's default
    int width = 540, height = 960;
    std::string out;
};

int RunShot(const ShotOptions& options, const GameBackend& backend, std::ostream& out, std::ostream& err);

#include <CLI/CLI.hpp>
#include <glm/glm.hpp>
#include <optional>

// "WxH" with each side 16..8192 pixels; nothing, with *error set, otherwise.
std::optional<glm::ivec2> ParseSize(const std::string& text, std::string* error);
CLI::Validator SizeValue();

#pragma once
// The asset files built into the program (generated at build time from assets/data).
#include <span>
#include <string_view>

namespace Vexor53 {

struct EmbeddedAsset {
    const char* fileName;
    std::string_view text;
};

std::span<const EmbeddedAsset> EmbeddedAssets();

}  // namespace Vexor53

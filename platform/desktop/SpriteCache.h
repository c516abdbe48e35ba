#pragma once
// Sprites by resource path, loaded once from PNG files: <art dir>/<resource path>.png.
// The art dir is the build's generated art folder, or $STAIRHOP_ART_DIR when set. A
// missing or broken file is logged once and drawn as a plain coloured box.
#include <cstdint>
#include <string>
#include <unordered_map>
#include <vector>

namespace eng::desktop {

struct SpriteTexture {
    unsigned texture = 0;  // 0: none, draw the plain box
    int width = 0, height = 0;
};

// Straight RGBA pixels of a decoded picture.
struct Picture {
    int width = 0, height = 0;
    std::vector<uint8_t> rgba;
};

// Decodes a PNG (or any picture stb_image reads); false with *why when it cannot.
bool LoadPicture(const std::string& file, Picture* out, std::string* why);

std::string ArtDirectory();

class SpriteCache {
public:
    explicit SpriteCache(std::string artDir = ArtDirectory()) : artDir_(std::move(artDir)) {}
    ~SpriteCache();
    SpriteCache(const SpriteCache&) = delete;
    SpriteCache& operator=(const SpriteCache&) = delete;

    // A GL context must be current.
    const SpriteTexture& Get(const std::string& resourcePath);
    const std::string& artDir() const { return artDir_; }

private:
    std::string artDir_;
    std::unordered_map<std::string, SpriteTexture> loaded_;
    bool warnedNoArt_ = false;
};

}  // namespace eng::desktop

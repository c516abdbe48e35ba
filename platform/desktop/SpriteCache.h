#pragma once
// Sprites by resource path, loaded once from PNG files: <art dir>/<resource path>.png.
// The art dir is the build's generated art folder, or $STAIRHOP_ART_DIR when set. A
// missing or broken file is logged once and drawn as a plain coloured box. Beside a
// picture, <resource path>.slice may hold its slice border: one number of the picture's
// pixels kept unstretched at every edge when it is drawn sliced.
#include <glm/glm.hpp>
#include <cstdint>
#include <string>
#include <unordered_map>
#include <vector>

namespace eng::desktop {

struct SpriteTexture {
    unsigned texture = 0;  // 0: none, draw the plain box
    int width = 0, height = 0;
    int border = 0;  // slice border in the picture's pixels; 0: none declared
};

// Where the nine pieces of a sliced picture go: the edges of its columns and rows on the
// canvas (left to right, bottom to top) and in the texture (v from the top row).
struct SliceGrid {
    float xs[4], ys[4], us[4], vs[4];
};

// The art is drawn at the canvas's scale (one picture pixel to one canvas pixel), so the
// declared border keeps its size on the canvas; a rectangle too small for two borders
// shrinks them alike so the corners stay round. A picture without a border is sliced at a
// quarter of the rectangle's smaller side and a quarter of the texture.
SliceGrid NineSlice(glm::vec2 center, glm::vec2 size, const SpriteTexture& texture);

// Reads a .slice file: no file or an empty one is no border (0). False with *why when it
// holds anything but one whole number from 1 up to half the picture's smaller side.
bool ReadSliceBorder(const std::string& file, int width, int height, int* border, std::string* why);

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

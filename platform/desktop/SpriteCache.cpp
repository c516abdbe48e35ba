#include "platform/desktop/SpriteCache.h"

#define GL_GLEXT_PROTOTYPES
#include <GL/glcorearb.h>
#include <SDL.h>
#include <stb_image.h>

#include <algorithm>
#include <charconv>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>

#include "platform/Log.h"

namespace eng::desktop {

std::string ArtDirectory() {
    if (const char* env = std::getenv("STAIRHOP_ART_DIR"); env && *env) return env;
    std::error_code ec;
    if (std::filesystem::is_directory(STAIRHOP_ART_DIR, ec)) return STAIRHOP_ART_DIR;
    // An installed game keeps its art beside the program: <prefix>/share/stairhop/art.
    if (char* base = SDL_GetBasePath()) {
        const std::string installed = std::string(base) + "../share/stairhop/art";
        SDL_free(base);
        if (std::filesystem::is_directory(installed, ec)) return installed;
    }
    return STAIRHOP_ART_DIR;
}

bool LoadPicture(const std::string& file, Picture* out, std::string* why) {
    int w = 0, h = 0, channels = 0;
    stbi_uc* data = stbi_load(file.c_str(), &w, &h, &channels, 4);
    if (!data) {
        if (why) *why = stbi_failure_reason() ? stbi_failure_reason() : "unreadable";
        return false;
    }
    out->width = w;
    out->height = h;
    out->rgba.assign(data, data + static_cast<size_t>(w) * static_cast<size_t>(h) * 4);
    stbi_image_free(data);
    return true;
}

SliceGrid NineSlice(glm::vec2 center, glm::vec2 size, const SpriteTexture& t) {
    SliceGrid g{};
    const glm::vec2 lo = center - size * 0.5f, hi = center + size * 0.5f;
    float border = 0.f;
    glm::vec2 uvBorder(0.25f);
    if (t.border > 0 && t.width > 0 && t.height > 0) {
        const float b = static_cast<float>(t.border);
        border = std::min({b, size.x * 0.5f, size.y * 0.5f});
        uvBorder = {b / static_cast<float>(t.width), b / static_cast<float>(t.height)};
    } else {
        border = std::min(size.x, size.y) * 0.25f;
    }
    g.xs[0] = lo.x, g.xs[1] = lo.x + border, g.xs[2] = hi.x - border, g.xs[3] = hi.x;
    g.ys[0] = lo.y, g.ys[1] = lo.y + border, g.ys[2] = hi.y - border, g.ys[3] = hi.y;
    g.us[0] = 0.f, g.us[1] = uvBorder.x, g.us[2] = 1.f - uvBorder.x, g.us[3] = 1.f;
    g.vs[0] = 1.f, g.vs[1] = 1.f - uvBorder.y, g.vs[2] = uvBorder.y, g.vs[3] = 0.f;
    return g;
}

bool ReadSliceBorder(const std::string& file, int width, int height, int* border, std::string* why) {
    *border = 0;
    std::ifstream in(file);
    if (!in) return true;
    std::stringstream text;
    text << in.rdbuf();
    std::string s = text.str();
    while (!s.empty() && (s.back() == '\n' || s.back() == '\r' || s.back() == ' ')) s.pop_back();
    if (s.empty()) return true;
    int value = 0;
    const auto [end, ec] = std::from_chars(s.data(), s.data() + s.size(), value);
    const int limit = std::min(width, height) / 2;
    if (ec != std::errc() || end != s.data() + s.size() || value < 1 || value > limit) {
        if (why) *why = "the slice border \"" + s.substr(0, 40) + "\" is not a whole number from 1 to " + std::to_string(limit);
        return false;
    }
    *border = value;
    return true;
}

SpriteCache::~SpriteCache() {
    for (auto& [path, t] : loaded_)
        if (t.texture) glDeleteTextures(1, &t.texture);
}

const SpriteTexture& SpriteCache::Get(const std::string& path) {
    auto it = loaded_.find(path);
    if (it != loaded_.end()) return it->second;
    SpriteTexture t;
    const std::string file = artDir_ + "/" + path + ".png";
    Picture pic;
    std::string why;
    // A resource path never climbs out of the art folder.
    if (path.empty() || path.find("..") != std::string::npos) {
        Log::Warning("sprite '" + path + "': not a resource path; drawn as a plain box");
    } else if (!LoadPicture(file, &pic, &why)) {
        // Without the art folder at all, one line says so instead of one per sprite.
        std::error_code ec;
        if (!std::filesystem::is_directory(artDir_, ec)) {
            if (!warnedNoArt_) Log::Warning("art folder " + artDir_ + " is missing; sprites are drawn as plain boxes");
            warnedNoArt_ = true;
        } else Log::Warning("sprite '" + path + "': " + file + ": " + why + "; drawn as a plain box");
    } else {
        // Premultiplied, so filtering at transparent edges never bleeds dark fringes.
        for (size_t i = 0; i < pic.rgba.size(); i += 4) {
            const unsigned a = pic.rgba[i + 3];
            for (size_t k = 0; k < 3; ++k) pic.rgba[i + k] = static_cast<uint8_t>((pic.rgba[i + k] * a + 127) / 255);
        }
        glGenTextures(1, &t.texture);
        glBindTexture(GL_TEXTURE_2D, t.texture);
        glPixelStorei(GL_UNPACK_ALIGNMENT, 1);
        glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA8, pic.width, pic.height, 0, GL_RGBA, GL_UNSIGNED_BYTE, pic.rgba.data());
        glGenerateMipmap(GL_TEXTURE_2D);
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR_MIPMAP_LINEAR);
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE);
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_EDGE);
        t.width = pic.width;
        t.height = pic.height;
        const std::string sliceFile = artDir_ + "/" + path + ".slice";
        if (!ReadSliceBorder(sliceFile, pic.width, pic.height, &t.border, &why))
            Log::Warning("sprite '" + path + "': " + sliceFile + ": " + why + "; sliced by the default border");
    }
    return loaded_.emplace(path, t).first->second;
}

}  // namespace eng::desktop

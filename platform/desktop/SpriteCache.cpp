#include "platform/desktop/SpriteCache.h"

#include "platform/desktop/GlApi.h"
#include <SDL.h>
#include <stb_image.h>

#include <algorithm>
#include <charconv>
#include <chrono>
#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>

#include "platform/Log.h"
#include "platform/desktop/RunBeside.h"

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

void HalveForMip(const uint8_t* from, int w, int h, uint8_t* to) {
    const int nw = std::max(1, w / 2), nh = std::max(1, h / 2);
    const auto lerp = [](int a, int b, int weight) { return a + (((b - a) * weight + 128) >> 8); };
    // Where a new texel's centre falls in the old level, in 1/256 texel steps.
    const auto sample = [](int i, int size, int newSize) {
        const float at = (static_cast<float>(i) + 0.5f) * static_cast<float>(size) / static_cast<float>(newSize) - 0.5f;
        return static_cast<int>(std::lround(at * 256.f));
    };
    const auto at = [&](int x, int y, size_t k) {
        return static_cast<int>(from[(static_cast<size_t>(y) * static_cast<size_t>(w) + static_cast<size_t>(x)) * 4 + k]);
    };
    for (int y = 0; y < nh; ++y) {
        const int fy = sample(y, h, nh), wy = fy & 255;
        const int y0 = std::clamp(fy >> 8, 0, h - 1), y1 = std::clamp((fy >> 8) + 1, 0, h - 1);
        for (int x = 0; x < nw; ++x) {
            const int fx = sample(x, w, nw), wx = fx & 255;
            const int x0 = std::clamp(fx >> 8, 0, w - 1), x1 = std::clamp((fx >> 8) + 1, 0, w - 1);
            uint8_t* dst = &to[(static_cast<size_t>(y) * static_cast<size_t>(nw) + static_cast<size_t>(x)) * 4];
            for (size_t k = 0; k < 4; ++k) {
                const int top = lerp(at(x0, y0, k), at(x1, y0, k), wx), bottom = lerp(at(x0, y1, k), at(x1, y1, k), wx);
                dst[k] = static_cast<uint8_t>(lerp(top, bottom, wy));
            }
        }
    }
}

Picture HalveForMip(const Picture& src) {
    Picture out;
    out.width = std::max(1, src.width / 2);
    out.height = std::max(1, src.height / 2);
    out.rgba.resize(static_cast<size_t>(out.width) * static_cast<size_t>(out.height) * 4);
    HalveForMip(src.rgba.data(), src.width, src.height, out.rgba.data());
    return out;
}

PreparedSprite PrepareSprite(const std::string& artDir, const std::string& path) {
    PreparedSprite p;
    // A resource path never climbs out of the art folder.
    if (path.empty() || path.find("..") != std::string::npos) {
        p.problem = "sprite '" + path + "': not a resource path; drawn as a plain box";
        return p;
    }
    const std::string file = artDir + "/" + path + ".png";
    int w = 0, h = 0, channels = 0;
    stbi_uc* data = stbi_load(file.c_str(), &w, &h, &channels, 4);
    if (!data) {
        std::error_code ec;
        p.noArtFolder = !std::filesystem::is_directory(artDir, ec);
        p.problem = "sprite '" + path + "': " + file + ": " +
                    (stbi_failure_reason() ? stbi_failure_reason() : "unreadable") + "; drawn as a plain box";
        return p;
    }
    // The levels are made here rather than by the driver: a software driver's mipmap
    // generation compiles shaders on first use, a tenth of a second before the first frame.
    size_t count = 1, total = 0;
    for (int m = std::max(w, h); m > 1; m /= 2) ++count;
    p.levels.reserve(count);
    for (int lw = w, lh = h;; lw = std::max(1, lw / 2), lh = std::max(1, lh / 2)) {
        p.levels.push_back({lw, lh, total});
        total += static_cast<size_t>(lw) * static_cast<size_t>(lh) * 4;
        if (lw == 1 && lh == 1) break;
    }
    p.rgba.resize(total);
    const size_t bytes = static_cast<size_t>(w) * static_cast<size_t>(h) * 4;
    std::copy(data, data + bytes, p.rgba.begin());
    stbi_image_free(data);
    // Premultiplied, so filtering at transparent edges never bleeds dark fringes.
    for (size_t i = 0; i < bytes; i += 4) {
        const unsigned a = p.rgba[i + 3];
        for (size_t k = 0; k < 3; ++k) p.rgba[i + k] = static_cast<uint8_t>((p.rgba[i + k] * a + 127) / 255);
    }
    for (size_t l = 1; l < p.levels.size(); ++l)
        HalveForMip(p.pixels(l - 1), p.levels[l - 1].width, p.levels[l - 1].height, p.rgba.data() + p.levels[l].offset);
    const std::string sliceFile = artDir + "/" + path + ".slice";
    std::string why;
    if (!ReadSliceBorder(sliceFile, w, h, &p.border, &why))
        p.sliceProblem = "sprite '" + path + "': " + sliceFile + ": " + why + "; sliced by the default border";
    return p;
}

SpriteCache::~SpriteCache() {
    if (prefetch_.valid()) prefetch_.wait();
    for (auto& [path, e] : loaded_)
        if (e.texture.texture) glDeleteTextures(1, &e.texture.texture);
}

void SpriteCache::Prefetch(std::vector<std::string> paths) {
    TakePrefetched();
    std::erase_if(paths, [&](const std::string& p) { return loaded_.count(p) != 0; });
    if (paths.empty()) return;
    prefetch_ = RunBeside([dir = artDir_, paths = std::move(paths)] {
        std::vector<std::pair<std::string, PreparedSprite>> done;
        done.reserve(paths.size());
        for (const std::string& p : paths) done.emplace_back(p, PrepareSprite(dir, p));
        return done;
    });
}

void SpriteCache::TakePrefetched() {
    if (!prefetch_.valid()) return;
    for (auto& [path, pixels] : prefetch_.get()) loaded_.try_emplace(path).first->second.pixels = std::move(pixels);
}

void SpriteCache::Upload(Entry& e) {
    e.uploaded = true;
    const PreparedSprite& p = e.pixels;
    if (p.levels.empty()) {
        // Without the art folder at all, one line says so instead of one per sprite.
        if (p.noArtFolder) {
            if (!warnedNoArt_) Log::Warning("art folder " + artDir_ + " is missing; sprites are drawn as plain boxes");
            warnedNoArt_ = true;
        } else Log::Warning(p.problem);
        return;
    }
    SpriteTexture& t = e.texture;
    glGenTextures(1, &t.texture);
    glBindTexture(GL_TEXTURE_2D, t.texture);
    glPixelStorei(GL_UNPACK_ALIGNMENT, 1);
    for (size_t level = 0; level < p.levels.size(); ++level) {
        const MipLevel& l = p.levels[level];
        glTexImage2D(GL_TEXTURE_2D, static_cast<GLint>(level), GL_RGBA8, l.width, l.height, 0, GL_RGBA, GL_UNSIGNED_BYTE,
                     p.pixels(level));
    }
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR_MIPMAP_LINEAR);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_EDGE);
    t.width = p.levels.front().width;
    t.height = p.levels.front().height;
    t.border = p.border;
    if (!p.sliceProblem.empty()) {
        Log::Warning(p.sliceProblem);
        e.pixels.sliceProblem.clear();  // told once, not again after a lost context
    }
}

const SpriteTexture& SpriteCache::Get(const std::string& path) {
    auto it = loaded_.find(path);
    if (it != loaded_.end() && it->second.uploaded) return it->second.texture;
    if (prefetch_.valid()) {
        TakePrefetched();
        it = loaded_.find(path);
    }
    if (it == loaded_.end()) it = loaded_.emplace(path, Entry{PrepareSprite(artDir_, path), {}, false}).first;
    Upload(it->second);
    return it->second.texture;
}

void SpriteCache::UploadPrefetched() {
    if (!prefetch_.valid() || prefetch_.wait_for(std::chrono::seconds(0)) != std::future_status::ready) return;
    TakePrefetched();
    for (auto& [path, e] : loaded_)
        if (!e.uploaded) Upload(e);
}

void SpriteCache::ForgetTextures() {
    TakePrefetched();
    for (auto& [path, e] : loaded_) {
        e.texture.texture = 0;
        // A sprite that could not be loaded stays told and drawn as a box.
        if (!e.pixels.levels.empty()) e.uploaded = false;
    }
}

}  // namespace eng::desktop

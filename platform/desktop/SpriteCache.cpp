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
#include <iterator>
#include <limits>
#include <sstream>

#include "platform/Log.h"
#include "platform/SliceQueue.h"
#include "platform/desktop/RunBeside.h"

namespace eng::desktop {

// A non-empty environment setting wins without a check that the folder exists. If no candidate is
// a directory the built-in path is returned anyway, so later warnings have a path to name.
std::string ArtDirectory() {
    if (const char* env = std::getenv("STAIRHOP_ART_DIR"); env && *env) return env;
    std::error_code ec;
    if (std::filesystem::is_directory(STAIRHOP_ART_DIR, ec)) return STAIRHOP_ART_DIR;
    // An installed game keeps its art beside the program: <prefix>/share/stairhop/art.
    if (char* base = SDL_GetBasePath()) {
        // The base path ends in a separator, so a program in /opt/game/bin/ looks in
        // /opt/game/bin/../share/stairhop/art. SDL allocated the string, hence the copy before
        // SDL_free.
        const std::string installed = std::string(base) + "../share/stairhop/art";
        SDL_free(base);
        if (std::filesystem::is_directory(installed, ec)) return installed;
    }
    return STAIRHOP_ART_DIR;
}

// The size a picture declares is read from its header before anything is decoded: art
// beyond the bound would take gigabytes (16384 on a side is a gigabyte with its levels)
// for a sprite drawn a few hundred pixels wide.
std::string OversizedSides(int w, int h) {
    if (w <= kMaxPictureSide && h <= kMaxPictureSide) return "";
    return "declares " + std::to_string(w) + "x" + std::to_string(h) + " pixels, beyond the " +
           std::to_string(kMaxPictureSide) + " a side allowed";
}

std::string OversizedPicture(const std::string& file) {
    int w = 0, h = 0, channels = 0;
    if (stbi_info(file.c_str(), &w, &h, &channels) == 0) return "";
    return OversizedSides(w, h);
}

std::string OversizedEncoded(const std::vector<uint8_t>& encoded) {
    int w = 0, h = 0, channels = 0;
    if (encoded.empty() || encoded.size() > static_cast<size_t>(std::numeric_limits<int>::max()) ||
        stbi_info_from_memory(encoded.data(), static_cast<int>(encoded.size()), &w, &h, &channels) == 0)
        return "";
    return OversizedSides(w, h);
}

bool LoadPicture(const std::string& file, Picture* out, std::string* why) {
    if (std::string oversized = OversizedPicture(file); !oversized.empty()) {
        if (why) *why = std::move(oversized);
        return false;
    }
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

// Gives the four cut lines on each axis, in canvas units and in texture coordinates, that split a
// box into nine cells.
SliceGrid NineSlice(glm::vec2 center, glm::vec2 size, const SpriteTexture& t) {
    SliceGrid g{};
    const glm::vec2 lo = center - size * 0.5f, hi = center + size * 0.5f;
    float border = 0.f;
    glm::vec2 uvBorder(0.25f);
    if (t.border > 0 && t.width > 0 && t.height > 0) {
        const float b = static_cast<float>(t.border);
        // Capped at half the box so the cuts never cross: a border of 30 on a 100 by 40 box
        // becomes 20. The texture cuts below keep the full 30 texels, so corners shrink rather
        // than lose their edge.
        border = std::min({b, size.x * 0.5f, size.y * 0.5f});
        uvBorder = {b / static_cast<float>(t.width), b / static_cast<float>(t.height)};
    } else {
        // Without a usable border, the corners take a quarter of the shorter side, 10 on a 100 by
        // 40 box, and a quarter of the texture each way.
        border = std::min(size.x, size.y) * 0.25f;
    }
    g.xs[0] = lo.x, g.xs[1] = lo.x + border, g.xs[2] = hi.x - border, g.xs[3] = hi.x;
    g.ys[0] = lo.y, g.ys[1] = lo.y + border, g.ys[2] = hi.y - border, g.ys[3] = hi.y;
    g.us[0] = 0.f, g.us[1] = uvBorder.x, g.us[2] = 1.f - uvBorder.x, g.us[3] = 1.f;
    // v runs from 1 down to 0 as y rises, because the picture's top row is stored first and so
    // sits at v = 0.
    g.vs[0] = 1.f, g.vs[1] = 1.f - uvBorder.y, g.vs[2] = uvBorder.y, g.vs[3] = 0.f;
    return g;
}

// A missing or empty file is no error: it returns true with a border of 0, which NineSlice takes
// as its default.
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
    // Half the shorter side, so opposite borders can't overlap: a 64 by 48 picture allows 1 to 24.
    // The end check also refuses trailing text such as "12px".
    const int limit = std::min(width, height) / 2;
    if (ec != std::errc() || end != s.data() + s.size() || value < 1 || value > limit) {
        if (why) *why = "the slice border \"" + s.substr(0, 40) + "\" is not a whole number from 1 to " + std::to_string(limit);
        return false;
    }
    *border = value;
    return true;
}

// Writes the next smaller level by blending the four old texels around each new centre. The caller
// provides room for the halved size, where each side is rounded down but is at least 1.
void HalveForMip(const uint8_t* from, int w, int h, uint8_t* to) {
    const int nw = std::max(1, w / 2), nh = std::max(1, h / 2);
    // Blends in whole numbers with weight in 1/256 steps; adding 128 rounds to nearest, so 10 and
    // 20 at weight 128 give 15.
    const auto lerp = [](int a, int b, int weight) { return a + (((b - a) * weight + 128) >> 8); };
    // Where a new texel's centre falls in the old level, in 1/256 texel steps.
    const auto sample = [](int i, int size, int newSize) {
        // Going from 5 texels to 2, new texel 0 lands at 0.75, or 192: old texel 0 blended 192/256
        // towards texel 1. Texel 1 lands at 3.25, or 832: texel 3 with weight 64. Odd sizes thus
        // still draw on the whole row.
        const float at = (static_cast<float>(i) + 0.5f) * static_cast<float>(size) / static_cast<float>(newSize) - 0.5f;
        return static_cast<int>(std::lround(at * 256.f));
    };
    const auto at = [&](int x, int y, size_t k) {
        return static_cast<int>(from[(static_cast<size_t>(y) * static_cast<size_t>(w) + static_cast<size_t>(x)) * 4 + k]);
    };
    for (int y = 0; y < nh; ++y) {
        const int fy = sample(y, h, nh), wy = fy & 255;
        // The high bits pick the texel and the low eight are the weight. Clamping matters when a
        // side is already 1 and has no second row or column to blend with.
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

namespace {
// The levels of a decoded picture, premultiplied, into `p`.
void MakeLevels(stbi_uc* data, int w, int h, PreparedSprite& p) {
    // The levels are made here rather than by the driver: a software driver's mipmap
    // generation compiles shaders on first use, a tenth of a second before the first frame.
    size_t count = 1, total = 0;
    for (int m = std::max(w, h); m > 1; m /= 2) ++count;
    p.levels.clear();
    p.levels.reserve(count);
    for (int lw = w, lh = h;; lw = std::max(1, lw / 2), lh = std::max(1, lh / 2)) {
        p.levels.push_back({lw, lh, total});
        total += static_cast<size_t>(lw) * static_cast<size_t>(lh) * 4;
        if (lw == 1 && lh == 1) break;
    }
    p.rgba.resize(total);
    const size_t bytes = static_cast<size_t>(w) * static_cast<size_t>(h) * 4;
    std::copy(data, data + bytes, p.rgba.begin());
    // Premultiplied, so filtering at transparent edges never bleeds dark fringes.
    for (size_t i = 0; i < bytes; i += 4) {
        const unsigned a = p.rgba[i + 3];
        for (size_t k = 0; k < 3; ++k) p.rgba[i + k] = static_cast<uint8_t>((p.rgba[i + k] * a + 127) / 255);
    }
    for (size_t l = 1; l < p.levels.size(); ++l)
        HalveForMip(p.pixels(l - 1), p.levels[l - 1].width, p.levels[l - 1].height, p.rgba.data() + p.levels[l].offset);
}

stbi_uc* Decode(const std::vector<uint8_t>& encoded, int* w, int* h) {
    int channels = 0;
    if (encoded.empty() || encoded.size() > static_cast<size_t>(std::numeric_limits<int>::max())) return nullptr;
    return stbi_load_from_memory(encoded.data(), static_cast<int>(encoded.size()), w, h, &channels, 4);
}
}  // namespace

PreparedSprite PrepareSprite(const std::string& artDir, const std::string& path) {
    PreparedSprite p;
    // A resource path never climbs out of the art folder.
    if (path.empty() || path.find("..") != std::string::npos) {
        p.problem = "sprite '" + path + "': not a resource path; drawn as a plain box";
        return p;
    }
    const std::string file = artDir + "/" + path + ".png";
    {
        std::ifstream in(file, std::ios::binary);
        if (in) p.encoded.assign(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
    }
    // The file is opened once: a second open of a pipe or a slow device could wait forever.
    if (std::string oversized = OversizedEncoded(p.encoded); !oversized.empty()) {
        p.problem = "sprite '" + path + "': " + file + " " + oversized + "; drawn as a plain box";
        p.encoded.clear();
        p.encoded.shrink_to_fit();
        return p;
    }
    int w = 0, h = 0;
    stbi_uc* data = Decode(p.encoded, &w, &h);
    if (!data) {
        std::error_code ec;
        p.noArtFolder = !std::filesystem::is_directory(artDir, ec);
        const char* why = p.encoded.empty() ? "cannot be read" : stbi_failure_reason() ? stbi_failure_reason() : "unreadable";
        p.problem = "sprite '" + path + "': " + file + ": " + why + "; drawn as a plain box";
        p.encoded.clear();
        p.encoded.shrink_to_fit();
        return p;
    }
    MakeLevels(data, w, h, p);
    stbi_image_free(data);
    const std::string sliceFile = artDir + "/" + path + ".slice";
    std::string why;
    if (!ReadSliceBorder(sliceFile, w, h, &p.border, &why))
        p.sliceProblem = "sprite '" + path + "': " + sliceFile + ": " + why + "; sliced by the default border";
    return p;
}

void DecodeAgain(PreparedSprite& p) {
    int w = 0, h = 0;
    stbi_uc* data = Decode(p.encoded, &w, &h);
    // The bytes decoded once already; failing now means memory ran out.
    if (!data) {
        p.levels.clear();
        return;
    }
    MakeLevels(data, w, h, p);
    stbi_image_free(data);
}

SpriteCache::~SpriteCache() {
    // Pieces still queued for a page's slices are not wanted any more; a thread's are waited for.
    SliceQueue::Drop(this);
    for (Batch& b : batches_) b.result.wait();
    for (auto& [path, e] : loaded_)
        if (e.texture.texture) glDeleteTextures(1, &e.texture.texture);
}

void SpriteCache::Prefetch(std::vector<std::string> paths, Need need) {
    std::erase_if(paths, [&](const std::string& p) { return Requested(p); });
    if (paths.empty()) return;
    pending_.insert(paths.begin(), paths.end());
    // Each sprite comes with its table entry made where it was decoded, so taking it in
    // allocates nothing on the frame's thread.
    const auto prepare = [dir = artDir_](const std::string& p) {
        Loaded made;
        return made.extract(made.try_emplace(p, Entry{PrepareSprite(dir, p), {}, false}).first);
    };
    if (need == Need::FirstFrame) {
        batches_.push_back({RunBeside([prepare, paths = std::move(paths)] {
                                Prepared done;
                                done.reserve(paths.size());
                                for (const std::string& p : paths) done.push_back(prepare(p));
                                return done;
                            }),
                            need});
        return;
    }
    // One sprite a piece: where the pieces run between frames, each frame carries one or two.
    const size_t count = paths.size();
    batches_.push_back({RunBesideInPieces<Loaded::node_type>(
                            this, count, [prepare, paths = std::move(paths)](size_t i) { return prepare(paths[i]); }),
                        need});
}

void SpriteCache::Take(Prepared prepared) {
    for (Loaded::node_type& node : prepared) {
        pending_.erase(node.key());
        // A frame that could not wait has decoded this one itself already.
        if (loaded_.insert(std::move(node)).inserted) toUpload_ = true;
    }
}

void SpriteCache::TakePrefetched(bool waitForFirstFrame) {
    for (size_t i = 0; i < batches_.size();) {
        Batch& b = batches_[i];
        const bool wait = waitForFirstFrame && b.need == Need::FirstFrame;
        if (!wait && b.result.wait_for(std::chrono::seconds(0)) != std::future_status::ready) {
            ++i;
            continue;
        }
        Take(b.result.get());
        batches_.erase(batches_.begin() + static_cast<std::ptrdiff_t>(i));
    }
}

size_t SpriteCache::DecodedBytes() const {
    size_t bytes = 0;
    for (const auto& [path, e] : loaded_) bytes += e.pixels.rgba.capacity();
    return bytes;
}

void SpriteCache::Upload(Entry& e) {
    e.uploaded = true;
    PreparedSprite& p = e.pixels;
    if (!p.levels.empty() && p.rgba.empty()) DecodeAgain(p);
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
    e.firstLevel = std::min(firstLevel_, p.levels.size() - 1);
    for (size_t level = e.firstLevel; level < p.levels.size(); ++level) {
        const MipLevel& l = p.levels[level];
        glTexImage2D(GL_TEXTURE_2D, static_cast<GLint>(level - e.firstLevel), GL_RGBA8, l.width, l.height, 0, GL_RGBA,
                     GL_UNSIGNED_BYTE, p.pixels(level));
    }
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR_MIPMAP_LINEAR);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_EDGE);
    t.width = p.levels.front().width;
    t.height = p.levels.front().height;
    t.border = p.border;
    // The driver has its own copy now: a second one here would only double the art's memory.
    p.rgba.clear();
    p.rgba.shrink_to_fit();
    if (!p.sliceProblem.empty()) {
        Log::Warning(p.sliceProblem);
        p.sliceProblem.clear();  // told once, not again after a lost context
    }
}

const SpriteTexture& SpriteCache::Get(const std::string& path) {
    auto it = loaded_.find(path);
    if (it != loaded_.end() && it->second.uploaded) return it->second.texture;
    if (it == loaded_.end() && !batches_.empty()) {
        TakePrefetched(true);
        it = loaded_.find(path);
    }
    if (it == loaded_.end()) it = loaded_.emplace(path, Entry{PrepareSprite(artDir_, path), {}, false}).first;
    Upload(it->second);
    return it->second.texture;
}

void SpriteCache::UploadPrefetched() {
    if (!batches_.empty()) TakePrefetched(false);
    if (!toUpload_) return;
    toUpload_ = false;
    size_t budget = kUploadBytesPerFrame;
    // Sprites forgotten with a lost context wait for Get: only what is shown is decoded again.
    for (auto& [path, e] : loaded_) {
        if (e.uploaded || (e.pixels.rgba.empty() && !e.pixels.levels.empty())) continue;
        if (budget == 0) {
            toUpload_ = true;  // the rest in the next frames
            return;
        }
        const size_t bytes = e.pixels.rgba.size();
        Upload(e);
        budget -= std::min(budget, bytes);
    }
}

void SpriteCache::SetDrawScale(float scale) {
    const size_t level = scale > 0.f && scale <= 0.5f ? 1 : 0;
    if (level == firstLevel_) return;
    firstLevel_ = level;
    if (level > 0) return;  // textures with their full size still draw right
    for (auto& [path, e] : loaded_) {
        if (!e.uploaded || !e.texture.texture || e.firstLevel == 0) continue;
        glDeleteTextures(1, &e.texture.texture);
        e.texture.texture = 0;
        e.uploaded = false;  // decoded again from the file's bytes when next drawn
    }
}

size_t SpriteCache::TextureBytes() const {
    size_t bytes = 0;
    for (const auto& [path, e] : loaded_) {
        if (!e.texture.texture) continue;
        for (size_t l = e.firstLevel; l < e.pixels.levels.size(); ++l)
            bytes += static_cast<size_t>(e.pixels.levels[l].width) * static_cast<size_t>(e.pixels.levels[l].height) * 4;
    }
    return bytes;
}

void SpriteCache::ForgetTextures() {
    // Batches still on their worker are taken in when done, and uploaded into the new context.
    for (auto& [path, e] : loaded_) {
        e.texture.texture = 0;
        // A sprite that could not be loaded stays told and drawn as a box.
        if (!e.pixels.levels.empty()) e.uploaded = false;
    }
}

}  // namespace eng::desktop

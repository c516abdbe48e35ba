#pragma once
// Sprites by resource path, loaded once from PNG files: <art dir>/<resource path>.png.
// The art dir is the build's generated art folder, or $STAIRHOP_ART_DIR when set. A
// missing or broken file is logged once and drawn as a plain coloured box. Beside a
// picture, <resource path>.slice may hold its slice border: one number of the picture's
// pixels kept unstretched at every edge when it is drawn sliced.
//
// Decoding a sprite and making its mip levels needs no GL, so it can run on a worker
// thread while the window opens (Prefetch); only the upload happens on the GL thread. Once
// uploaded, the driver holds the pixels: the cache keeps only the file's bytes, from which
// a lost GL context is rebuilt without the files.
#include <glm/glm.hpp>

#include <cstdint>
#include <future>
#include <string>
#include <unordered_map>
#include <unordered_set>
#include <utility>
#include <vector>

namespace eng::desktop {

struct SpriteTexture {
    unsigned texture = 0;  // 0: none, draw the plain box
    int width = 0, height = 0;  // the picture's, whichever levels the texture holds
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

// Pictures larger than this on a side are refused unread; the game's art is drawn at a few
// hundred pixels, and 4096 leaves room for art made at four times that.
constexpr int kMaxPictureSide = 4096;

// Decodes a PNG (or any picture stb_image reads); false with *why when it cannot, or when it
// declares more than kMaxPictureSide on a side.
bool LoadPicture(const std::string& file, Picture* out, std::string* why);

// The next smaller mip level of premultiplied RGBA pixels, filtered the way the reference
// software rasteriser's own mipmap generation filters (bilinear at each new texel's centre,
// weights in 1/256 steps), so pictures look the same whichever made the levels.
Picture HalveForMip(const Picture& level);
// The same into `to`, which holds max(1, w/2) x max(1, h/2) pixels.
void HalveForMip(const uint8_t* from, int width, int height, uint8_t* to);

struct MipLevel {
    int width = 0, height = 0;
    size_t offset = 0;  // into PreparedSprite::rgba
};

// A sprite made ready for the GL thread: premultiplied levels, the full size first, all in
// one buffer (a sprite first shown mid-play costs two allocations, not one per level).
struct PreparedSprite {
    std::vector<MipLevel> levels;  // empty: the sprite could not be loaded
    std::vector<uint8_t> rgba;     // emptied once uploaded
    std::vector<uint8_t> encoded;  // the file as read, to decode again after a lost context
    std::string problem;  // why not, for the log
    int border = 0;            // the declared slice border, 0 when none
    std::string sliceProblem;  // why a declared border was refused, for the log
    bool noArtFolder = false;
    const uint8_t* pixels(size_t level) const { return rgba.data() + levels[level].offset; }
};
PreparedSprite PrepareSprite(const std::string& artDir, const std::string& resourcePath);
// The levels again from the file's bytes kept in `sprite` (after a lost context).
void DecodeAgain(PreparedSprite& sprite);

std::string ArtDirectory();

class SpriteCache {
public:
    explicit SpriteCache(std::string artDir = ArtDirectory()) : artDir_(std::move(artDir)) {
        loaded_.reserve(kSpritesExpected);
    }
    ~SpriteCache();
    SpriteCache(const SpriteCache&) = delete;
    SpriteCache& operator=(const SpriteCache&) = delete;

    // How much a frame waits for a prefetched sprite it is about to draw.
    enum class Need {
        FirstFrame,  // the first frame shows them: Get waits for the worker
        Later,       // a screen may show them: the worker gives way to frames, and a frame
                     // that draws one before the worker is done decodes that one itself
    };
    // Starts preparing these sprites on a worker thread (in a page: at once for the first
    // frame, one a slice between frames for later); returns at once.
    void Prefetch(std::vector<std::string> resourcePaths, Need need = Need::FirstFrame);
    // A GL context must be current.
    const SpriteTexture& Get(const std::string& resourcePath);
    // Uploads what the workers have finished, if they have; a frame never waits for them
    // here, and uploads about kUploadBytesPerFrame of it (at least one sprite), so a screen's
    // whole art does not land in one frame. A GL context must be current.
    void UploadPrefetched();
    static constexpr size_t kUploadBytesPerFrame = 2u << 20;
    // Canvas pixels to drawable pixels. At half size or less a picture's full-size level is
    // never sampled (the art is drawn one picture pixel to one canvas pixel), so textures
    // start at the next level: a quarter of the memory, the same pixels drawn. A larger
    // scale makes the textures that lack their full size again, as they are drawn.
    // A GL context must be current.
    void SetDrawScale(float canvasToDrawable);
    // Bytes of the textures uploaded (what the driver holds for them).
    size_t TextureBytes() const;
    // Whether the sprite has been prepared here (shown or not, loadable or not).
    bool Knows(const std::string& resourcePath) const { return loaded_.count(resourcePath) != 0; }
    // Prepared here or being prepared on a worker.
    bool Requested(const std::string& resourcePath) const { return Knows(resourcePath) || pending_.count(resourcePath) != 0; }
    // Every sprite asked for is prepared and uploaded (none waits for a worker or an upload).
    bool Settled() const { return batches_.empty() && !toUpload_; }
    // Decoded pixels held on the CPU side, in bytes (uploaded sprites hold none).
    size_t DecodedBytes() const;
    bool Uploaded(const std::string& resourcePath) const {
        const auto it = loaded_.find(resourcePath);
        return it != loaded_.end() && it->second.uploaded;
    }
    // The GL context is gone with every texture in it: forget their names; the next Get
    // decodes again from the file bytes kept here and uploads.
    void ForgetTextures();
    const std::string& artDir() const { return artDir_; }

private:
    struct Entry {
        PreparedSprite pixels;
        SpriteTexture texture;
        bool uploaded = false;
        size_t firstLevel = 0;  // the level the texture starts at
    };
    using Loaded = std::unordered_map<std::string, Entry>;
    // Entries made on the worker, so that taking them in allocates nothing on the frame's
    // thread: a screen's art arrives in the middle of play.
    using Prepared = std::vector<Loaded::node_type>;
    // More than the game's art, so taking sprites in never grows the table during play.
    static constexpr size_t kSpritesExpected = 256;
    struct Batch {
        std::future<Prepared> result;
        Need need = Need::FirstFrame;
    };
    // Takes in every finished batch; with `wait`, waits for the first frame's first.
    void TakePrefetched(bool waitForFirstFrame);
    void Take(Prepared prepared);
    void Upload(Entry& e);

    std::string artDir_;
    Loaded loaded_;
    std::vector<Batch> batches_;
    std::unordered_set<std::string> pending_;  // in a batch not taken in yet
    bool toUpload_ = false;                    // taken in, not uploaded yet
    size_t firstLevel_ = 0;                    // what uploads start at now
    bool warnedNoArt_ = false;
};

}  // namespace eng::desktop

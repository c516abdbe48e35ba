// The rasterised art: every sprite the scene registers, and every SVG we keep, has a picture
// that decodes, drawn from an SVG of ours; the buttons that may be drawn sliced stretch cleanly.
#include <gtest/gtest.h>

#include <stb_image.h>

#include <algorithm>
#include <filesystem>
#include <memory>
#include <string>

#include "app/GameScene.h"
#include "platform/World.h"
#include "platform/desktop/SpriteCache.h"

namespace fs = std::filesystem;

namespace {

struct Picture {
    int w = 0, h = 0;
    std::unique_ptr<unsigned char, void (*)(void*)> px{nullptr, stbi_image_free};
    const unsigned char* at(int x, int y) const { return px.get() + 4 * (static_cast<size_t>(y) * w + x); }
};

Picture Load(const std::string& file) {
    Picture p;
    int channels = 0;
    p.px.reset(stbi_load(file.c_str(), &p.w, &p.h, &channels, 4));
    return p;
}

std::string PngOf(const std::string& resourcePath) { return std::string(STAIRHOP_ART_DIR) + "/" + resourcePath + ".png"; }

// The slice border the build wrote beside a picture from its SVG; 0 when it has none.
int SliceBorderOf(const std::string& resourcePath, int width, int height) {
    int border = 0;
    std::string why;
    const std::string file = std::string(STAIRHOP_ART_DIR) + "/" + resourcePath + ".slice";
    EXPECT_TRUE(eng::desktop::ReadSliceBorder(file, width, height, &border, &why)) << file << ": " << why;
    return border;
}

// A picture that decodes, reads at 32 px and up, and is not mostly transparent.
void ExpectUsablePicture(const std::string& path) {
    const Picture p = Load(PngOf(path));
    ASSERT_TRUE(p.px) << PngOf(path) << ": " << stbi_failure_reason();
    EXPECT_GE(std::min(p.w, p.h), 64) << path << " reads at 32 px and up";
    int visible = 0;
    for (int y = 0; y < p.h; ++y)
        for (int x = 0; x < p.w; ++x) visible += p.at(x, y)[3] > 60;
    EXPECT_GT(visible, p.w * p.h / 12) << path << " is mostly empty";
    SliceBorderOf(path, p.w, p.h);  // a declared border is one the game can use
}

}  // namespace

TEST(Art, EverySpriteTheSceneRegistersHasADecodablePictureOfOurOwn) {
    eng::World world;
    BuildGameScene(world);
    world.Step(1.f / 60.f);
    const auto& paths = world.resources().spritePaths();
    ASSERT_GE(paths.size(), 50u) << "the screens and unit icons register their sprites";
    for (const auto& [path, sprite] : paths) {
        ASSERT_NE(sprite, nullptr) << path;
        EXPECT_TRUE(fs::exists(std::string(STAIRHOP_ART_SOURCE_DIR) + "/" + path + ".svg")) << path;
        ExpectUsablePicture(path);
    }
    const Picture icon = Load(std::string(STAIRHOP_ART_DIR) + "/icon.png");
    ASSERT_TRUE(icon.px);
    EXPECT_EQ(icon.w, 256);
    EXPECT_EQ(icon.h, 256);
}

// Sprites may be drawn before any screen registers them, so every SVG we keep must come out
// as a usable picture, registered or not.
TEST(Art, EverySvgWeKeepRasterisesToAUsablePicture) {
    const fs::path source(STAIRHOP_ART_SOURCE_DIR);
    int svgs = 0;
    for (const auto& entry : fs::recursive_directory_iterator(source / "Image")) {
        if (entry.path().extension() != ".svg") continue;
        ++svgs;
        ExpectUsablePicture(fs::relative(entry.path(), source).replace_extension().generic_string());
    }
    EXPECT_GE(svgs, 50) << "the art sources are found under " << source;
}

// The software rasteriser compiles the sprite shader once per kind of texture, and a side
// that is a power of two makes a kind of its own: one such picture on a screen costs that
// screen's first frame a second compile. The white texture of plain boxes is of the same kind.
TEST(Art, NoPictureHasASideThatIsAPowerOfTwo) {
    const fs::path source(STAIRHOP_ART_SOURCE_DIR);
    auto powerOfTwo = [](int n) { return n > 0 && (n & (n - 1)) == 0; };
    for (const auto& entry : fs::recursive_directory_iterator(source / "Image")) {
        if (entry.path().extension() != ".svg") continue;
        const std::string path = fs::relative(entry.path(), source).replace_extension().generic_string();
        const Picture p = Load(PngOf(path));
        ASSERT_TRUE(p.px) << path;
        EXPECT_FALSE(powerOfTwo(p.w) || powerOfTwo(p.h))
            << path << " is " << p.w << "x" << p.h << ": declare a size in its SVG with neither side a power of two";
    }
}

// The settings draw the on-mark over the middle of the sound buttons; their icon keeps clear
// of it so a switched-on button still shows what it switches.
TEST(Art, SoundButtonsLeaveTheMiddleToTheOnMark) {
    for (const char* name : {"Bgm", "Sfx"}) {
        const Picture p = Load(PngOf(std::string("Image/UI/") + name));
        ASSERT_TRUE(p.px) << name;
        const int cx = p.w / 2, cy = p.h / 2, r = p.w * 16 / 100;
        for (int y = cy - r; y <= cy + r; ++y)
            for (int x = cx - r; x <= cx + r; ++x) {
                if ((x - cx) * (x - cx) + (y - cy) * (y - cy) > r * r) continue;
                const unsigned char* c = p.at(x, y);
                ASSERT_FALSE(c[0] > 200 && c[1] > 200 && c[2] > 200)
                    << name << ": icon ink under the on-mark at " << x << "," << y;
            }
    }
}

TEST(Art, SliceableButtonsHaveRoundCornersAndAnEvenMiddle) {
    struct Case {
        const char* name;
        bool evenRows;  // also stretches up and down without a seam
    };
    const Case cases[] = {{"ButtonGreen", true}, {"ButtonYellow", true}, {"ButtonPlain", true}, {"ButtonClear", true},
                          {"ButtonStart", true}, {"Popup", true},       {"HouseAdFrame", true}, {"BuffButton", false}};
    for (const Case& c : cases) {
        const Picture p = Load(PngOf(std::string("Image/UI/") + c.name));
        ASSERT_TRUE(p.px) << c.name;
        EXPECT_EQ(p.at(0, 0)[3], 0) << c.name << ": the corner is round";
        EXPECT_EQ(p.at(p.w - 1, p.h - 1)[3], 0) << c.name;
        auto same = [&](int x0, int y0, int x1, int y1) {
            for (int ch = 0; ch < 4; ++ch)
                if (std::abs(p.at(x0, y0)[ch] - p.at(x1, y1)[ch]) > 2) return false;
            return true;
        };
        // Inside the slice border the picture is alike along each stretched direction, so
        // stretching the middle keeps the look.
        const int b = SliceBorderOf(std::string("Image/UI/") + c.name, p.w, p.h);
        ASSERT_GT(b, 0) << c.name << " declares its slice border (data-slice on its SVG)";
        for (int y = 0; y < p.h; y += 3)
            for (int x = b; x < p.w - b; x += 7)
                ASSERT_TRUE(same(b, y, x, y)) << c.name << " at " << x << "," << y;
        if (!c.evenRows) continue;
        for (int x = 0; x < p.w; x += 3)
            for (int y = b; y < p.h - b; y += 3)
                ASSERT_TRUE(same(x, b, x, y)) << c.name << " at " << x << "," << y;
    }
}

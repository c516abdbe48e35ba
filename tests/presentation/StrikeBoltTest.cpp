#include "presentation/StrikeBolt.h"

#include <gtest/gtest.h>

#include <string>

namespace {

// A strike effect with its bolt and flash, as the electric floors carry it.
struct StrikeWorld : ::testing::Test {
    eng::World world;
    eng::GameObject* strikeGo = nullptr;
    eng::ParticleSystem* strike = nullptr;
    eng::GameObject* bolt = nullptr;
    eng::GameObject* flash = nullptr;

    StrikeWorld() {
        eng::World::ConstructionScope scope(world);
        strikeGo = world.CreateGameObject("Strike");
        strike = strikeGo->AddComponent<eng::ParticleSystem>();
        strike->duration = 0.6f;
        bolt = world.CreateGameObject("Bolt", strikeGo->transform());
        flash = world.CreateGameObject("Flash", strikeGo->transform());
        auto* show = strikeGo->AddComponent<StrikeBolt>();
        show->FxStrike = strike;
        show->GoBolt = bolt;
        show->GoFlash = flash;
    }
    // Steps whole frames until the effect has played for about `seconds`.
    void PlayFor(float seconds) {
        constexpr float kFrame = 1.f / 100.f;
        while (strike->playbackTime() + kFrame * 0.5f < seconds) world.Step(kFrame);
        world.Step(kFrame);  // the frame that shows that moment
    }
};

TEST_F(StrikeWorld, NothingShowsUntilAStrikePlays) {
    world.Step(1.f / 60.f);
    EXPECT_FALSE(bolt->activeSelf());
    EXPECT_FALSE(flash->activeSelf());
}

// The bolt flickers once and goes; the flash spreads a little longer; after the strike nothing
// is left standing in the world, though the effect's particles may still be playing.
TEST_F(StrikeWorld, ABoltFlickersThenGoesAndTheFlashSpreadsAndGoes) {
    struct Moment {
        float time;
        bool bolt, flash;
    };
    const Moment moments[] = {{0.03f, true, true}, {0.09f, false, true}, {0.2f, true, true},
                              {0.35f, false, true}, {0.5f, false, false}};
    strike->Play();
    float lastScale = 0.f;
    for (const Moment& m : moments) {
        PlayFor(m.time);
        SCOPED_TRACE("at " + std::to_string(strike->playbackTime()) + " s");
        EXPECT_TRUE(strike->isPlaying());
        EXPECT_EQ(bolt->activeSelf(), m.bolt);
        EXPECT_EQ(flash->activeSelf(), m.flash);
        if (m.flash) {
            const float scale = flash->transform()->localScale().x;
            EXPECT_GT(scale, lastScale) << "the flash keeps spreading";
            lastScale = scale;
        }
    }
    // A second strike shows again from its start.
    strike->Stop();
    strike->Play();
    PlayFor(0.03f);
    EXPECT_TRUE(bolt->activeSelf());
    EXPECT_LT(flash->transform()->localScale().x, lastScale);
}

}  // namespace

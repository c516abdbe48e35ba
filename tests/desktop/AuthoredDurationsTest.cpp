// The effects and units the scene authors say how long they play out, and what they say is
// what the drawing shows: each is measured here from the draw list (or the motion it is
// drawn with), never from the numbers the scene sets.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <functional>
#include <string>
#include <vector>

#include "app/commands/HeadlessStage.h"
#include "library/GameUtility.h"
#include "platform/World.h"
#include "platform/desktop/SceneCollector.h"
#include "presentation/GameCameraManager.h"
#include "presentation/ResourceManager.h"
#include "stage/FxElectric.h"
#include "stage/RaceUnit.h"

namespace eng::desktop {
namespace {

constexpr float kDt = HeadlessGame::kFrameDt;

HeadlessStage Lobby() {
    RunRequest r;
    r.stage = 1;
    std::string message;
    return HeadlessStage(r, &message);
}

// Sparks wholly outside the view are not drawn, and the lobby's close view misses effects
// the game shows elsewhere (the result coins by their counter, the fireworks above the
// road): a view wide enough for every effect's spread measures each one whole, held there
// with the camera's rig, which eases the view back to the lobby's, switched off.
void SeeEveryEffect(World& w) {
    if (GameCameraManager* rig = w.FindObjectOfType<GameCameraManager>()) rig->setEnabled(false);
    if (Camera* cam = Camera::main()) cam->orthographicSize = 100.f;
}

// The last moment after Play at which any particle of the world is drawn, to the frame.
float DrawnSeconds(HeadlessStage& game, ParticleSystem* fx) {
    SceneCollector collector;
    DrawList list;
    fx->Stop();
    fx->Play();
    float last = -1.f;
    for (int frame = 0; frame <= 10 * 60; ++frame) {
        collector.Collect(game.world(), {}, list);
        if (!list.billboards.empty()) last = static_cast<float>(frame) * kDt;
        else if (!fx->isPlaying()) break;
        game.Step();
    }
    return last;
}

// The shortest time after which the motion a state is drawn with comes round again: the
// first deep dip of its distance from where it started, sampled finely.
float DrawnPeriod(const std::string& state) {
    constexpr float kStep = 1.f / 1200.f;
    const float starts[] = {0.f, 0.13f, 0.37f, 0.71f};
    const auto distance = [&](float period) {
        float worst = 0.f;
        for (float t : starts) {
            const glm::mat4 a = AnimatorMotion(state, t), b = AnimatorMotion(state, t + period);
            for (int c = 0; c < 4; ++c)
                for (int r = 0; r < 4; ++r) worst = std::max(worst, std::abs(a[c][r] - b[c][r]));
        }
        return worst;
    };
    float widest = 0.f;
    for (int n = 1; n < 1200 * 4; ++n) {
        const float period = static_cast<float>(n) * kStep;
        const float here = distance(period);
        widest = std::max(widest, here);
        if (widest > 0.f && here < 0.05f * widest && here <= distance(period - kStep) && here <= distance(period + kStep))
            return period;
    }
    return -1.f;
}

// How long a unit playing the state keeps its blob shadow: a tumbling unit's fades away as
// it leaves the road.
float ShadowSeconds(HeadlessStage& game, Animator* animator, const std::string& state) {
    const glm::vec3 spot{40.f, 0.f, 40.f};
    animator->transform()->setPosition(spot);
    animator->Play(state);
    SceneCollector collector;
    DrawList list;
    for (int frame = 0; frame <= 10 * 60; ++frame) {
        collector.Collect(game.world(), {}, list);
        const bool shadowed = std::any_of(list.shadows.begin(), list.shadows.end(), [&](const BlobShadow& s) {
            return glm::distance(glm::vec2(s.center.x, s.center.z), glm::vec2(spot.x, spot.z)) < 0.1f;
        });
        if (!shadowed) return static_cast<float>(frame) * kDt;
        animator->transform()->setPosition(spot);
        game.Step();
    }
    return -1.f;
}

TEST(AuthoredDurations, EachEffectSaysHowLongItsParticlesAreDrawn) {
    HeadlessStage game = Lobby();
    SeeEveryEffect(game.world());
    World& w = game.world();
    ResourceManager& res = *game.scene().resources;
    SceneCollector collector;
    DrawList list;
    collector.Collect(w, {}, list);
    ASSERT_TRUE(list.billboards.empty()) << "the lobby draws no particles of its own, so each effect is measured alone";

    const auto built = [&w](const Prefab* prefab) { return w.Instantiate(prefab)->GetComponent<ParticleSystem>(); };
    const auto strike = [&] {
        FxElectric* elec = w.Instantiate(res.GoResFxElectric)->GetComponent<FxElectric>();
        // Its crackle plays for as long as the floor is live, and it warns of the next
        // strike on its own: off the road, with neither, the strike alone is measured.
        elec->setEnabled(false);
        elec->FxElecLoop->gameObject()->SetActive(false);
        elec->FxElecWarning->gameObject()->SetActive(false);
        return elec->FxExplosion.get();
    };
    const struct {
        const char* what;
        std::function<ParticleSystem*()> make;
        bool made;  // built for the case, destroyed after it
    } cases[] = {
        {"item gain", [&] { return built(res.GoResFxGainItem); }, true},
        {"coin gain", [&] { return built(res.GoResFxGainCoin); }, true},
        {"freeze end", [&] { return built(res.GoResFxFreezeDisappear); }, true},
        {"racer hit", [&] { return built(res.GoResFxHitRacer); }, true},
        {"coin firework", [&] { return built(res.GoResFxCoinFirework); }, true},
        {"result coins", [&] { return built(res.GoResFxResCoin); }, true},
        {"thunder strike", strike, true},
        {"explosion", [&] { return res.FxExplosion.get(); }, false},
        {"player dust", [&] { return res.PooledFxPlayerDustList.at(0).get(); }, false},
        {"enemy dust", [&] { return res.PooledFxEnemyDustList.at(0).get(); }, false},
    };
    for (const auto& c : cases) {
        ParticleSystem* fx = c.make();
        ASSERT_NE(fx, nullptr) << c.what;
        const float drawn = DrawnSeconds(game, fx);
        EXPECT_GT(drawn, 0.f) << c.what << " draws particles";
        EXPECT_NEAR(GameUtility::GetMaxParticleDuration(fx->gameObject()), drawn, kDt + 1e-4f) << c.what;
        GameObject* root = fx->transform()->root()->gameObject();
        if (c.made) w.DestroyImmediate(root);
    }
}

TEST(AuthoredDurations, EachUnitsClipsLastAsLongAsTheirMotionIsDrawn) {
    HeadlessStage game = Lobby();
    World& w = game.world();
    ResourceManager& res = *game.scene().resources;
    ASSERT_FALSE(res.GoResPlayerList.empty());
    ASSERT_FALSE(res.PooledRaceUnitList.empty());

    // A looping state lasts one round of its motion; the tumble off the road lasts until
    // the unit's shadow has gone with it.
    const auto drawn = [&](Animator* animator, const std::string& state) {
        return state == "falling" ? ShadowSeconds(game, animator, state) : DrawnPeriod(state);
    };
    const auto racer = [&] {
        RaceUnit* unit = res.PooledRaceUnitList[0].get();
        unit->gameObject()->SetActive(true);
        return unit->gameObject();
    };
    const struct {
        const char* what;
        std::function<GameObject*()> make;
        std::vector<std::string> states;
    } cases[] = {
        {"player", [&] { return w.Instantiate(res.GoResPlayerList.front()); }, {"Idle", "hello", "falling"}},
        {"last character", [&] { return w.Instantiate(res.GoResPlayerList.back()); }, {"Idle", "hello", "falling"}},
        {"racer", racer, {"Idle", "falling"}},
        {"chaser", [&] { return w.Instantiate(w.resources().LoadPrefab("Prefabs/Enemies/Theme1/Fox")); }, {"Idle"}},
        {"sheep", [&] { return w.Instantiate(res.GoResSheepUnit); }, {"Idle"}},
    };
    for (const auto& c : cases) {
        GameObject* unit = c.make();
        ASSERT_NE(unit, nullptr) << c.what;
        Animator* animator = unit->GetComponentInChildren<Animator>(true);
        ASSERT_NE(animator, nullptr) << c.what;
        ASSERT_EQ(animator->stateCount(), static_cast<int>(c.states.size())) << c.what;
        float longest = 0.f;
        for (const std::string& state : c.states) {
            const float seconds = drawn(animator, state);
            ASSERT_GT(seconds, 0.f) << c.what << " " << state;
            // The shadow is measured to the frame, a motion's round to a finer step.
            EXPECT_NEAR(animator->stateLength(state), seconds, state == "falling" ? kDt + 0.011f : 2.f / 1200.f)
                << c.what << " " << state;
            longest = std::max(longest, animator->stateLength(state));
        }
        EXPECT_FLOAT_EQ(GameUtility::GetMaxParticleDuration(unit), longest) << c.what;
        unit->SetActive(false);
    }
}

// The pools take an effect back on their own after a fixed wait: never while it still draws.
TEST(AuthoredDurations, APooledEffectIsTakenBackOnlyAfterItsParticlesAreGone) {
    HeadlessStage game = Lobby();
    SeeEveryEffect(game.world());
    ResourceManager& res = *game.scene().resources;
    const struct {
        const char* what;
        std::function<ParticleSystem*()> lend;
        std::function<size_t()> lent;
    } cases[] = {
        {"item gain", [&] { return res.GetPooledGainFx(); }, [&] { return res.UsedGainFxList().size(); }},
        {"coin gain", [&] { return res.GetPooledCoinGainFx(); }, [&] { return res.UsedCoinGainFxList().size(); }},
        {"freeze end", [&] { return res.GetPooledFreezeDisappearFx(); },
         [&] { return res.UsedFreezeDisappearFxList().size(); }},
        {"racer hit", [&] { return res.GetPooledHitRacerFx(); }, [&] { return res.UsedHitRacerFxList().size(); }},
        {"coin firework", [&] { return res.GetPooledCoinFireworkFx(); },
         [&] { return res.UsedCoinFireworkFxList().size(); }},
    };
    SceneCollector collector;
    DrawList list;
    for (const auto& c : cases) {
        ParticleSystem* fx = c.lend();
        ASSERT_NE(fx, nullptr) << c.what;
        fx->Play();
        const float drawsFor = GameUtility::GetMaxParticleDuration(fx->gameObject());
        float lastDrawn = -1.f, back = -1.f;
        for (int frame = 0; frame <= 10 * 60 && back < 0.f; ++frame) {
            collector.Collect(game.world(), {}, list);
            if (!list.billboards.empty()) lastDrawn = static_cast<float>(frame) * kDt;
            if (c.lent() == 0) back = static_cast<float>(frame) * kDt;
            game.Step();
        }
        ASSERT_GE(back, 0.f) << c.what << " is taken back";
        EXPECT_GT(lastDrawn, 0.f) << c.what;
        EXPECT_LT(lastDrawn, back) << c.what << " is still drawn when taken back";
        EXPECT_LE(drawsFor, back) << c.what << " says it plays out after it is taken back";
    }
}

}  // namespace
}  // namespace eng::desktop

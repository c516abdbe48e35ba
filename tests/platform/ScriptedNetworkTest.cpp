/*
 * Drives the scripted advert network inside a World and checks how it chooses its answers. Loads
 * are answered through callbacks while the world steps, so LoadMany requests an advert, runs some
 * frames and lets the callbacks note the outcome before the next request. The answers come from
 * queued fills or from seeded rates.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "platform/World.h"
#include "platform/ads/ScriptedNetwork.h"

namespace {

using eng::ads::AdKind;
using eng::ads::ScriptedFill;

// Loads `count` rewarded adverts one after another; "L" for each that loaded, "F" for each
// whose load failed.
std::string LoadMany(eng::ads::ScriptedNetwork& sdk, eng::World& world, int count) {
    std::string outcomes;
    sdk.Events(AdKind::Rewarded).onLoaded = [&](const std::string&, const eng::ads::AdInfo&) { outcomes += 'L'; };
    sdk.Events(AdKind::Rewarded).onLoadFailed = [&](const std::string&, const eng::ads::ErrorInfo&) { outcomes += 'F'; };
    for (int i = 0; i < count; ++i) {
        sdk.Load(AdKind::Rewarded, "unit");
        // The answer gets 0.2 s to arrive before the next load, which keeps outcomes in request
        // order.
        world.RunFor(0.2f, 0.05f);
    }
    return outcomes;
}

TEST(ScriptedNetwork, SeededRatesRepeatAndHoldTheirShare) {
    std::string runs[2];
    for (std::string& run : runs) {
        eng::World world;
        auto* sdk = static_cast<eng::ads::ScriptedNetwork*>(eng::ads::InstallNetwork(world, eng::ads::NetworkKind::Scripted));
        world.Step(0.05f);
        sdk->SetRates({.noFill = 0.3f, .loadFailure = 0.2f}, 42);
        run = LoadMany(*sdk, world, 400);
    }
    EXPECT_EQ(runs[0], runs[1]) << "the same seed, the same answers";
    ASSERT_EQ(runs[0].size(), 400u);
    const auto failed = std::count(runs[0].begin(), runs[0].end(), 'F');
    // Rates of 0.3 and 0.2 add up to half, so about 200 of 400 loads should fail; the bounds lie
    // 40 away, four standard deviations of 10.
    EXPECT_GT(failed, 160);
    EXPECT_LT(failed, 240);
}

TEST(ScriptedNetwork, QueuedFillsComeFirstAndThenItFills) {
    eng::World world;
    auto* sdk = static_cast<eng::ads::ScriptedNetwork*>(eng::ads::InstallNetwork(world, eng::ads::NetworkKind::Scripted));
    world.Step(0.05f);
    sdk->Push(AdKind::Rewarded, ScriptedFill::NoFill);
    sdk->Push(AdKind::Rewarded, ScriptedFill::LoadFailure);
    sdk->Push(AdKind::Interstitial, ScriptedFill::NoFill);  // another kind's queue
    // The two queued entries fail, then the empty queue lets the last two load. The interstitial
    // entry is not used up by rewarded loads.
    EXPECT_EQ(LoadMany(*sdk, world, 4), "FFLL");
    EXPECT_FALSE(sdk->IsReady(AdKind::Rewarded, "other unit"));
    EXPECT_TRUE(sdk->IsReady(AdKind::Rewarded, "unit"));
    // Names convert to a fill and back unchanged, while an unknown name gives a result that tests
    // false.
    for (const char* name : {"fill", "no-fill", "load-failure", "show-failure", "slow-load", "close-before-reward"})
        EXPECT_EQ(eng::ads::ScriptedFillName(*eng::ads::ParseScriptedFill(name)), std::string(name));
    EXPECT_FALSE(eng::ads::ParseScriptedFill("sometimes"));
}

}  // namespace

/*
 * Checks how a GameSetting is built from JSON text and how its advert entries are then looked up
 * by media name and OS. Parse turns a literal text into settings when the text should be accepted;
 * the refusal cases call FromJson directly to read its error text. The last test loads the asset
 * through Shipped instead, so it depends on the real content and not on a literal.
 */
#include <gtest/gtest.h>

#include <string>

#include "services/GameSetting.h"

namespace {

using VexorLab::ADTYPE;
using VexorLab::GameSetting;
using VexorLab::OSType;

// A refused text fails the expectation but does not stop the test. The caller then gets a default
// GameSetting, so its lookups still run instead of reading an empty optional.
GameSetting Parse(const std::string& text) {
    std::string error;
    auto s = GameSetting::FromJson(text, "test.json", &error);
    EXPECT_TRUE(s) << error;
    return s ? *s : GameSetting{};
}

// The order and the gaps matter. The IOS entry comes before the AOS one, so a lookup that ignored
// the OS would give "ios-key". The first entry has an empty placement array while the third has
// none at all.
const char* kTwoNetworks = R"({
  "SharedInfo": {
    "playStoreURL": "market://details?id=test",
    "adsData": [
      {"mediaName": "Mediation", "adOSType": "IOS", "appID": "ios-key", "adPlacements": []},
      {"mediaName": "Mediation", "adOSType": "AOS", "appID": "aos-key",
       "adPlacements": [{"adType": "RewardedVidio", "placementID": "first"},
                        {"adType": "Banner", "placementID": "strip"},
                        {"adType": "RewardedVidio", "placementID": "second"}]},
      {"mediaName": "", "adOSType": "IOS", "appID": "anything-ios"}
    ]
  }
})";

TEST(GameSetting, MediaNamesMatchByContainmentIgnoringCaseAndOs) {
    const GameSetting s = Parse(kTwoNetworks);
    struct Case {
        const char* requested;
        OSType os;
        const char* appId;  // "" for no entry
    };
    const Case cases[] = {
        {"Mediation", OSType::AOS, "aos-key"},
        {"VexorLab.MediationController", OSType::AOS, "aos-key"},  // a namespace prefix still matches
        {"vexorlab.MEDIATION", OSType::AOS, "aos-key"},
        {"Mediation", OSType::IOS, "ios-key"},                     // the first IOS entry in order
        {"Unrelated", OSType::IOS, "anything-ios"},                // an empty name matches every IOS request
        {"Unrelated", OSType::AOS, ""},
        {"Media", OSType::AOS, ""},                                // the request must contain the entry's name
    };
    for (const Case& c : cases) {
        EXPECT_EQ(s.GetAdAppID(c.requested, c.os), c.appId) << c.requested;
        // The pointer and the key must agree: an expected "" means that no entry was found, not an
        // entry with a blank key.
        EXPECT_EQ(s.GetAdData(c.requested, c.os) != nullptr, std::string(c.appId) != "") << c.requested;
    }
    // Without an OS argument the AOS entry is used, although the IOS one is first in the list.
    EXPECT_EQ(s.GetAdAppID("VexorLab.Mediation"), "aos-key");
    EXPECT_EQ(s.StoreURL(), "market://details?id=test");
}

TEST(GameSetting, PlacementLookupsUseTheAndroidEntry) {
    const GameSetting s = Parse(kTwoNetworks);
    // Two placements share this type, and the earlier one in the array wins.
    EXPECT_EQ(s.GetAdPlacementId("Mediation", ADTYPE::RewardedVidio), "first");
    EXPECT_EQ(s.GetAdPlacementId("Mediation", ADTYPE::Banner), "strip");
    EXPECT_EQ(s.GetAdPlacementId("Mediation", ADTYPE::InterstitialVidio), "");
    ASSERT_NE(s.GetAdPlacementIds("Mediation"), nullptr);
    EXPECT_EQ(s.GetAdPlacementIds("Mediation")->size(), 3u);
    // An empty array gives a list of size zero, while a missing one gives null, so callers must
    // tell the two apart.
    ASSERT_NE(s.GetAdPlacementIds("Mediation", OSType::IOS), nullptr);
    EXPECT_TRUE(s.GetAdPlacementIds("Mediation", OSType::IOS)->empty());
    EXPECT_EQ(s.GetAdPlacementIds("Unrelated", OSType::IOS), nullptr) << "that entry has no placement array";
    EXPECT_EQ(Parse("{}").GetAdData("Mediation", OSType::AOS), nullptr);
}

TEST(GameSetting, BadAssetsAreRefusedNamingWhatAndWhere) {
    struct Case {
        const char* text;
        const char* fault;
    };
    // Each fault is compared whole, path included. Indexes count from zero, and a placement
    // without adType is accepted: in the "Video" case the empty first placement passes and the
    // fault is at adPlacements[1].
    const Case cases[] = {
        {"{ not json", "test.json: not valid JSON"},
        {"[1, 2]", "test.json: the top level must be an object"},
        {R"({"SharedInfo": {"adsData": {}}})", "test.json: GameSetting.SharedInfo.adsData must be an array"},
        {R"({"SharedInfo": {"adsData": [{"mediaName": 5}]}})",
         "test.json: GameSetting.SharedInfo.adsData[0].mediaName must be a text"},
        {R"({"SharedInfo": {"adsData": [{"adPlacements": [{}, {"adType": "Video"}]}]}})",
         "test.json: GameSetting.SharedInfo.adsData[0].adPlacements[1].adType is \"Video\"; expected one of "
         "RewardedVidio, InterstitialVidio, Banner, RewardedInterstitialVidio, MREC"},
        {R"({"BuildTarget": 3})", "test.json: GameSetting.BuildTarget is 3; expected one of DEV, PRODUCTION"},
    };
    for (const Case& c : cases) {
        std::string error;
        EXPECT_FALSE(GameSetting::FromJson(c.text, "test.json", &error)) << c.text;
        EXPECT_EQ(error, c.fault);
    }
}

TEST(GameSetting, TheShippedAssetCarriesTheMediationNetworkAndTheStoreLink) {
    std::string error;
    const GameSetting* s = GameSetting::Shipped(&error);
    ASSERT_NE(s, nullptr) << error;
    EXPECT_EQ(s->BuildTarget, GameSetting::Target::PRODUCTION);
    EXPECT_EQ(s->AdNetwork, "house");
    EXPECT_FALSE(s->GetAdPlacementId("VexorLab.Mediation", ADTYPE::RewardedVidio).empty());
    // Searching backwards from position 0 can only match at the start, so this is a prefix test.
    EXPECT_EQ(s->StoreURL().rfind("market://", 0), 0u);
}

}  // namespace

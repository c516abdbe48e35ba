/*
 * Plays a stage with advert settings that are missing or incomplete and checks that the game stays
 * playable. Each case supplies the settings and a piece of the log message they must cause. The
 * test then follows one session in order: the character offer, a cleared stage with its plain
 * reward, and a lost run, with the advert choice disabled or absent at each stop.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "data/GameDataManager.h"
#include "platform/Log.h"
#include "services/GameAdsHelper.h"
#include "tests/support/StageFixture.h"
#include "tests/ui/UiTestTables.h"
#include "ui/GameUIManager.h"

namespace {

// Looks at the whole parent chain, so an active object under an inactive parent counts as hidden.
bool Shown(const eng::Ref<eng::GameObject>& go) { return go && go->activeInHierarchy(); }
bool Clickable(const eng::GameObject* go) {
    const eng::Button* b = go ? go->GetComponent<eng::Button>() : nullptr;
    return b && b->interactable;
}

struct BadSettings {
    const char* name;
    std::optional<std::string> json;  // none: no settings asset at all
    const char* logged;
};

class WithoutUsableSettings : public ::testing::TestWithParam<BadSettings> {};

// The game plays on with adverts unavailable, and the advert offers say so.
TEST_P(WithoutUsableSettings, TheGamePlaysAndTheAdvertOffersSaySo) {
    const BadSettings& c = GetParam();
    // The helper receives a raw pointer into this optional. It is declared before the fixture and
    // so destroyed after it, which keeps the pointer valid for the fixture's whole life.
    std::optional<VexorLab::GameSetting> settings;
    if (c.json) {
        std::string error;
        settings = VexorLab::GameSetting::FromJson(*c.json, "GameSetting.json", &error);
        ASSERT_TRUE(settings) << error;
    }
    std::vector<std::string> lines;
    // Capture has to begin before the fixture is built, because the settings are judged while the
    // scene starts. It is switched off right afterwards, so later messages don't reach the list.
    eng::Log::Capture(&lines);
    StageFixture f({.stage = 1,
                    .character = uitest::kCoinOnly,
                    .prefs = [](eng::PreferenceStore& p) { p.SetString("s22characterInven", "1"); },
                    .beforeStart = [&](GameScene& scene) { scene.ads->settings = settings ? &*settings : nullptr; }});
    eng::Log::Capture(nullptr);
    EXPECT_TRUE(std::any_of(lines.begin(), lines.end(), [&](const std::string& l) { return l.find(c.logged) != std::string::npos; }))
        << c.name;
    GameUIManager* ui = f.scene().ui.get();
    GameDataManager* data = f.scene().data.get();
    EXPECT_FALSE(f.scene().ads->IsAdsAvailable());

    data->SetCurrCharacter(uitest::kAdsPriced);
    ui->OnChangePlayer();
    EXPECT_EQ(ui->TxtPriceAds->text, GameUIManager::kNoAdsText);
    EXPECT_FALSE(Clickable(ui->GoPlayerAdsBuyingBtn.get()));
    ui->OnClickAdsPlayer();
    EXPECT_EQ(data->GetAdsViewCountForCharacter(uitest::kAdsPriced), 0) << "no advert, no count";
    EXPECT_EQ(f.world().time().timeScale, 1.f);
    // Back to the character the fixture began with, since the advert-priced one was not obtained.
    data->SetCurrCharacter(uitest::kCoinOnly);
    f.main().InitPlayer();
    ui->OnChangePlayer();

    // A clear: the advert button says so, the plain reward pays, the screen goes on.
    f.PressStart();
    ASSERT_TRUE(f.PlayPerfect(60.f));
    ASSERT_TRUE(f.Outcome().isSuccess);
    // Read after the clear and before the reward, so the later difference is exactly LuckyReward
    // and excludes coins earned during the climb.
    const int coins = data->Gold();
    ASSERT_TRUE(f.RunUntil([&] { return Shown(ui->GoRewardBtnParent); }, 12.f));
    EXPECT_EQ(ui->TxtAdsBonusRewardBtn->text, GameUIManager::kNoAdsText);
    EXPECT_FALSE(Clickable(ui->ImgAdsRewardBtn->gameObject()));
    ASSERT_TRUE(f.RunUntil([&] { return Shown(ui->GoRewardBtn); }, 3.1f));
    ASSERT_TRUE(ui->GoRewardBtn->GetComponent<eng::Button>()->Click());
    ASSERT_TRUE(f.RunUntil([&] { return Shown(ui->GoRetryBtn); }, 10.f));
    EXPECT_EQ(data->Gold(), coins + ui->LuckyReward());

    // A failure offers no skip.
    ui->OnClickLobby();
    f.PressStart();
    // Reports a loss directly instead of playing one, which is enough to bring up the result
    // screen.
    f.main().OnResultGame(false);
    EXPECT_FALSE(Shown(ui->GoSkipStageBtn));
    EXPECT_TRUE(Shown(ui->GoRetryBtn));
}

INSTANTIATE_TEST_SUITE_P(
    Adverts, WithoutUsableSettings,
    ::testing::Values(BadSettings{"missing", std::nullopt, "adverts: no settings asset"},
                      BadSettings{"no mediation entry",
                                  std::string(R"({"SharedInfo": {"adsData": [{"mediaName": "VideoAds", "adPlacements": []}]}})"),
                                  "has no AOS entry for the mediation network"},
                      BadSettings{"no placements", std::string(R"({"SharedInfo": {"adsData": [{"mediaName": "Mediation"}]}})"),
                                  "has no adPlacements"}),
    [](const auto& info) {
        std::string name = info.param.name;
        // Case names contain spaces, which gtest does not accept in a test name.
        std::replace(name.begin(), name.end(), ' ', '_');
        return name;
    });

}  // namespace

/*
 * Plays the game's own stages without a window, first inside the test process through
 * HeadlessStage and then by starting the built program. Play joins a stage, a seed and a bot into
 * one PlayResult, which the replay, coin and reward tests compare. RunProgram does the same job
 * for the binary and returns its exit code and both streams. Tests that read prices from
 * GameDataManager build a HeadlessStage first, so that there is a running game to ask.
 */
#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdio>
#include <fstream>
#include <nlohmann/json.hpp>
#include <sstream>

#include "app/bots/Bot.h"
#include "app/commands/DemoCommand.h"
#include "app/commands/HeadlessStage.h"
#include "app/commands/PlayCommand.h"
#include "app/commands/RoadCommand.h"
#include "app/commands/SimCommand.h"
#include "data/GameDataManager.h"
#include "platform/Presentation.h"
#include "ui/GameUIManager.h"
#include "tests/support/TempPath.h"

namespace {

RunRequest Request(int stage, uint64_t seed) {
    RunRequest r;
    r.stage = stage;
    r.seed = seed;
    return r;
}

PlayResult Play(int stage, uint64_t seed, BotKind kind, bool collectReward = true) {
    std::string message;
    HeadlessStage game(Request(stage, seed), &message);
    EXPECT_EQ(message, "");
    // The bot takes the same seed as the road, so stage, seed and kind of bot together settle the
    // whole run.
    auto bot = MakeBot(kind, seed);
    PlayLimits limits;
    limits.collectReward = collectReward;
    return PlayToResult(game, *bot, seed, limits);
}

class EveryShippedStage : public testing::TestWithParam<int> {};

TEST_P(EveryShippedStage, PerfectBotWinsOnSeveralSeeds) {
    const int stage = GetParam();
    for (uint64_t seed : {1u, 2u, 3u}) {
        std::string message;
        HeadlessStage game(Request(stage, seed), &message);
        // Read only to describe a failed run in the message below.
        const StageRules rules = game.Rules();
        auto bot = MakeBot(BotKind::Perfect, seed);
        PlayLimits limits;
        // Only the climb is judged here, so the runs end without collecting the reward.
        limits.collectReward = false;
        const PlayResult r = PlayToResult(game, *bot, seed, limits);
        EXPECT_TRUE(r.success) << "seed " << seed << ": " << DescribeResult(r, rules);
        EXPECT_FALSE(r.timedOut);
    }
}

// Range leaves out its upper end, hence the + 1: with 30 stages it yields 1 to 30, named Stage1 to
// Stage30.
INSTANTIATE_TEST_SUITE_P(Shipped, EveryShippedStage, testing::Range(1, ShippedStageCount() + 1),
                         [](const testing::TestParamInfo<int>& info) { return "Stage" + std::to_string(info.param); });

TEST(HeadlessStage, ArrowKeysClimbAndAWrongTapLosesInEveryMode) {
    for (int stage : {1, 4, 6, 9, 15}) {
        SCOPED_TRACE("stage " + std::to_string(stage));
        std::string message;
        HeadlessStage game(Request(stage, 5), &message);
        game.PressStart();
        // Climb three floors on the road with the arrow keys, then tap the other half of the screen.
        for (int tries = 0; tries < 20 && !game.View().ended && game.View().playerFloor < 3; ++tries) {
            const GameView& v = game.View();
            Tap key;
            key.via = Tap::Via::ArrowKey;
            key.right = v.Under()->NextRight == eRoadType::Road;
            // A locked player gets no key this round. The 12 steps below give a hop time to
            // finish, and 20 rounds bound the loop if the climb gets stuck.
            if (!v.playerLocked) game.Press(key);
            for (int i = 0; i < 12; ++i) game.Step();
        }
        ASSERT_FALSE(game.View().ended);
        // The wrong tap below only proves something if the climb really got to floor 3 and the run
        // is still open.
        ASSERT_EQ(game.View().playerFloor, 3);
        const GameView& v = game.View();
        // The test is turned round on purpose: if the road goes on to the right this is false and
        // taps left, and if it goes left this taps right.
        game.Press(TapHalf(v, v.Under()->NextRight != eRoadType::Road));
        // The fall takes some steps to end the run; the bound turns a run that never ends into a
        // failed check instead of a hang.
        for (int i = 0; i < 120 && !game.View().ended; ++i) game.Step();
        EXPECT_TRUE(game.View().ended);
        EXPECT_FALSE(game.Outcome().success);
    }
}

TEST(HeadlessStage, TheSameRunPlaysTheSameWayAndSeedsChangeTheRoad) {
    for (BotKind kind : {BotKind::Perfect, BotKind::Human, BotKind::Random}) {
        for (int stage : {9, 27}) {
            // The whole JSON text is compared, so a difference in any reported value shows. The
            // human and random bots are included because their choices must come from the seed as
            // well.
            const auto a = PlayResultJson(Play(stage, 21, kind), kind).dump();
            const auto b = PlayResultJson(Play(stage, 21, kind), kind).dump();
            EXPECT_EQ(a, b) << BotKindName(kind) << " stage " << stage;
        }
    }
    // Writes every floor of stage 1 as text, so that two roads can be compared in one go.
    const auto road = [](uint64_t seed) {
        std::string message;
        HeadlessStage game(Request(1, seed), &message);
        std::string text;
        for (const RoadFloorData& d : game.Floors()) text += FloorJson(d).dump();
        return text;
    };
    EXPECT_EQ(road(4), road(4));
    EXPECT_NE(road(4), road(5));
}

TEST(HeadlessStage, CoinsCountEveryCoinPickedUp) {
    // GoldBonus: a coin on every floor below the goal and no stage reward.
    const PlayResult bonus = Play(6, 2, BotKind::Perfect);
    ASSERT_TRUE(bonus.success);
    std::string message;
    HeadlessStage probe(Request(6, 2), &message);
    const int perCoin = GameDataManager::Instance()->GetBuffAppliedCoinPerGold();
    ASSERT_GT(perCoin, 0);
    // The coins lie on floors 1 up to the one before the goal, and the start floor 0 has none: a
    // goal on floor 50 means 49 coins.
    EXPECT_EQ(bonus.coins, probe.Rules().goalFloor - 1);
    // Coins must explain the whole gain, so a stage reward paid by mistake would break this sum.
    EXPECT_EQ(bonus.goldAfter - bonus.goldBefore, bonus.coins * perCoin);
}

TEST(HeadlessStage, GoldAfterAClearHoldsTheCoinsAndTheStageReward) {
    std::string message;
    HeadlessStage probe(Request(1, 3), &message);
    const eng::Button* plain = probe.scene().ui && probe.scene().ui->GoRewardBtn
                                   ? probe.scene().ui->GoRewardBtn->GetComponent<eng::Button>()
                                   : nullptr;
    // Without a click handler the button would pay nothing, and the sums below would fail without
    // showing why.
    ASSERT_TRUE(plain && !plain->onClick.empty()) << "the result screen's plain reward button pays";
    const int perCoin = GameDataManager::Instance()->GetBuffAppliedCoinPerGold();

    // Stage 1 pays a reward of 100, or 150 when the lucky box opens.
    const PlayResult chase = Play(1, 3, BotKind::Perfect);
    ASSERT_TRUE(chase.success);
    // What is left of the gain once the coins are taken off. With 15 coins at 2 gold each, a gain
    // of 130 leaves 100.
    const int reward = chase.goldAfter - chase.goldBefore - chase.coins * perCoin;
    EXPECT_TRUE(reward == 100 || reward == 150) << reward;
    EXPECT_EQ(chase.reward.paid, reward);
    EXPECT_EQ(chase.reward.base, 100);
    EXPECT_EQ(chase.reward.lucky, reward == 150);
    // No advert was watched, so the reward is paid once.
    EXPECT_EQ(chase.reward.multiplier, 1);
    EXPECT_FALSE(chase.reward.skipped);
}

// A bot that takes adverts watches the roulette's advert after a clear and the skip advert
// after a failure, on either network, and the JSON tells what was paid.
TEST(HeadlessStage, TheAdvertChoiceWatchesAdvertsAndTheReportTellsThePayout) {
    for (eng::ads::NetworkKind network : {eng::ads::NetworkKind::House, eng::ads::NetworkKind::Scripted}) {
        SCOPED_TRACE(eng::ads::NetworkKindName(network));
        // The two bots are there to reach both ends of a run; the checks below follow r.success
        // and hold for either.
        for (BotKind kind : {BotKind::Perfect, BotKind::Random}) {
            RunRequest request = Request(1, 3);
            request.ads = {AdsChoice::Advert, network};
            std::string message;
            HeadlessStage game(request, &message);
            const int perCoin = GameDataManager::Instance()->GetBuffAppliedCoinPerGold();
            auto bot = MakeBot(kind, 3);
            const PlayResult r = PlayToResult(game, *bot, 3);
            ASSERT_FALSE(r.timedOut);
            EXPECT_EQ(r.reward.skipped, !r.success) << "a failure is skipped by the advert";
            EXPECT_EQ(r.reward.base, 100);
            EXPECT_GE(r.reward.multiplier, 2);
            const int lucky = r.reward.lucky ? 150 : 100;
            // The lucky box raises the base first and the advert multiplies the result: 100
            // becomes 150, and times 3 makes 450.
            EXPECT_EQ(r.reward.paid, lucky * r.reward.multiplier);
            EXPECT_EQ(r.goldAfter - r.goldBefore, r.coins * perCoin + r.reward.paid);
            // After the adverts the game clock has to run at its normal pace again.
            EXPECT_EQ(game.world().time().timeScale, 1.f);
            const auto j = PlayResultJson(r, kind);
            EXPECT_EQ(j["reward_base"], 100);
            EXPECT_EQ(j["lucky"], r.reward.lucky);
            EXPECT_EQ(j["multiplier"], r.reward.multiplier);
            EXPECT_EQ(j["reward_paid"], r.reward.paid);
            EXPECT_EQ(j["skipped"], !r.success);
            EXPECT_EQ(j["gold_after"], r.goldAfter);
        }
    }
}

TEST(HeadlessStage, SimReportDoesNotDependOnTheWorkerCount) {
    const GameBackend backend = StageBackend();
    std::string reports[2];
    // Stages 7 to 11 with two runs each are ten runs. One worker takes them in order, four may
    // finish them in any order, and the report has to come out the same to the last byte.
    const int jobs[2] = {1, 4};
    for (int i = 0; i < 2; ++i) {
        SimOptions o;
        o.stages = StageRange{7, 11};
        o.runs = 2;
        o.jobs = jobs[i];
        o.format = "json";
        std::ostringstream out, err;
        ASSERT_EQ(RunSim(o, backend, out, err, false), 0) << err.str();
        reports[i] = out.str();
    }
    EXPECT_EQ(reports[0], reports[1]);
}

// The program itself: exit codes, streams and the printed JSON.
struct Ran {
    int code;
    std::string out, err;
};
Ran RunProgram(const std::string& args) {
    // One file serves all calls in this process, and each run starts it afresh. That works because
    // the runs follow one another and the text is read before the next one begins.
    static const std::string errFile = TempPath("stairhop_cli_err", ".txt");
    const std::string command = std::string(STAIRHOP_BINARY) + " " + args + " 2>" + errFile;
    Ran r;
    // The pipe carries only the output stream, which is why the error stream goes through a file.
    FILE* pipe = popen(command.c_str(), "r");
    char buf[4096];
    size_t n;
    while ((n = fread(buf, 1, sizeof buf, pipe)) > 0) r.out.append(buf, n);
    // Closed only after reading to the end, so the program cannot be stuck on a full pipe while it
    // is waited for.
    const int status = pclose(pipe);
    // A program ended by a signal has no exit code; -1 matches none that the tests expect.
    r.code = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    std::ifstream err(errFile);
    r.err.assign(std::istreambuf_iterator<char>(err), {});
    return r;
}

TEST(Program, PlayAndRoadPrintParsableJsonAndUsageErrorsExitWithTwo) {
    const Ran play = RunProgram("play --headless --stage 9 --seed 3");
    ASSERT_EQ(play.code, 0) << play.err;
    const auto j = nlohmann::json::parse(play.out);
    EXPECT_EQ(j["mode"], "Race");
    EXPECT_EQ(j["stage"], 9);
    EXPECT_TRUE(j["success"].get<bool>());
    EXPECT_EQ(j["rank"], 1);
    // A second process must print exactly the same text for the same stage and seed.
    EXPECT_EQ(RunProgram("play --headless --stage 9 --seed 3").out, play.out);

    const Ran road = RunProgram("road --stage 15 --seed 2 --to 40");
    ASSERT_EQ(road.code, 0) << road.err;
    std::istringstream lines(road.out);
    std::string line;
    int floor = 0;
    while (std::getline(lines, line)) {
        const auto f = nlohmann::json::parse(line);
        // Counting along with the lines proves that the floors start at 0 and that none is left
        // out or repeated.
        ASSERT_EQ(f["floor"], floor++);
        if (f["floor"] == 0) {
            EXPECT_EQ(f["pos"], nlohmann::json::parse("[0.0, 0.0, 0.0]"));
        }
    }
    // Floors 0 to 40 are 41 lines, so the counter ends above 40.
    EXPECT_GT(floor, 40);

    for (const char* bad : {"--bogus", "sim --runs 0", "sim --stages 3-1", "play --headless --stage 0",
                            "play --headless --ads none", "sim --ads-choice both"}) {
        const Ran r = RunProgram(bad);
        EXPECT_EQ(r.code, 2) << bad;
        EXPECT_EQ(r.out, "") << bad;
        EXPECT_NE(r.err.find("stairhop: "), std::string::npos) << bad;
    }
}

TEST(Program, TheAdvertNetworkComesFromTheOptionOrTheEnvironment) {
    ::setenv("STAIRHOP_ADS", "scripted", 1);
    // The child process inherits the variable set just before it starts, so no option is needed to
    // pick the network.
    const Ran advert = RunProgram("play --headless --stage 1 --seed 3 --ads-choice advert");
    ::setenv("STAIRHOP_ADS", "nowhere", 1);
    const Ran bad = RunProgram("play --headless --stage 1");
    // Runs while the variable still holds the bad name, so it can only succeed if the option is
    // used in its place.
    const Ran option = RunProgram("play --headless --stage 1 --seed 3 --ads house");
    ::unsetenv("STAIRHOP_ADS");
    // The checks wait until the variable is removed, because an ASSERT that fails earlier would
    // leave it set for the tests that follow.
    ASSERT_EQ(advert.code, 0) << advert.err;
    const auto j = nlohmann::json::parse(advert.out);
    EXPECT_GE(j["multiplier"].get<int>(), 2);
    // Works from left to right in whole numbers: a lucky 100 gives 100 * 3 / 2 = 150 and a plain
    // one 100 * 2 / 2 = 100, each then times the multiplier.
    EXPECT_EQ(j["reward_paid"], j["reward_base"].get<int>() * (j["lucky"].get<bool>() ? 3 : 2) / 2 * j["multiplier"].get<int>());
    EXPECT_EQ(bad.code, 2);
    EXPECT_NE(bad.err.find("STAIRHOP_ADS is \"nowhere\"; expected house or scripted"), std::string::npos) << bad.err;
    EXPECT_EQ(option.code, 0) << "the option wins over the environment: " << option.err;
    EXPECT_EQ(nlohmann::json::parse(option.out)["multiplier"], 1);
}

}  // namespace

/*
 * Calls the play and road commands directly with filled option structs, skipping argument parsing,
 * on the miniature game. Their output is read back as JSON: one object for a played run, one
 * object per line for a road. The tests fix the field names, types and order that readers of this
 * output depend on, and that a seed gives the same text each time.
 */
#include <gtest/gtest.h>

#include <nlohmann/json.hpp>
#include <sstream>

#include "app/commands/PlayCommand.h"
#include "app/commands/RoadCommand.h"
#include "tests/app/FakeGame.h"

namespace {

TEST(PlayCommand, PrintsOneJsonObjectWithEveryResultField) {
    PlayOptions o;
    o.stage = 3;
    o.seed = 9;
    std::ostringstream out, err;
    ASSERT_EQ(RunPlay(o, fake::Backend(), out, err), 0) << err.str();
    const std::string text = out.str();
    // Counting newlines shows that the object is not spread over lines and that the line is
    // finished.
    ASSERT_EQ(std::count(text.begin(), text.end(), '\n'), 1) << "one line";
    const auto j = nlohmann::json::parse(text);
    struct Key {
        const char* name;
        nlohmann::json::value_t type;
    };
    using T = nlohmann::json::value_t;
    const Key keys[] = {{"stage", T::number_integer}, {"mode", T::string},          {"theme", T::number_integer},
                        {"success", T::boolean},       {"floor", T::number_integer}, {"time", T::number_float},
                        {"frames", T::number_integer}, {"taps", T::number_integer},  {"coins", T::number_integer},
                        {"gold_before", T::number_integer}, {"gold_after", T::number_integer},
                        {"sheep_caught", T::number_integer}, {"rank", T::number_integer},
                        {"seed", T::number_unsigned}};
    for (const auto& k : keys) {
        ASSERT_TRUE(j.contains(k.name)) << k.name;
        const T t = j[k.name].type();
        // The JSON parser stores whole numbers without a minus sign as unsigned, so a field such
        // as the stage arrives as unsigned and both kinds are accepted. The time field has no such
        // allowance and must be printed with a fraction or exponent.
        const bool integerOk = k.type == T::number_integer && (t == T::number_integer || t == T::number_unsigned);
        EXPECT_TRUE(t == k.type || integerOk) << k.name << " is " << j[k.name].type_name();
    }
    EXPECT_EQ(j["stage"], 3);
    // Stage 3 of the fake is a Race, since (3 - 1) % 5 = 2, which makes the rank meaningful.
    EXPECT_EQ(j["mode"], "Race");
    EXPECT_EQ(j["seed"], 9u);
    EXPECT_TRUE(j["success"].get<bool>());
    EXPECT_GE(j["rank"].get<int>(), 1);
    EXPECT_GT(j["frames"].get<int>(), 0);
    EXPECT_GT(j["taps"].get<int>(), 0);
}

TEST(PlayCommand, TheSameCommandPrintsTheSameLine) {
    // Covers the bots that choose by chance as well; each run gets its own stream, so the two
    // texts can be compared whole.
    for (BotKind bot : {BotKind::Perfect, BotKind::Human, BotKind::Random}) {
        PlayOptions o;
        o.stage = 2;
        o.seed = 77;
        o.bot = bot;
        std::ostringstream a, b, err;
        RunPlay(o, fake::Backend(), a, err);
        RunPlay(o, fake::Backend(), b, err);
        EXPECT_EQ(a.str(), b.str()) << BotKindName(bot);
    }
}

TEST(RoadCommand, PrintsEveryGeneratedFloorInOrderAsJsonLines) {
    RoadOptions o;
    // Stage 4 is the fake's Electric mode, needed for the check that some floor is electrified.
    o.stage = 4;
    o.seed = 5;
    o.to = 30;
    std::ostringstream out, err;
    ASSERT_EQ(RunRoad(o, fake::Backend(), out, err), 0);
    std::istringstream lines(out.str());
    std::string line;
    int expected = 0;
    bool sawElec = false;
    while (std::getline(lines, line)) {
        const auto j = nlohmann::json::parse(line);
        EXPECT_EQ(j["floor"], expected++);
        // Collects over the whole road, since safe floors lie between electrified ones and a
        // single line proves nothing.
        sawElec |= j["elec"].get<bool>();
        ASSERT_TRUE(j["pos"].is_array());
        ASSERT_EQ(j["pos"].size(), 3u);
        for (const auto& c : j["pos"]) EXPECT_TRUE(c.is_number());
        const std::string item = j["item"], left = j["left"], right = j["right"];
        EXPECT_TRUE(item == "None" || item == "Coin" || item == "Snow") << item;
        for (const std::string& side : {left, right})
            EXPECT_TRUE(side == "None" || side == "Road" || side == "Obstacle") << side;
        // Comparing the two truths with != acts as an exclusive or: it fails when both sides are
        // road and also when neither is.
        EXPECT_TRUE((left == "Road") != (right == "Road")) << "exactly one side continues: " << line;
    }
    // The counter ends one above the last floor, so floor 30 must have been printed.
    EXPECT_GT(expected, 30);
    EXPECT_TRUE(sawElec);
}

}  // namespace

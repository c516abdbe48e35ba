// The replay file: what is written reads back the same, and every kind of damage is refused
// with the line it was found on.
#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>
#include <fstream>

#include "app/replay/Replay.h"
#include "tests/support/TempPath.h"

namespace {

// The values sit at the edges of their types: a hash with all bits set and one of zero, the
// largest 32-bit gold, the largest 64-bit seed. The damage cases below address the written text by
// line number and search it for strings such as "stage 9" and "c 120", so a changed value or an
// added event here means going through those cases again.
Replay Sample() {
    Replay r;
    r.tables = 0x0123456789abcdefull;
    r.stage = 9;
    r.mode = eStageMode::Race;
    // This is 2^64 - 1, the largest seed that fits; the "seed too large" case uses the next number
    // up.
    r.seed = 18446744073709551615ull;
    r.progress = {.character = 3, .gold = 2147483647, .freeze = 1, .limitTime = 2, .coin = 3, .reward = 4};
    r.every = 60;
    r.lobbyFrames = 95;
    // Two events share frame 0 and two share frame 17, because equal frames are valid and a
    // smaller frame after a larger one is not. The pointer floats have no short exact decimal
    // form, so a writer that rounded them would fail the comparison of events.
    r.events = {{0, ReplayEvent::Kind::Right},
                {0, ReplayEvent::Kind::Left},
                {17, ReplayEvent::Kind::Pointer, 214.735245f, 963.315308f},
                {17, ReplayEvent::Kind::Pointer, 0.1f, 1e-7f},
                {30, ReplayEvent::Kind::Back}};
    // The first two checkpoints fall on multiples of the interval 60. The last one, at 131, is
    // where the run ended and has to equal the result's frame count, or the reader refuses the
    // file.
    r.checkpoints = {{60, 0xffffffffffffffffull}, {120, 0}, {131, 42}};
    r.result = {.success = true, .floor = 40, .time = 14.001, .frames = 131, .taps = 4, .coins = 2, .sheepCaught = 0, .rank = 1};
    return r;
}

// The text with one line replaced and the checksum made right again, so the line itself is what is judged.
std::string WithLine(const std::string& text, int number, const std::string& line) {
    // The text must end in a newline. Without one, find would return npos, npos + 1 wraps to 0,
    // and the loop would start again from the top.
    std::vector<std::string> lines;
    size_t pos = 0;
    while (pos < text.size()) {
        const size_t nl = text.find('\n', pos);
        lines.push_back(text.substr(pos, nl - pos));
        pos = nl + 1;
    }
    lines[static_cast<size_t>(number - 1)] = line;
    std::string body;
    // The last line, the old checksum, is left out of the body. The checksum covers the lines
    // before it, newlines included.
    for (size_t i = 0; i + 1 < lines.size(); ++i) body += lines[i] + "\n";
    char tail[24];
    // Padding to eight digits matters: the reader asks for exactly 8 hexadecimal digits, and a
    // small checksum would otherwise print shorter.
    std::snprintf(tail, sizeof tail, "crc %08x\n", ReplayChecksum(body));
    return body + tail;
}

// Fields are compared one by one so that a failure names the field that was lost.
TEST(ReplayFile, WhatIsWrittenReadsBackTheSame) {
    const Replay r = Sample();
    const std::string text = WriteReplay(r);
    std::string error;
    const auto back = ReadReplay(text, &error);
    ASSERT_TRUE(back) << error;
    EXPECT_EQ(back->format, kReplayFormatVersion);
    EXPECT_EQ(back->rules, r.rules);
    EXPECT_EQ(back->tables, r.tables);
    EXPECT_EQ(back->stage, r.stage);
    EXPECT_EQ(back->mode, r.mode);
    EXPECT_EQ(back->seed, r.seed);
    EXPECT_EQ(back->progress, r.progress);
    EXPECT_EQ(back->every, r.every);
    EXPECT_EQ(back->lobbyFrames, r.lobbyFrames);
    EXPECT_EQ(back->events, r.events) << "pointer positions keep every bit";
    EXPECT_EQ(back->checkpoints, r.checkpoints);
    EXPECT_EQ(back->result, r.result);
    // Writing the read-back replay again must give the same bytes, which also checks that the text
    // form is stable.
    EXPECT_EQ(WriteReplay(*back), text);
}

TEST(ReplayFile, DamageIsRefusedNamingTheLine) {
    const std::string good = WriteReplay(Sample());
    // Lines of the sample: 1-9 header, 10-14 events, 15-17 checkpoints, 18 result, 19 crc.
    struct Case {
        const char* what;
        std::string text;
        const char* expected;  // a part of the message
    };
    std::string flipped = good;
    flipped[good.find("stage 9") + 6] = '8';
    std::string nul = good;
    nul[good.find("seed")] = '\0';
    const Case cases[] = {
        {"empty", "", "line 1: the file is empty"},
        {"foreign", "\x89PNG\r\n\x1a\n", "line 1: not a Stairhop replay"},
        {"newer format", WithLine(good, 1, "stairhop-replay 2"), "line 1: format version 2 is not read by this build"},
        {"cut inside the header", good.substr(0, good.find("progress")), "line 7: the file ends inside its header"},
        {"cut mid-line", good.substr(0, good.find("c 120") + 3), "line 16: the last line has no end"},
        {"cut before the result", good.substr(0, good.find("result")), "line 18: the file ends before its result line"},
        {"cut before the checksum", good.substr(0, good.find("crc")), "line 19: the file ends before its checksum line"},
        {"a flipped byte", flipped, "line 19: the checksum does not match"},
        {"a byte that is not text", nul, "line 6: a byte that is not printable text (offset"},
        {"text after the end", good + "L 3\n", "line 20: text after the checksum line"},
        {"unknown mode", WithLine(good, 5, "mode Tennis"), "line 5: unknown stage mode 'Tennis'"},
        {"seed too large", WithLine(good, 6, "seed 18446744073709551616"), "line 6: the seed must be a whole number"},
        {"negative gold", WithLine(good, 7, "progress 3 -1 1 2 3 4"), "line 7: the gold must be a whole number"},
        {"progress short", WithLine(good, 7, "progress 3 0 1"), "line 7: expected 'progress CHARACTER"},
        {"no checkpoints interval", WithLine(good, 8, "every 0"), "line 8: the checkpoint interval must be"},
        {"lobby before time", WithLine(good, 9, "lobby -1"), "line 9: the lobby's frames must be a whole number"},
        {"absurd frame", WithLine(good, 10, "R 99999999999"), "line 10: the frame must be a whole number from 0 to 216000"},
        {"frames out of order", WithLine(good, 13, "P 10 1 1"), "line 13: frame 10 comes after frame 17"},
        {"events out of order", WithLine(good, 14, "B 1"), "line 14: frame 1 comes after frame 17"},
        {"pointer without y", WithLine(good, 12, "P 17 3"), "line 12: expected 'P FRAME X Y'"},
        {"pointer far away", WithLine(good, 12, "P 17 1e30 4"), "line 12: x must be a number"},
        {"unknown event", WithLine(good, 11, "Q 3"), "line 11: expected an event (L, R, P, B) or a checkpoint (c)"},
        {"short hash", WithLine(good, 15, "c 60 abc"), "line 15: the checkpoint's hash must be 16 hexadecimal digits"},
        {"checkpoints backwards", WithLine(good, 16, "c 60 0000000000000000"), "line 16: checkpoint frame 60 is not after 60"},
        {"event after checkpoints", WithLine(good, 16, "L 100"), "line 16: expected a checkpoint (c) or the result line"},
        {"result elsewhere than the last checkpoint",
         WithLine(good, 18, "result 130 success 1 timeout 0 floor 40 time 14.001 taps 4 coins 2 sheep 0 rank 1"),
         "line 18: the result is at frame 130 but the last checkpoint at 131"},
        {"result without a key", WithLine(good, 18, "result 131 success 1 timeout 0 floor 40 time 14.001 taps 4 coins 2 sheep 0 rnak 1"),
         "line 18: expected 'rank', got 'rnak'"},
        {"success neither 0 nor 1",
         WithLine(good, 18, "result 131 success 2 timeout 0 floor 40 time 14.001 taps 4 coins 2 sheep 0 rank 1"),
         "line 18: success must be a whole number from 0 to 1"},
        {"bad checksum digits", good.substr(0, good.find("crc")) + "crc zz\n", "line 19: expected 'crc' and 8 hexadecimal digits"},
        {"too large", std::string(kReplayMaxBytes + 1, 'L'), "more than a replay can be"},
    };
    for (const Case& c : cases) {
        std::string error;
        EXPECT_FALSE(ReadReplay(c.text, &error)) << c.what;
        // A part of the message is enough, since some messages go on with details such as an
        // offset.
        EXPECT_NE(error.find(c.expected), std::string::npos) << c.what << ": got \"" << error << "\"";
    }
}

TEST(ReplayFile, AnEventOnTheResultFrameIsRefused) {
    // An event the run could never have read: it would be pressed after the result.
    Replay r = Sample();
    r.events.push_back({131, ReplayEvent::Kind::Left});
    std::string error;
    EXPECT_FALSE(ReadReplay(WriteReplay(r), &error));
    EXPECT_NE(error.find("line 19: an event at frame 131 is not before the result"), std::string::npos) << error;
}

TEST(ReplayFile, LoadAndSaveNameThePath) {
    const std::filesystem::path dir = TempPath("stairhop-replay-file-test");
    std::filesystem::create_directories(dir);
    const std::string path = (dir / "run.replay").string();
    std::string error;
    ASSERT_TRUE(SaveReplay(Sample(), path, &error)) << error;
    const auto back = LoadReplay(path, &error);
    ASSERT_TRUE(back) << error;
    EXPECT_EQ(back->events, Sample().events);

    // The same error string is reused from here on, so each failing call has to replace its
    // content, as the exact comparisons check.
    EXPECT_FALSE(LoadReplay((dir / "none.replay").string(), &error));
    EXPECT_EQ(error, (dir / "none.replay").string() + ": cannot be opened");
    // The parent directory does not exist, and SaveReplay is expected to fail and not to create
    // it.
    EXPECT_FALSE(SaveReplay(Sample(), (dir / "no-such-dir" / "x.replay").string(), &error));
    EXPECT_NE(error.find(": cannot be written"), std::string::npos) << error;
    {
        std::ofstream(path) << "stairhop-replay 1\nrules 1\n";
    }
    EXPECT_FALSE(LoadReplay(path, &error));
    EXPECT_EQ(error, path + ": line 3: the file ends inside its header (cut short)");
    std::filesystem::remove_all(dir);
}

}  // namespace

#pragma once
// A recorded run: what is needed to play it again exactly (the build's rules, the stage, the
// seed, the progress the run reads, and every input with the frame it arrived on) and what
// it must come to (a hash of the observable state every `every` frames and at the end, and
// the result line). Stored as line-oriented text; README "Replays" describes the layout.
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "data/GameEnums.h"

// The layout of the file; a reader refuses other versions.
inline constexpr int kReplayFormatVersion = 1;
// Bumped by a change that makes a recorded run come out differently, so a replay from an
// older build is reported as made under other rules rather than as broken.
inline constexpr int kReplayRulesVersion = 1;

// Bounds that keep a hostile file from asking for absurd work or memory.
inline constexpr int64_t kReplayMaxFrames = 60LL * 60 * 60;  // an hour of play at 60 frames a second
inline constexpr size_t kReplayMaxEvents = 200000;
inline constexpr size_t kReplayMaxBytes = 4u << 20;

// What the run reads of the player's progress: the current character, its buff levels and
// the gold it starts with.
struct ReplayProgress {
    int character = 1;
    int gold = 0;
    int freeze = 0;
    int limitTime = 0;
    int coin = 0;
    int reward = 0;
    bool operator==(const ReplayProgress&) const = default;
};

struct ReplayEvent {
    enum class Kind : char { Left = 'L', Right = 'R', Pointer = 'P', Back = 'B' };
    int64_t frame = 0;  // pressed before the step that ends this many frames after the start
    Kind kind = Kind::Left;
    float x = 0.f, y = 0.f;  // canvas pixels, for a pointer tap
    bool operator==(const ReplayEvent&) const = default;
};

struct ReplayCheckpoint {
    int64_t frame = 0;  // after this many steps from the start control
    uint64_t hash = 0;
    bool operator==(const ReplayCheckpoint&) const = default;
};

// How the run ended, as the result line of `play` tells it.
struct ReplayResult {
    bool success = false;
    bool timedOut = false;
    int floor = 0;
    double time = 0.0;  // whole milliseconds
    int64_t frames = 0;
    int taps = 0;
    int coins = 0;
    int sheepCaught = 0;
    int rank = 0;
    bool operator==(const ReplayResult&) const = default;
};

struct Replay {
    int format = kReplayFormatVersion;
    int rules = kReplayRulesVersion;
    uint64_t tables = 0;  // hash of the stage, character and buff tables the run was played on
    int stage = 1;
    eStageMode mode = eStageMode::None;
    uint64_t seed = 1;
    ReplayProgress progress;
    int every = 60;  // frames between checkpoints
    int64_t lobbyFrames = 0;  // steps taken at the lobby before the start control was pressed
    std::vector<ReplayEvent> events;
    std::vector<ReplayCheckpoint> checkpoints;  // the last one is at the end of the run
    ReplayResult result;
};

// CRC-32 (the zlib polynomial) of the text before the checksum line.
uint32_t ReplayChecksum(std::string_view text);

// The file's text, ending in the checksum of everything before it.
std::string WriteReplay(const Replay& replay);

// The replay in `text`, or nothing with *error naming the line and what is wrong there
// ("line 7: ..."). Never throws for bad input.
std::optional<Replay> ReadReplay(std::string_view text, std::string* error);

// Reads the file; a missing or unreadable file is an error naming the path.
std::optional<Replay> LoadReplay(const std::string& path, std::string* error);
// Writes the file; false with *error naming the path when it cannot.
bool SaveReplay(const Replay& replay, const std::string& path, std::string* error);

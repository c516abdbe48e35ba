#pragma once
// The replays the window keeps in the profile folder: the player's last runs, newest last,
// at most kLastRuns of them (the oldest dropped as a new one comes), and the best run of each
// stage. Files are named by a counter, never by the clock: last-000042.replay,
// best-stage-7.replay.
#include <optional>
#include <string>
#include <vector>

#include "app/replay/Replay.h"

class ReplayShelf {
public:
    static constexpr size_t kLastRuns = 20;

    // The folder is made when the first run is kept.
    explicit ReplayShelf(std::string dir) : dir_(std::move(dir)) {}

    // Keeps the run among the last ones, and as its stage's best when it beats the kept best.
    // False with *error naming the file when it could not be written.
    bool Keep(const Replay& replay, std::string* error);
    // The stage's best run; none when there is none or it cannot be read.
    std::optional<Replay> Best(int stage) const;
    // The last runs' files, oldest first.
    std::vector<std::string> LastRuns() const;
    std::string BestPath(int stage) const;

    // Whether `a` beats `b`: a clear beats a fail; of two clears the one with less time on
    // the stage clock (then fewer frames); of two fails the one that climbed higher.
    static bool Beats(const ReplayResult& a, const ReplayResult& b);

private:
    std::string dir_;
};

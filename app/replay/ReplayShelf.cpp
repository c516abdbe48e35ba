/*
 * Keeps replays as files in one folder: a rolling set of recent runs and one best run for each
 * stage. Keep writes the recent file first, trims the oldest, then replaces the stage's best if
 * the new run beats it. The folder itself is the only state, so the next counter and the current
 * best are read from disk on every call.
 */
#include "app/replay/ReplayShelf.h"

#include <sys/stat.h>

#include <algorithm>
#include <cerrno>
#include <charconv>
#include <cstdio>
#include <filesystem>

namespace fs = std::filesystem;

namespace {
constexpr std::string_view kLastPrefix = "last-";
constexpr std::string_view kSuffix = ".replay";

// The counter of a last-run file's name; none for any other file.
std::optional<long long> LastNumber(const std::string& name) {
    // The strict length test leaves at least one character for the counter and stops prefix and
    // suffix from overlapping.
    if (name.size() <= kLastPrefix.size() + kSuffix.size() || !name.starts_with(kLastPrefix) || !name.ends_with(kSuffix))
        return std::nullopt;
    const char* first = name.data() + kLastPrefix.size();
    const char* last = name.data() + name.size() - kSuffix.size();
    long long n = 0;
    const auto [p, ec] = std::from_chars(first, last, n);
    // This turns away "last-12a.replay", a negative counter and one too large for the type.
    if (ec != std::errc() || p != last || n < 0) return std::nullopt;
    return n;
}

// The last-run files of the folder with their counters, oldest first.
std::vector<std::pair<long long, std::string>> LastFiles(const std::string& dir) {
    std::vector<std::pair<long long, std::string>> files;
    std::error_code ec;
    // A folder that cannot be opened gives an empty list instead of an exception.
    for (const auto& entry : fs::directory_iterator(dir, ec))
        if (const auto n = LastNumber(entry.path().filename().string())) files.emplace_back(*n, entry.path().string());
    // Sorting by number keeps 1000000 after 999999, which sorting by name would not.
    std::sort(files.begin(), files.end());
    return files;
}
}  // namespace

bool ReplayShelf::Beats(const ReplayResult& a, const ReplayResult& b) {
    const bool aClear = a.success && !a.timedOut, bClear = b.success && !b.timedOut;
    // Ties return false in the comparisons below, so an equal run leaves the kept best in place.
    if (aClear != bClear) return aClear;
    if (aClear) return a.time < b.time || (a.time == b.time && a.frames < b.frames);
    return a.floor > b.floor;
}

std::string ReplayShelf::BestPath(int stage) const {
    return (fs::path(dir_) / ("best-stage-" + std::to_string(stage) + std::string(kSuffix))).string();
}

bool ReplayShelf::Keep(const Replay& replay, std::string* error) {
    // The folder is the player's alone, as the profile around it is.
    std::error_code ec;
    fs::create_directories(fs::path(dir_).parent_path(), ec);
    if (!ec && ::mkdir(dir_.c_str(), 0700) != 0 && errno != EEXIST) ec = std::error_code(errno, std::generic_category());
    if (ec) {
        if (error) *error = dir_ + ": cannot be made (" + ec.message() + ")";
        return false;
    }
    auto files = LastFiles(dir_);
    // One past the highest counter, so gaps left by removed files are not filled.
    const long long next = files.empty() ? 1 : files.back().first + 1;
    char name[40];
    std::snprintf(name, sizeof name, "last-%06lld.replay", next);
    if (!SaveReplay(replay, (fs::path(dir_) / name).string(), error)) return false;
    files.emplace_back(next, (fs::path(dir_) / name).string());
    // With 21 files only index 0 goes. Adding on the left avoids the unsigned wrap that
    // subtracting from a short list would cause.
    for (size_t i = 0; i + kLastRuns < files.size(); ++i) fs::remove(files[i].second, ec);

    const auto best = Best(replay.stage);
    // A best that cannot be read counts as none, so this run takes its place.
    if (best && !Beats(replay.result, best->result)) return true;
    return SaveReplay(replay, BestPath(replay.stage), error);
}

std::optional<Replay> ReplayShelf::Best(int stage) const {
    std::string ignored;
    return LoadReplay(BestPath(stage), &ignored);
}

std::vector<std::string> ReplayShelf::LastRuns() const {
    std::vector<std::string> out;
    for (auto& [n, path] : LastFiles(dir_)) out.push_back(path);
    return out;
}

#pragma once
// stairhop replay FILE: plays a recorded run again and tells whether it came out the same,
// checkpoint by checkpoint; --info prints what the file holds instead.
#include <iosfwd>
#include <string>

#include <nlohmann/json.hpp>

#include "app/commands/HeadlessGame.h"
#include "app/replay/ReplayPlayer.h"

struct ReplayOptions {
    std::string path;
    bool info = false;      // print the header and the result instead of playing
    bool json = false;      // one JSON object instead of text
    bool headless = false;  // at full speed without a window (also when there is no display)
    float speed = 1.f;      // in the window, 0.25 to 4
};

nlohmann::ordered_json ReplayInfoJson(const Replay& replay);
nlohmann::ordered_json PlaybackJson(const PlaybackReport& report);
// One line saying whether the run was reproduced and, if not, where it first differed.
std::string PlaybackSummary(const PlaybackReport& report);

// Exit code 0 when the run was reproduced (or the file read, with --info), 1 otherwise.
int RunReplay(const ReplayOptions& options, const GameBackend& backend, std::ostream& out, std::ostream& err);

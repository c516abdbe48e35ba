#pragma once
// A replay shown in the window: the recorded run plays on a stage built as it was, at a
// speed the viewer changes (0.25x to 4x), with pause and restart; the viewer's own keys and
// clicks never reach the run. It ends a little after the run's result, with the same report
// as headless playback.
#include <iosfwd>

#include "app/commands/HeadlessGame.h"
#include "app/replay/Replay.h"

struct ReplayWindowOptions {
    float speed = 1.f;  // 0.25 to 4
    bool json = false;
};

inline constexpr float kReplayMinSpeed = 0.25f, kReplayMaxSpeed = 4.f;

// False with *why when there is no window to show it in (no display, no GL).
bool CanShowReplayWindow(std::string* why);
int RunReplayWindow(const Replay& replay, const ReplayWindowOptions& options, const GameBackend& backend,
                    std::ostream& out, std::ostream& err);

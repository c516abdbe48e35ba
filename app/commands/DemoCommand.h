#pragma once
// What `stairhop` alone does without a display: a human-like bot plays the first stages on a
// fresh profile, in one session as a person would (retrying a lost stage), and each result
// is printed as a sentence.
#include <cstdint>
#include <iosfwd>
#include <string>

#include "app/commands/HeadlessGame.h"
#include "app/commands/PlayLoop.h"

struct DemoOptions {
    uint64_t seed = 1;
    int stagesToClear = 5;
    int maxAttempts = 10;
};

std::string DescribeResult(const PlayResult& result, const StageRules& rules);

int RunDemo(const DemoOptions& options, const GameBackend& backend, std::ostream& out, std::ostream& err);

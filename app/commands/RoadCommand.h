#pragma once
// stairhop road: the floors a stage generates, one JSON line per floor in order.
#include <cstdint>
#include <iosfwd>

#include <nlohmann/json.hpp>

#include "app/commands/HeadlessGame.h"

struct RoadOptions {
    int stage = 1;
    uint64_t seed = 1;
    int to = 0;  // extend as the jumps up to this floor would; 0: lobby entry only
};

nlohmann::ordered_json FloorJson(const RoadFloorData& floor);

int RunRoad(const RoadOptions& options, const GameBackend& backend, std::ostream& out, std::ostream& err);

/*
 * Builds one stage and prints its floors as JSON lines, without a bot or a step of play; the road
 * is lengthened first when a target floor is given.
 */
#include "app/commands/RoadCommand.h"

#include <ostream>

#include "app/commands/GameNames.h"

nlohmann::ordered_json FloorJson(const RoadFloorData& d) {
    nlohmann::ordered_json j;
    j["floor"] = d.Floor;
    j["elec"] = d.IsElecRoad;
    // The braces make a JSON array of three numbers.
    j["pos"] = {d.RoadPos.x, d.RoadPos.y, d.RoadPos.z};
    j["item"] = ItemTypeName(d.ItemType);
    j["left"] = RoadTypeName(d.NextLeft);
    j["right"] = RoadTypeName(d.NextRight);
    return j;
}

int RunRoad(const RoadOptions& o, const GameBackend& backend, std::ostream& out, std::ostream& err) {
    RunRequest request;
    request.stage = o.stage;
    request.seed = o.seed;
    std::string message;
    auto game = backend.make(request, &message);
    if (!message.empty()) err << "stairhop: road: " << message << "\n";
    // Tested after the message is printed, so what the build reported comes before this error.
    if (!game) {
        err << "stairhop: road: stage " << o.stage << " could not be built\n";
        return 1;
    }
    if (o.to > 0) game->ExtendRoadTo(o.to);
    for (const RoadFloorData& d : game->Floors()) out << FloorJson(d).dump() << "\n";
    return 0;
}

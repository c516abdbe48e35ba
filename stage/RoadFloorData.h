#pragma once
// One generated floor of the road: its number, electric flag, tile position, item and what
// lies in the left and right cells after it. A value type; a floor's record never changes.
#include <cstdint>
#include <glm/glm.hpp>

#include "platform/Transform.h"

enum class eItemType : int32_t { None = 0, Coin = 1, Snow = 2 };
enum class eRoadType : int32_t { None = 0, Road = 1, Obstacle = 2 };

struct RoadFloorData {
    int Floor = 0;
    bool IsElecRoad = false;
    glm::vec3 RoadPos{0.f};
    eItemType ItemType = eItemType::None;
    eRoadType NextLeft = eRoadType::None;
    eRoadType NextRight = eRoadType::None;

    RoadFloorData() = default;
    RoadFloorData(int floor, eItemType itemType, glm::vec3 roadPos, eRoadType nextLeft, eRoadType nextRight,
                  bool isElecRoad = false)
        : Floor(floor), IsElecRoad(isElecRoad), RoadPos(roadPos), ItemType(itemType), NextLeft(nextLeft),
          NextRight(nextRight) {}

    // Each step climbs half a unit; the right cell lies forward (+z), the left cell left (-x).
    glm::vec3 GetNextLeftPos() const { return RoadPos + eng::dir::up * 0.5f + eng::dir::left; }
    glm::vec3 GetNextRightPos() const { return RoadPos + eng::dir::up * 0.5f + eng::dir::forward; }
    glm::vec3 GetNextFloorPos() const { return NextLeft == eRoadType::Road ? GetNextLeftPos() : GetNextRightPos(); }
    glm::vec3 GetNextObstaclePos() const {
        if (NextLeft == eRoadType::Obstacle) return GetNextLeftPos();
        if (NextRight == eRoadType::Obstacle) return GetNextRightPos();
        return glm::vec3(0.f);
    }
    bool HasObstacle() const { return NextLeft == eRoadType::Obstacle || NextRight == eRoadType::Obstacle; }
    // Units stand a quarter unit above a tile.
    glm::vec3 GetUnitPos() const { return RoadPos + eng::dir::up * 0.25f; }
    glm::vec3 GetNextLeftUnitPos() const { return GetNextLeftPos() + eng::dir::up * 0.25f; }
    glm::vec3 GetNextRightUnitPos() const { return GetNextRightPos() + eng::dir::up * 0.25f; }
    glm::vec3 GetNextFloorUnitPos() const { return GetNextFloorPos() + eng::dir::up * 0.25f; }
    glm::vec3 GetFreezeBlockPos() const { return RoadPos + eng::dir::up * 0.5f; }
    // A unit faces its next step: (0, -45, 0) towards a left step, (0, 45, 0) towards a right one.
    glm::vec3 GetUnitEuler() const {
        return NextLeft == eRoadType::Road ? glm::vec3(0.f, -45.f, 0.f) : glm::vec3(0.f, 45.f, 0.f);
    }
};

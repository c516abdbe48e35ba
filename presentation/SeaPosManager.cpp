/*
 * Places the sea straight under the player on Init, then closes part of the remaining gap in each
 * LateUpdate, with its height held at 0.
 */
#include "presentation/SeaPosManager.h"

#include <algorithm>

#include "stage/PlayerUnit.h"

namespace {

glm::vec3 SeaPointUnder(const eng::Transform* player) {
    const glm::vec3 p = player->position();
    return {p.x, 0.f, p.z};
}

}  // namespace

void SeaPosManager::Init(PlayerUnit* player) {
    Player = player;
    if (player) transform()->setPosition(SeaPointUnder(player->transform()));
}

void SeaPosManager::LateUpdate() {
    PlayerUnit* player = Player.get();
    if (!player) return;
    // Capped at 1 so a long frame cannot overshoot: 0.02 s closes 6% of the gap, 0.5 s closes it
    // all.
    const float k = std::min(1.f, 3.f * world().time().deltaTime);
    const glm::vec3 from = transform()->position();
    transform()->setPosition(from + (SeaPointUnder(player->transform()) - from) * k);
}

void SeaPosManager::WipeFields() { FieldWipe::All(Player); }

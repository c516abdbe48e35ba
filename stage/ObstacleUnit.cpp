/*
 * Slides a block between its resting position and points 10 units above or below it, with one
 * tween handle shared by both moves so that a new one replaces the old, and returns it to the
 * resource manager once it has fallen.
 */
#include "stage/ObstacleUnit.h"

#include "platform/World.h"
#include "platform/tween/TransformTweens.h"
#include "presentation/ResourceManager.h"
#include "stage/GameConfig.h"

void ObstacleUnit::Init(glm::vec3 pos, bool isRightSide, bool isTweenAppear) {
    ObstaclePosition = pos;
    transform()->setLocalEulerAngles(isRightSide ? glm::vec3(0.f) : glm::vec3(0.f, -90.f, 0.f));
    Appear(isTweenAppear);
}

void ObstacleUnit::Appear(bool isTween) {
    eng::TweenManager& tweens = world().tweens();
    move_.Kill();
    gameObject()->SetActive(true);
    if (!isTween) {
        transform()->setLocalPosition(ObstaclePosition);
        return;
    }
    // With a resting height of 2, the block starts at 12 and eases down to 2.
    transform()->setLocalPosition(ObstaclePosition + glm::vec3(0.f, 10.f, 0.f));
    move_ = eng::LocalMove(tweens, transform(), ObstaclePosition, GameConfig::RoadAppearDuration)
                .SetEase(eng::Ease::OutQuad)
                .SetId(GetInstanceID());
}

void ObstacleUnit::Disappear() {
    eng::TweenManager& tweens = world().tweens();
    move_.Kill();
    // A block caught halfway through its drop-in is put at rest first, so the fall starts from its
    // resting height.
    transform()->setLocalPosition(ObstaclePosition);
    gameObject()->SetActive(true);
    move_ = eng::LocalMove(tweens, transform(), ObstaclePosition + glm::vec3(0.f, -10.f, 0.f),
                           GameConfig::RoadDisappearDuration)
                .SetEase(eng::Ease::InQuad)
                .SetId(GetInstanceID())
                .OnComplete([this] { Release(); });
}

void ObstacleUnit::Release() {
    gameObject()->SetActive(false);
    if (ResourceManager* res = ResourceManager::Instance()) res->OnReleaseObstacleUnit(this);
}

/*
 * Keeps one shared pointer to a platform in the current world's statics: Active gives null until
 * SetActive stores one, and SetActive replaces the earlier one.
 */
#include "platform/gameservices/Social.h"

#include "platform/World.h"

namespace eng {

namespace {
struct ActiveSocial {
    std::shared_ptr<ISocialPlatform> platform;
};
}  // namespace

ISocialPlatform* Social::Active() { return World::Current().Statics<ActiveSocial>().platform.get(); }
void Social::SetActive(std::shared_ptr<ISocialPlatform> platform) {
    World::Current().Statics<ActiveSocial>().platform = std::move(platform);
}

}  // namespace eng

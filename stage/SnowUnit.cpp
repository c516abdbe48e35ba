/*
 * Reports the player's touch to GameMainManager, plays the gain effect at the item's place and
 * hides the item.
 */
#include "stage/SnowUnit.h"

#include "platform/GameObject.h"
#include "platform/Presentation.h"
#include "presentation/ResourceManager.h"
#include "stage/GameMainManager.h"

void SnowUnit::OnTriggerEnter(eng::Collider& other) {
    if (!other.CompareTag("Player")) return;
    if (GameMainManager* main = GameMainManager::Instance()) main->OnGainSnow();
    ResourceManager* res = ResourceManager::Instance();
    if (eng::ParticleSystem* fx = res ? res->GetPooledGainFx() : nullptr) {
        fx->transform()->setPosition(transform()->position());
        fx->Stop();
        fx->Play();
    }
    // Hidden, not destroyed: the tile's SetRoadItem switches it on again for a floor with snow.
    gameObject()->SetActive(false);
}

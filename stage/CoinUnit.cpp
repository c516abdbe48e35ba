/*
 * On the player's touch, credits the coin through GameMainManager, plays a pooled effect where the
 * coin stood and hides the coin.
 */
#include "stage/CoinUnit.h"

#include "platform/GameObject.h"
#include "platform/Presentation.h"
#include "presentation/ResourceManager.h"
#include "stage/GameMainManager.h"

void CoinUnit::OnTriggerEnter(eng::Collider& other) {
    if (!other.CompareTag("Player")) return;
    GameMainManager* main = GameMainManager::Instance();
    if (main) main->OnGainGold();
    // Worked out once because the bonus stage swaps the gain effect and adds a firework. Without a
    // manager the ordinary effect plays.
    const bool isBonus = main && main->CurrStageMode() == eStageMode::GoldBonus;
    if (ResourceManager* res = ResourceManager::Instance()) {
        if (eng::ParticleSystem* fx = isBonus ? res->GetPooledCoinGainFx() : res->GetPooledGainFx()) {
            fx->transform()->setPosition(transform()->position());
            fx->Stop();
            fx->Play();
        }
        if (isBonus)
            if (eng::ParticleSystem* firework = res->GetPooledCoinFireworkFx()) {
                firework->Stop();
                firework->Play();
            }
    }
    gameObject()->SetActive(false);
}

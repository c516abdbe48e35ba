/*
 * Sends a list of coins to one point in a staggered row, after restarting the particle effect. Run
 * gives each coin a scale and a move tween under keys made from this object's id and the coin's
 * index. OnDestroy rebuilds those keys to kill the tweens, so the list must keep its order and
 * length in between.
 */
#include "ui/GoldGainFxManager.h"

#include <string>

#include "platform/tween/TransformTweens.h"

namespace {
const glm::vec3 kStartPosition{0.f, -0.5f, 10.f};
constexpr float kFirstCoinDelay = 1.f;
constexpr float kCoinDelayStep = 0.2f;
constexpr float kFlight = 1.f;
}  // namespace

std::string GoldGainFxManager::MoveKey(size_t index) const {
    return std::to_string(GetInstanceID()) + "mv" + std::to_string(index);
}

std::string GoldGainFxManager::ScaleKey(size_t index) const {
    return std::to_string(GetInstanceID()) + "sc" + std::to_string(index);
}

// A default only: PayGain moves the object to the reward counter when there is one.
void GoldGainFxManager::Awake() { transform()->setPosition(kStartPosition); }

void GoldGainFxManager::Run(glm::vec3 to) {
    if (eng::ParticleSystem* fx = FxGoldGain.get()) {
        fx->Stop();
        fx->Play();
    }
    for (size_t i = 0; i < TransCoinList.size(); ++i) {
        eng::Transform* coin = TransCoinList[i].get();
        if (!coin) continue;
        // Coin 0 leaves after 1 s and coin 3 after 1.6 s, arriving at 2.6 s. An empty entry still
        // uses up its turn.
        const float delay = kFirstCoinDelay + kCoinDelayStep * static_cast<float>(i);
        eng::ScaleTo(coin, 1.f, kFlight).SetEase(eng::Ease::InCubic).SetDelay(delay).SetId(ScaleKey(i));
        eng::Ref<eng::Transform> ref(coin);
        eng::Move(coin, to, kFlight).SetEase(eng::Ease::OutQuint).SetDelay(delay).SetId(MoveKey(i)).OnComplete([ref] {
            if (eng::Transform* c = ref.get()) c->gameObject()->SetActive(false);
        });
    }
}

void GoldGainFxManager::OnDestroy() {
    eng::TweenManager& tweens = world().tweens();
    for (size_t i = 0; i < TransCoinList.size(); ++i) {
        tweens.Kill(MoveKey(i));
        tweens.Kill(ScaleKey(i));
    }
}

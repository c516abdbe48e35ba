#pragma once
// Small steps shared by the screen controller's files: null-tested scene references, the
// sound player and the managers the screens reach, and the result screen's timings.
#include <cmath>
#include <string>

#include "data/GameDataManager.h"
#include "library/GameUtility.h"
#include "platform/Presentation.h"
#include "presentation/GameSoundManager.h"
#include "services/GameAdsHelper.h"
#include "stage/GameConfig.h"
#include "stage/GameMainManager.h"

namespace screens {

inline constexpr float kRewardCountDuration = 1.f;
inline constexpr float kBonusCountDuration = 2.f;
inline constexpr float kBalanceCountDuration = 4.f;
inline constexpr float kBalanceCountDelay = 1.f;
inline constexpr float kRouletteSwing = 0.844f;
inline constexpr float kPlainRewardWait = 3.f;
inline constexpr float kLuckySoundDelay = 0.025f;
inline constexpr const char* kRewardCounterFormat = "+{0} ";
// The wait before the plain reward button, a tween of the controller's own position.
inline constexpr const char* kPlainRewardWaitId = "GameUIManager_PlainRewardWait";

inline std::string Comma(int n) { return GameUtility::GetCommaThreeDigits(n); }

inline void SetActive(const eng::Ref<eng::GameObject>& go, bool active) {
    if (eng::GameObject* g = go.get()) g->SetActive(active);
}
template <class C>
void SetObjectActive(const eng::Ref<C>& component, bool active) {
    if (C* c = component.get()) c->gameObject()->SetActive(active);
}
inline void SetText(const eng::Ref<eng::Text>& txt, const std::string& value) {
    if (eng::Text* t = txt.get()) t->text = value;
}
inline void SetButtonInteractable(const eng::Ref<eng::GameObject>& go, bool interactable) {
    if (eng::GameObject* g = go.get())
        if (auto* button = g->GetComponent<eng::Button>()) button->interactable = interactable;
}

inline void PlaySound(SoundType type, float delay = 0.f) {
    if (GameSoundManager* sound = GameSoundManager::Instance()) sound->PlaySound(type, delay);
}

inline GameDataManager* Data() { return GameDataManager::Instance(); }
inline GameMainManager* Main() { return GameMainManager::Instance(); }
inline GameAdsHelper* Ads() { return GameAdsHelper::IsValid() ? GameAdsHelper::Instance() : nullptr; }

// base + floor(0.5 * base), in 32-bit float as the table values are.
inline int AddLuckyHalf(int base) {
    return base + static_cast<int>(std::floor(GameConfig::LuckyExtraRewardValue * static_cast<float>(base)));
}

}  // namespace screens

/*
 * Runs one reusable road tile from its entrance to its return to the ResourceManager. Init stores
 * the floor record, sets up the goal line, electric effect and pickup from it, and then calls
 * Appear; Disappear later drops the tile and ends in Release. The drop-in and fall-away share
 * move_, so starting either kills the other. Hops nearby call AppearItem and HideItem, which
 * rescale the pickup through tween components added in Awake.
 */
#include "stage/RoadUnit.h"

#include "library/VexorTweenPosition.h"
#include "library/VexorTweenPunchPosition.h"
#include "library/VexorTweenPunchScale.h"
#include "library/VexorTweenScale.h"
#include "platform/World.h"
#include "platform/tween/TransformTweens.h"
#include "presentation/ResourceManager.h"
#include "stage/CoinUnit.h"
#include "stage/FxElectric.h"
#include "stage/GameConfig.h"
#include "stage/GameMainManager.h"
#include "stage/SnowUnit.h"

namespace {
// Sets only what both directions share; RunItemScale fills in start, end and curve before each
// run.
VexorTweenScale* AddItemScale(eng::GameObject* item) {
    VexorTweenScale* scale = item->AddComponent<VexorTweenScale>();
    scale->Duration = 0.25f;
    scale->UseAnimationCurve = true;
    return scale;
}
}  // namespace

// A tile without a coin or snow child keeps those references empty, and the methods below check
// for that.
void RoadUnit::Awake() {
    if (CoinUnit* coin = gameObject()->GetComponentInChildren<CoinUnit>(true)) {
        coin_ = coin->gameObject();
        DctScaleCoin = AddItemScale(coin->gameObject());
    }
    if (SnowUnit* snow = gameObject()->GetComponentInChildren<SnowUnit>(true)) {
        snow_ = snow->gameObject();
        DctScaleSnow = AddItemScale(snow->gameObject());
    }
}

FxElectric* RoadUnit::Electric() const { return FxElec.get(); }
eng::GameObject* RoadUnit::CoinObject() const { return coin_.get(); }
eng::GameObject* RoadUnit::SnowObject() const { return snow_.get(); }

void RoadUnit::Init(const RoadFloorData& roadData, bool isTweenAppear, bool isGoalRoad) {
    IsGoalRoad_ = isGoalRoad;
    // Stored first, because the goal line, SetRoadItem and Appear all read RoadData.
    RoadData = roadData;
    if (eng::GameObject* goal = GoGoalLine.get()) {
        goal->SetActive(isGoalRoad);
        if (isGoalRoad) {
            GameMainManager* main = GameMainManager::Instance();
            // The goal line is turned by the step that leads onto this tile, not the one leaving
            // it. A left step from the floor below gives y = 90; a right step, or no record below,
            // gives y = 0.
            const RoadFloorData* below = main ? main->FindRoadData(RoadData.Floor - 1) : nullptr;
            const bool belowTurnsLeft = below && below->NextLeft == eRoadType::Road;
            goal->transform()->setLocalEulerAngles(belowTurnsLeft ? glm::vec3(-90.f, 90.f, 0.f)
                                                                  : glm::vec3(-90.f, 0.f, 0.f));
        }
    }
    // A tile may come here still holding the effect of its previous floor, so that one is released
    // before a new one is fetched.
    if (FxElectric* fx = FxElec.get()) fx->Release();
    FxElec.reset();
    if (RoadData.IsElecRoad) {
        ResourceManager* res = ResourceManager::Instance();
        if (FxElectric* fx = res ? res->GetPooledFxElectric() : nullptr) {
            FxElec = fx;
            fx->Init(this);
        }
    }
    SetRoadItem();
    Appear(isTweenAppear);
}

void RoadUnit::SetRoadItem() {
    const bool isCoin = RoadData.ItemType == eItemType::Coin;
    const bool isSnow = RoadData.ItemType == eItemType::Snow;
    if (eng::GameObject* coin = coin_.get()) coin->SetActive(isCoin);
    if (VexorTweenScale* scale = DctScaleCoin.get()) {
        scale->setEnabled(isCoin);
        // HideItem shrinks a coin to 0, so a reused tile needs its full size back. The tween is
        // killed first, or it could go on writing over the scale set here.
        scale->KillTween();
        scale->transform()->setLocalScale(kCoinScale);
    }
    if (eng::GameObject* snow = snow_.get()) snow->SetActive(isSnow);
    if (VexorTweenScale* scale = DctScaleSnow.get()) scale->setEnabled(isSnow);
}

void RoadUnit::Appear(bool isTween) {
    eng::TweenManager& tweens = world().tweens();
    // Killed rather than completed: the end step of a fall-away is Release, which would hand back
    // the tile that is just appearing.
    move_.Kill();
    gameObject()->SetActive(true);
    if (isTween) {
        // A tile whose RoadPos has y = 3 starts at y = 13 and drops 10 units. Its idle motion
        // starts only once it has reached RoadPos.
        transform()->setLocalPosition(RoadData.RoadPos + glm::vec3(0.f, 10.f, 0.f));
        move_ = eng::LocalMove(tweens, transform(), RoadData.RoadPos, GameConfig::RoadAppearDuration)
            .SetEase(eng::Ease::OutQuad)
            .SetId(GetInstanceID())
            .OnComplete([this] {
                if (VexorTweenPosition* idle = DctRoadPos.get()) idle->RunTween();
            });
    } else {
        transform()->setLocalPosition(RoadData.RoadPos);
        if (VexorTweenPosition* idle = DctRoadPos.get()) idle->RunTween();
    }
}

void RoadUnit::Disappear() {
    eng::TweenManager& tweens = world().tweens();
    move_.Kill();
    gameObject()->SetActive(true);
    // The idle motion is stopped and the tile put back on RoadPos, so that the fall starts from
    // the exact rest position.
    if (VexorTweenPosition* idle = DctRoadPos.get()) idle->KillTween();
    transform()->setLocalPosition(RoadData.RoadPos);
    move_ = eng::LocalMove(tweens, transform(), RoadData.RoadPos + glm::vec3(0.f, -10.f, 0.f),
                   GameConfig::RoadDisappearDuration)
        .SetEase(eng::Ease::InQuad)
        .SetId(GetInstanceID())
        .OnComplete([this] { Release(); });
}

void RoadUnit::Release() {
    gameObject()->SetActive(false);
    if (ResourceManager* res = ResourceManager::Instance()) res->OnReleaseRoadUnit(this);
    if (FxElectric* fx = FxElec.get()) fx->Release();
    // Cleared so that the next Init does not release the same effect a second time.
    FxElec.reset();
}

void RoadUnit::RunItemScale(VexorTweenScale* scale, glm::vec3 from, glm::vec3 to, const eng::AnimationCurve& curve) {
    if (!scale) return;
    scale->StartScale = from;
    scale->EndScale = to;
    scale->Curve = curve;
    scale->RunTween();
}

void RoadUnit::AppearItem() {
    if (RoadData.ItemType == eItemType::Coin) {
        // Growth starts from 0 whatever the present scale, so a coin at full size vanishes for a
        // moment and grows again.
        RunItemScale(DctScaleCoin.get(), glm::vec3(0.f), kCoinScale, CurveAppearItem);
    } else if (RoadData.ItemType == eItemType::Snow) {
        RunItemScale(DctScaleSnow.get(), glm::vec3(0.f), kSnowScale, CurveAppearItem);
    }
}

void RoadUnit::HideItem() {
    if (RoadData.ItemType == eItemType::Coin) {
        RunItemScale(DctScaleCoin.get(), kCoinScale, glm::vec3(0.f), CurveHideItem);
    } else if (RoadData.ItemType == eItemType::Snow) {
        RunItemScale(DctScaleSnow.get(), kSnowScale, glm::vec3(0.f), CurveHideItem);
    }
}

void RoadUnit::OnTrampled() {
    if (VexorTweenPunchPosition* punch = DctPunchPos.get()) {
        // A landing during a bounce bounces around the same rest pose: taken mid-bounce, the
        // pose would keep the block sunk by the bounce's offset for good.
        if (!punch->IsTweening()) {
            eng::Transform* t = punch->transform();
            punch->StartPosition = punch->IsLocal ? t->localPosition() : t->position();
        }
        // Runs in both cases; a landing in mid-bounce restarts the bounce and only skips taking a
        // new rest pose.
        punch->RunTween();
    }
    if (VexorTweenPunchScale* punch = DctPunchScale.get()) punch->RunTween();
}

void RoadUnit::OnThunder() {
    // The reference is empty on a tile without an electric effect, so thunder does nothing there.
    if (FxElectric* fx = FxElec.get()) fx->OnThunder();
}

/*
 * Lends stage objects from pools, caches enemy prefabs and icons, and generates random road
 * floors. Most lending methods take the first free object or create one, then mark it used; the
 * OnRelease methods end the loan, while particle effects are taken back by a timed routine.
 * ReserveForStage fills the pools ahead of a stage, and DisposeAllPooling takes back what is lent
 * but keeps the objects for reuse. Road generation does not touch the pools: the floor number and
 * two countdowns travel from call to call through reference parameters.
 */
#include "presentation/ResourceManager.h"

#include <cmath>

#include "data/GameDataManager.h"
#include "data/TableStage.h"
#include "library/GameUtility.h"
#include "platform/World.h"
#include "stage/FxElectric.h"
#include "stage/GameConfig.h"
#include "stage/GameMainManager.h"
#include "stage/ObstacleUnit.h"
#include "stage/RaceUnit.h"
#include "stage/RoadUnit.h"
#include "stage/SheepUnit.h"

void ResourceManager::Awake() {
    MonoSingletonDontDestory<ResourceManager>::Awake();
    // Empty entries are left out of the queues. GetPooledDustFx creates nothing when a queue runs
    // short and marks no loan, so dust depends on what these lists supply.
    for (auto& fx : PooledFxPlayerDustList)
        if (fx) PooledFxPlayerDustQueue.Enqueue(fx.get());
    for (auto& fx : PooledFxEnemyDustList)
        if (fx) PooledFxEnemyDustQueue.Enqueue(fx.get());
}

// Null while there is no GameMainManager. Objects are then created without a parent, and
// RecycleEffect leaves an effect where it hangs.
eng::Transform* ResourceManager::RoadParent() {
    GameMainManager* main = GameMainManager::Instance();
    return main ? main->TransRoadParent.get() : nullptr;
}

// For GameObject the new instance itself is returned, otherwise a T found in its hierarchy. Null
// therefore means that creation failed or that the prefab has no such component.
template <class T>
T* ResourceManager::CreateFrom(const eng::Prefab* prefab, eng::Transform* parent) {
    eng::GameObject* go = world().Instantiate(prefab, parent);
    if (!go) return nullptr;
    if constexpr (std::is_same_v<T, eng::GameObject>) {
        return go;
    } else {
        return go->GetComponentInChildren<T>(true);
    }
}

// ---- lending ---------------------------------------------------------------------------

RoadUnit* ResourceManager::GetPooledRoadUnit() {
    // The pattern the other pools follow as well: reuse a free unit, otherwise create one and add
    // it to the pool, and mark it used last. A creation that fails returns null with the pool
    // unchanged.
    RoadUnit* unit = roadUnits_.FirstFree();
    if (!unit) {
        unit = CreateFrom<RoadUnit>(RoadRes.GoResRoad, nullptr);
        if (!unit) return nullptr;
        roadUnits_.Add(unit);
    }
    roadUnits_.MarkUsed(unit);
    return unit;
}

ObstacleUnit* ResourceManager::GetPooledObstacleUnit(int theme) {
    // Each theme has its own pool, and the first request for a theme creates an empty one.
    ObjectPool<ObstacleUnit>& pool = obstacles_[theme];
    ObstacleUnit* unit = pool.FirstFree();
    if (!unit) {
        // A shape is drawn only when the pool has to grow; a reused unit keeps the shape it was
        // made with. A spare of the drawn shape is preferred to a new instance.
        const eng::Prefab* prefab = RoadRes.GetRandResObstacle(theme);
        unit = TakeSpareObstacle(prefab);
        if (!unit) unit = CreateFrom<ObstacleUnit>(prefab, nullptr);
        if (!unit) return nullptr;
        pool.Add(unit);
    }
    pool.MarkUsed(unit);
    // Kept beside the pool's own mark: a single list across the themes, in the order of lending.
    usedObstacles_.push_back(eng::Ref<ObstacleUnit>(unit));
    return unit;
}

RaceUnit* ResourceManager::GetPooledRaceUnit() {
    // Racers are not created on demand. Those in PooledRaceUnitList that are absent from
    // UsedRaceUnitList are gathered in this member list, which is cleared and refilled on each
    // call, and null is returned once every racer is out.
    freeRacers_.clear();
    for (auto& ref : PooledRaceUnitList) {
        RaceUnit* racer = ref.get();
        if (!racer) continue;
        bool used = false;
        for (auto& u : UsedRaceUnitList) used = used || u.get() == racer;
        if (!used) freeRacers_.push_back(racer);
    }
    if (freeRacers_.empty()) return nullptr;
    // The upper end is exclusive: with three free racers the pick is 0, 1 or 2.
    const int pick = world().random().Range(0, static_cast<int>(freeRacers_.size()));
    RaceUnit* racer = freeRacers_[static_cast<size_t>(pick)];
    UsedRaceUnitList.push_back(eng::Ref<RaceUnit>(racer));
    return racer;
}

SheepUnit* ResourceManager::GetPooledSheepUnit() {
    if (!GoResSheepUnit) return nullptr;
    SheepUnit* sheep = sheep_.FirstFree();
    if (!sheep) {
        sheep = CreateFrom<SheepUnit>(GoResSheepUnit, RoadParent());
        if (!sheep) return nullptr;
        sheep_.Add(sheep);
    }
    sheep_.MarkUsed(sheep);
    return sheep;
}

eng::GameObject* ResourceManager::GetPooledGoFreezeBlock() {
    if (!GoResFreezeBlock) return nullptr;
    eng::GameObject* block = freezeBlocks_.FirstFree();
    // MakeFreezeBlock adds the block to the pool itself, so unlike in the methods above no Add
    // follows here.
    if (!block) block = MakeFreezeBlock();
    if (!block) return nullptr;
    // The block is handed out in the state it is in, and one that was reserved or released was set
    // inactive. Nothing here switches it on.
    freezeBlocks_.MarkUsed(block);
    return block;
}

eng::GameObject* ResourceManager::MakeFreezeBlock() {
    eng::GameObject* block = CreateFrom<eng::GameObject>(GoResFreezeBlock, RoadParent());
    if (!block) return nullptr;
    // The quaternion takes w first, so this is the identity: the block lines up with its parent
    // whatever rotation the prefab had.
    block->transform()->setLocalRotation(glm::quat(1.f, 0.f, 0.f, 0.f));
    freezeBlocks_.Add(block);
    return block;
}

// Lends an effect and arranges its return in one step, so the borrower does not have to release
// it. The ticket from MarkUsed names this particular loan and lets the routine tell it from a
// later loan of the same effect.
eng::ParticleSystem* ResourceManager::LendEffect(ObjectPool<eng::ParticleSystem>& pool, const eng::Prefab* prefab,
                                                 FxHome home) {
    if (!prefab) return nullptr;
    eng::ParticleSystem* fx = pool.FirstFree();
    if (!fx) fx = MakeEffect(pool, prefab, home);
    if (!fx) return nullptr;
    const uint32_t ticket = pool.MarkUsed(fx);
    // The routine keeps a plain pointer to the pool, which must outlive the wait; the callers pass
    // pools that are members of this manager. The effect goes in as a Ref because it may be
    // destroyed meanwhile.
    StartCoroutine(RecycleEffect(&pool, eng::Ref<eng::ParticleSystem>(fx), ticket, home));
    return fx;
}

eng::ParticleSystem* ResourceManager::MakeEffect(ObjectPool<eng::ParticleSystem>& pool, const eng::Prefab* prefab,
                                                 FxHome home) {
    if (!prefab) return nullptr;
    eng::Transform* parent = nullptr;
    if (home == FxHome::RoadParent) parent = RoadParent();
    if (home == FxHome::MainCamera) {
        eng::Camera* cam = eng::Camera::main();
        parent = cam ? cam->transform() : nullptr;
    }
    eng::ParticleSystem* fx = CreateFrom<eng::ParticleSystem>(prefab, parent);
    if (!fx) return nullptr;
    if (home == FxHome::MainCamera) {
        // Local to the camera if there was one to hang it on; otherwise the effect has no parent
        // and this is a world position.
        fx->transform()->setLocalPosition({0.f, 6.f, 0.f});
        fx->transform()->setLocalRotation(glm::quat(1.f, 0.f, 0.f, 0.f));
    }
    pool.Add(fx);
    return fx;
}

eng::Routine ResourceManager::RecycleEffect(ObjectPool<eng::ParticleSystem>* pool, eng::Ref<eng::ParticleSystem> fx,
                                            uint32_t ticket, FxHome home) {
    co_await WaitUntilGainFx;
    eng::ParticleSystem* effect = fx.get();
    // An effect forced back and lent out again since belongs to its new loan.
    if (!effect || !pool->IsSameLoan(effect, ticket)) co_return;
    // Stop and the return to the home parent come before Release, because from then on the effect
    // can be lent again. A borrower may have hung it elsewhere; with FxHome::None it stays where
    // it is.
    effect->Stop();
    if (home == FxHome::RoadParent) {
        if (eng::Transform* parent = RoadParent()) effect->transform()->SetParent(parent, true);
    } else if (home == FxHome::MainCamera) {
        if (eng::Camera* cam = eng::Camera::main()) effect->transform()->SetParent(cam->transform(), true);
    }
    pool->Release(effect);
}

eng::ParticleSystem* ResourceManager::GetPooledGainFx() { return LendEffect(gainFx_, GoResFxGainItem, FxHome::None); }

eng::ParticleSystem* ResourceManager::GetPooledCoinGainFx() {
    return LendEffect(coinGainFx_, GoResFxGainCoin, FxHome::None);
}

eng::ParticleSystem* ResourceManager::GetPooledFreezeDisappearFx() {
    return LendEffect(freezeDisappearFx_, GoResFxFreezeDisappear, FxHome::None);
}

eng::ParticleSystem* ResourceManager::GetPooledHitRacerFx() {
    return LendEffect(hitRacerFx_, GoResFxHitRacer, FxHome::RoadParent);
}

eng::ParticleSystem* ResourceManager::GetPooledCoinFireworkFx() {
    return LendEffect(coinFireworkFx_, GoResFxCoinFirework, FxHome::MainCamera);
}

// No timer takes this one back: it stays lent until OnReleaseFxElectric or DisposeAllPooling ends
// the loan.
FxElectric* ResourceManager::GetPooledFxElectric() {
    if (!GoResFxElectric) return nullptr;
    FxElectric* fx = fxElec_.FirstFree();
    if (!fx) {
        fx = CreateFrom<FxElectric>(GoResFxElectric, nullptr);
        if (!fx) return nullptr;
        fxElec_.Add(fx);
    }
    fxElec_.MarkUsed(fx);
    return fx;
}

eng::ParticleSystem* ResourceManager::GetPooledDustFx(bool isPlayer) {
    return isPlayer ? PooledFxPlayerDustQueue.Next() : PooledFxEnemyDustQueue.Next();
}

// ---- reserves --------------------------------------------------------------------------

ObstacleUnit* ResourceManager::TakeSpareObstacle(const eng::Prefab* prefab) {
    auto it = spareObstacles_.find(prefab);
    if (it == spareObstacles_.end()) return nullptr;
    // Spares are kept per prefab, so what comes out has the requested shape. Units destroyed in
    // the meantime are dropped on the way, and null tells the caller to create one.
    while (!it->second.empty()) {
        ObstacleUnit* unit = it->second.back().get();
        it->second.pop_back();
        if (unit) return unit;
    }
    return nullptr;
}

int ResourceManager::ReserveForStage(int theme, eStageMode mode, int tiles, int units) {
    eng::Transform* road = RoadParent();
    roadUnits_.Reserve(static_cast<size_t>(tiles));
    obstacles_[theme].Reserve(static_cast<size_t>(tiles));
    usedObstacles_.reserve(static_cast<size_t>(tiles));
    // Tops up to the wanted number and does not add that many: with 20 units pooled and tiles at
    // 30, ten are made. The break on a failed creation matters, since the size would otherwise
    // stop growing and the loop would not end.
    while (static_cast<int>(roadUnits_.Pooled().size()) < tiles) {
        RoadUnit* unit = CreateFrom<RoadUnit>(RoadRes.GoResRoad, road);
        if (!unit) break;
        roadUnits_.Add(unit);
        unit->Release();
    }
    // Enough of every shape for the pool to grow to `tiles` whichever shapes are drawn.
    const size_t pooled = obstacles_[theme].Pooled().size();
    for (const eng::Prefab* prefab : RoadRes.ObstacleListByTheme(theme)) {
        std::vector<eng::Ref<ObstacleUnit>>& spares = spareObstacles_[prefab];
        // With 6 obstacles pooled and tiles at 10, every shape gets 4 spares, so even four draws
        // of the same shape find one ready. Spares stay outside the pool until
        // GetPooledObstacleUnit takes them.
        while (pooled + spares.size() < static_cast<size_t>(tiles)) {
            ObstacleUnit* unit = CreateFrom<ObstacleUnit>(prefab, road);
            if (!unit) break;
            unit->Release();
            spares.push_back(eng::Ref<ObstacleUnit>(unit));
        }
    }
    // An effect is lent for the recycling wait, and a unit sets off at most one per jump.
    const int perUnit = static_cast<int>(std::ceil(WaitUntilGainFx.seconds / GameConfig::JumpDuration)) + 1;
    // As an example, a wait of 2 seconds and a jump of 0.3 seconds give 6.67 jumps, rounded up to
    // 7, plus one to spare: 8 effects per unit, or 40 for five units.
    const int effects = units * perUnit;
    auto make = [&](ObjectPool<eng::ParticleSystem>& pool, const eng::Prefab* prefab, FxHome home) {
        pool.Reserve(static_cast<size_t>(effects));
        while (prefab && static_cast<int>(pool.Pooled().size()) < effects) {
            // MakeEffect adds the effect to the pool, which is what moves the loop towards its
            // end.
            eng::ParticleSystem* fx = MakeEffect(pool, prefab, home);
            if (!fx) break;
            fx->Stop();
        }
    };
    // Coins show their own effect in a gold bonus stage, and only racers hit one another.
    make(mode == eStageMode::GoldBonus ? coinGainFx_ : gainFx_,
         mode == eStageMode::GoldBonus ? GoResFxGainCoin : GoResFxGainItem, FxHome::None);
    make(freezeDisappearFx_, GoResFxFreezeDisappear, FxHome::None);
    if (mode == eStageMode::Race) make(hitRacerFx_, GoResFxHitRacer, FxHome::RoadParent);
    if (mode == eStageMode::GoldBonus) make(coinFireworkFx_, GoResFxCoinFirework, FxHome::MainCamera);
    // An electric floor carries its effect while it is shown.
    if (mode == eStageMode::Electric && GoResFxElectric) {
        fxElec_.Reserve(static_cast<size_t>(tiles));
        while (static_cast<int>(fxElec_.Pooled().size()) < tiles) {
            FxElectric* fx = CreateFrom<FxElectric>(GoResFxElectric, nullptr);
            if (!fx) break;
            fxElec_.Add(fx);
            fx->Release();
        }
        // Gives each tile room for the one child it gains when an effect is hung on it.
        for (const auto& tile : roadUnits_.Pooled())
            if (tile) tile->transform()->ReserveChildren(1);
    }
    freezeBlocks_.Reserve(static_cast<size_t>(units));
    while (GoResFreezeBlock && static_cast<int>(freezeBlocks_.Pooled().size()) < units) {
        eng::GameObject* block = MakeFreezeBlock();
        if (!block) break;
        // Hidden until lent, the same state OnReleaseGoFreezeBlock leaves a block in.
        block->SetActive(false);
    }
    // Every lent effect is taken back by a routine: their slots and frames are made now too.
    const size_t recycles = 4 * static_cast<size_t>(effects);
    world().routines().Reserve(recycles);
    std::vector<eng::Routine> frames;
    frames.reserve(recycles);
    // The vector holds the frames side by side, so this many exist at once; made and dropped one
    // by one, a single block of memory could serve them all. With an empty effect the routine has
    // nothing to release and ends after its wait.
    for (size_t i = 0; i < recycles; ++i) frames.push_back(RecycleEffect(&gainFx_, {}, 0, FxHome::None));
    // The number of effects reserved per unit, not the total.
    return perUnit;
}

// ---- returns ---------------------------------------------------------------------------

void ResourceManager::OnReleaseRoadUnit(RoadUnit* unit) { roadUnits_.Release(unit); }

void ResourceManager::OnReleaseObstacleUnit(ObstacleUnit* unit) {
    // The unit is not asked which theme it came from, so the release is offered to the pool of
    // each theme.
    for (auto& [theme, pool] : obstacles_) pool.Release(unit);
    for (size_t i = 0; i < usedObstacles_.size(); ++i)
        if (usedObstacles_[i].get() == unit) {
            // A unit stands in this list once per loan, and the erase shifts the later entries, so
            // the search ends here.
            usedObstacles_.erase(usedObstacles_.begin() + static_cast<std::ptrdiff_t>(i));
            break;
        }
}

void ResourceManager::OnReleaseSheepUnit(SheepUnit* unit) { sheep_.Release(unit); }

// Racers have no ObjectPool: standing in UsedRaceUnitList is what makes one lent, and erasing the
// entry makes it available to GetPooledRaceUnit again. A racer that is not listed changes nothing.
void ResourceManager::OnReleaseRacerUnit(RaceUnit* unit) {
    for (size_t i = 0; i < UsedRaceUnitList.size(); ++i)
        if (UsedRaceUnitList[i].get() == unit) {
            UsedRaceUnitList.erase(UsedRaceUnitList.begin() + static_cast<std::ptrdiff_t>(i));
            break;
        }
}

void ResourceManager::OnReleaseFxElectric(FxElectric* fx) { fxElec_.Release(fx); }

void ResourceManager::OnReleaseGoFreezeBlock(eng::GameObject* goFreezeBlock) {
    // The block may have been destroyed while it was lent, so this test comes before any use of
    // the pointer.
    if (!eng::IsLive(goFreezeBlock)) return;
    freezeBlocks_.Release(goFreezeBlock);
    goFreezeBlock->SetActive(false);
}

// ---- templates -------------------------------------------------------------------------

const eng::Prefab* ResourceManager::GetCurrCharacterResouce() const {
    GameDataManager* data = GameDataManager::Instance();
    if (!data) return nullptr;
    // Characters count from 1 and the list from 0, so character 2 reads entry 1.
    const int index = data->CurrCharacter() - 1;
    if (GameUtility::OutOfRange(index, GoResPlayerList)) return nullptr;
    return GoResPlayerList[static_cast<size_t>(index)];
}

// The model alone is the cache key; the theme goes into the path on the first request and is
// ignored afterwards. A model name must therefore mean the same prefab in every theme. The result
// of the load is stored as it is, so a null is not tried again.
const eng::Prefab* ResourceManager::GetLoadedEnemyPrefab(int theme, const std::string& model) {
    auto it = LoadedEnemyPrefabDict.find(model);
    if (it == LoadedEnemyPrefabDict.end()) {
        const std::string path = "Prefabs/Enemies/Theme" + std::to_string(theme) + "/" + model;
        it = LoadedEnemyPrefabDict.emplace(model, world().resources().LoadPrefab(path)).first;
    }
    return it->second;
}

const eng::Sprite* ResourceManager::GetLoadedEnemyIcon(const std::string& model) {
    auto it = LoadedEnemyIconDict.find(model);
    if (it == LoadedEnemyIconDict.end()) {
        const std::string path = "Image/UnitIcons/EnemyIcon/" + model;
        it = LoadedEnemyIconDict.emplace(model, world().resources().LoadSprite(path)).first;
    }
    return it->second;
}

// ---- lobby entry -----------------------------------------------------------------------

void ResourceManager::DisposeAllPooling() {
    for (ObjectPool<eng::ParticleSystem>* pool :
         {&gainFx_, &coinGainFx_, &freezeDisappearFx_, &hitRacerFx_, &coinFireworkFx_}) {
        for (auto& fx : pool->Pooled())
            if (fx) fx->Stop();
        // Routines still waiting are not cancelled here. They wake later, and the ticket check in
        // RecycleEffect decides whether they may still touch the effect.
        pool->ClearUsed();
    }
    // Release is the unit's own code and may reach back into this manager. An index with the size
    // read anew stays usable if the list changes on the way, where an iterator might not.
    for (size_t i = 0; i < fxElec_.Pooled().size(); ++i)
        if (FxElectric* fx = fxElec_.Pooled()[i].get()) fx->Release();
    fxElec_.ClearUsed();
    for (auto& block : freezeBlocks_.Pooled())
        if (block) block->SetActive(false);
    freezeBlocks_.ClearUsed();
    for (size_t i = 0; i < sheep_.Pooled().size(); ++i)
        if (SheepUnit* sheep = sheep_.Pooled()[i].get()) sheep->Release();
    sheep_.ClearUsed();
    for (auto& racer : PooledRaceUnitList)
        if (racer) racer->Release();
    // Cleared after the racers are released: a racer that reports back through OnReleaseRacerUnit
    // erases its own entry, and this removes whatever is left.
    UsedRaceUnitList.clear();
    for (size_t i = 0; i < roadUnits_.Pooled().size(); ++i)
        if (RoadUnit* unit = roadUnits_.Pooled()[i].get()) unit->Release();
    roadUnits_.ClearUsed();
    for (auto& [theme, pool] : obstacles_) {
        for (size_t i = 0; i < pool.Pooled().size(); ++i)
            if (ObstacleUnit* unit = pool.Pooled()[i].get()) unit->Release();
        pool.ClearUsed();
    }
    usedObstacles_.clear();
}

// ---- road generation -------------------------------------------------------------------

eItemType ResourceManager::GetRandRoadItemType(int floor, const Vexor53::TableStage* tData, int& remainSnowLock) {
    eItemType item = eItemType::None;
    // Without a table row there is no item, no draw is made and the snow countdown stays as it is.
    if (!tData) return item;
    eng::Random& random = world().random();
    const auto mode = static_cast<eStageMode>(tData->STAGE_MODE);
    if (mode == eStageMode::Chaser || mode == eStageMode::Shepherd) {
        // With an interval of 3, Snow on floor 20 rules out Snow on floors 21 to 23, each of which
        // lowers the count by one, and floor 24 draws again.
        if (remainSnowLock > 0) {
            --remainSnowLock;
        } else if (random.Value() < tData->ITEM_DROP_RATE) {
            item = eItemType::Snow;
            remainSnowLock = tData->ITEM_DROP_INTERVAL;
        }
    }
    // Coins are considered where no Snow was placed. Chaser and Electric draw for them from floor
    // 10 on, GoldBonus puts one on every floor from 1, and other modes have none.
    if (item == eItemType::None) {
        if (mode == eStageMode::Chaser || mode == eStageMode::Electric) {
            if (floor >= 10 && random.Value() < tData->COIN_CHANCE) item = eItemType::Coin;
        } else if (mode == eStageMode::GoldBonus) {
            if (floor >= 1) item = eItemType::Coin;
        }
    }
    return item;
}

// Appends one run of floors, a floor for each letter of a pattern of R and L steps. lastFloor and
// the two countdowns are left where the run ended, so the next call can carry on from them.
// startPos is a copy, so the position reached is not handed back.
void ResourceManager::GetRandRoadPatternList(std::vector<RoadFloorData>& out, int& lastFloor, int& remainSnowLock,
                                             int& remainElecFree, glm::vec3 startPos,
                                             const Vexor53::TableStage* tData, int maxFloor) {
    eng::Random& random = world().random();
    bool isStoredPattern = false;
    std::string_view pattern;
    // pattern may be a view into this buffer, so the buffer has to live until the loop below is
    // done. It has no terminating zero, which is why the view is given a length.
    char randomPattern[4];
    // Up to floor 10 the steps are always random; beyond that about three runs in ten use a stored
    // pattern. An empty one falls through to random steps.
    if (lastFloor > 10 && random.Value() < 0.3f) {
        isStoredPattern = true;
        if (!RoadPatterns.empty())
            pattern = RoadPatterns[static_cast<size_t>(random.Range(0, static_cast<int>(RoadPatterns.size())))];
    }
    if (pattern.empty()) {
        // The upper end is exclusive, so n is 1 to 4 and fits randomPattern.
        const int n = random.Range(1, 5);
        for (int i = 0; i < n; ++i) randomPattern[i] = random.Value() < 0.5f ? 'R' : 'L';
        pattern = std::string_view(randomPattern, static_cast<size_t>(n));
    }

    eStageMode mode = eStageMode::None;
    // The mode of the running stage takes precedence over the table row here, whereas
    // GetRandRoadItemType goes by the row alone.
    if (GameMainManager* main = GameMainManager::Instance()) {
        mode = main->CurrStageMode();
    } else if (tData) {
        mode = static_cast<eStageMode>(tData->STAGE_MODE);
    }
    // The row is required as well, because the loop reads the goal floor and the distance limits
    // from it.
    const bool electric = mode == eStageMode::Electric && tData;

    for (size_t i = 0; i < pattern.size(); ++i) {
        const bool isRight = pattern[i] == 'R';
        float chance = GameConfig::ObstacleGenChanceWithoutCurve;
        // A curve is a change of direction at the next step: in RRL the second floor gets a curve
        // chance. The last floor of a run has no next letter to compare and keeps the chance
        // without a curve.
        if (i + 1 < pattern.size() && (pattern[i + 1] == 'R') != isRight)
            chance = isStoredPattern ? GameConfig::ObstacleGenChanceWithCurvePattern
                                     : GameConfig::ObstacleGenChanceWithCurve;
        // Raised before use, so the first floor added is the incoming lastFloor plus one.
        ++lastFloor;
        eItemType item = GetRandRoadItemType(lastFloor, tData, remainSnowLock);

        bool isElecRoad = false;
        // remainElecFree counts the electric floors still to come. At 0 the floor stays plain and
        // a new count is drawn, both limits included: a draw of 3 gives this plain floor, three
        // electric ones, then a plain one again. The goal floor is never electric and does not use
        // up the count.
        if (electric && lastFloor >= 0 && lastFloor != tData->GOAL_FLOOR) {
            if (remainElecFree >= 1) {
                isElecRoad = true;
                --remainElecFree;
            } else {
                remainElecFree = random.Range(tData->ELEC_DIST_FLOOR_MIN, tData->ELEC_DIST_FLOOR_MAX + 1);
            }
        }

        const float r = random.Value();
        // These describe what lies one step further on: the road continues on the pattern's side,
        // and the other side holds an obstacle with probability chance or stays empty.
        eRoadType nextLeft = eRoadType::None, nextRight = eRoadType::None;
        if (isRight) {
            nextRight = eRoadType::Road;
            nextLeft = r < chance ? eRoadType::Obstacle : eRoadType::None;
        } else {
            nextLeft = eRoadType::Road;
            nextRight = r < chance ? eRoadType::Obstacle : eRoadType::None;
        }
        // A floor at the limit carries no item, and -1 means there is no limit. The draw has been
        // made by now, so the snow countdown has advanced even when the item is dropped.
        if (!(lastFloor < maxFloor || maxFloor == -1)) item = eItemType::None;

        out.push_back(RoadFloorData(lastFloor, item, startPos, nextLeft, nextRight, isElecRoad));
        // The limit floor itself is added and the rest of the pattern is cut off: with maxFloor 50
        // and lastFloor at 48, a run of four steps adds floors 49 and 50.
        if (maxFloor != -1 && lastFloor >= maxFloor) return;
        // Each step climbs half a unit and goes forward for R or left for L. Starting at the
        // origin, R then L puts the floor after them one unit up, one forward and one left.
        startPos += eng::dir::up * 0.5f + (isRight ? eng::dir::forward : eng::dir::left);
    }
}

// Does the same with a fresh list; the overload above appends to the caller's list and can reuse
// its storage.
std::vector<RoadFloorData> ResourceManager::GetRandRoadPatternList(int& lastFloor, int& remainSnowLock,
                                                                   int& remainElecFree, glm::vec3 startPos,
                                                                   const Vexor53::TableStage* tData, int maxFloor) {
    std::vector<RoadFloorData> list;
    GetRandRoadPatternList(list, lastFloor, remainSnowLock, remainElecFree, startPos, tData, maxFloor);
    return list;
}

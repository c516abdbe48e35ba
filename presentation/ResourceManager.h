#pragma once
// The persistent holder of the game's templates and shared effects: lends out pooled road
// tiles, obstacles, sheep, racers, ice blocks and effects, recycles short-lived effects by
// itself, loads chaser models and icons on demand, gives the selected character's template,
// forces everything back on lobby entry, and generates the road's floor batches from the
// stored and random patterns.
#include <cstdint>
#include <map>
#include <string>
#include <vector>

#include "data/GameEnums.h"
#include "library/MonoSingletonDontDestory.h"
#include "platform/Presentation.h"
#include "platform/Routine.h"
#include "presentation/RoadResources.h"
#include "stage/RoadFloorData.h"

namespace Vexor53 {
class TableStage;
}
class RoadUnit;
class ObstacleUnit;
class RaceUnit;
class SheepUnit;
class FxElectric;

// One pooled kind: every instance made so far (creation order) and those lent out. An
// instance is free when it is pooled and not in use; pools only grow.
template <class T>
class ObjectPool {
public:
    const std::vector<eng::Ref<T>>& Pooled() const { return pooled_; }
    const std::vector<eng::Ref<T>>& Used() const { return used_; }

    // The first free instance in creation order (destroyed entries skipped), or none.
    T* FirstFree() const {
        for (size_t i = 0; i < pooled_.size(); ++i)
            if (!busy_[i])
                if (T* t = pooled_[i].get()) return t;
        return nullptr;
    }
    // Room for n instances and their loans, so that growing to n does not reach the heap.
    void Reserve(size_t n) {
        pooled_.reserve(n);
        busy_.reserve(n);
        tickets_.reserve(n);
        used_.reserve(n);
    }
    void Add(T* instance) {
        pooled_.push_back(eng::Ref<T>(instance));
        busy_.push_back(0);
        tickets_.push_back(0);
    }
    // Marks an instance as lent out and returns its hand-out ticket.
    uint32_t MarkUsed(T* instance) {
        const int i = IndexOf(instance);
        if (i < 0) return 0;
        if (!busy_[static_cast<size_t>(i)]) {
            busy_[static_cast<size_t>(i)] = 1;
            used_.push_back(eng::Ref<T>(instance));
        }
        return ++tickets_[static_cast<size_t>(i)];
    }
    // Takes an instance out of the in-use list if it is there.
    void Release(T* instance) {
        const int i = IndexOf(instance);
        if (i < 0 || !busy_[static_cast<size_t>(i)]) return;
        busy_[static_cast<size_t>(i)] = 0;
        for (size_t k = 0; k < used_.size(); ++k)
            if (used_[k].get() == instance) {
                used_.erase(used_.begin() + static_cast<std::ptrdiff_t>(k));
                break;
            }
    }
    void ClearUsed() {
        used_.clear();
        for (auto& b : busy_) b = 0;
    }
    bool IsUsed(const T* instance) const {
        const int i = IndexOf(instance);
        return i >= 0 && busy_[static_cast<size_t>(i)];
    }
    // Whether the instance is still on the loan that gave out this ticket.
    bool IsSameLoan(const T* instance, uint32_t ticket) const {
        const int i = IndexOf(instance);
        return i >= 0 && tickets_[static_cast<size_t>(i)] == ticket;
    }

private:
    int IndexOf(const T* instance) const {
        if (!instance) return -1;
        for (size_t i = 0; i < pooled_.size(); ++i)
            if (pooled_[i].get() == instance) return static_cast<int>(i);
        return -1;
    }
    std::vector<eng::Ref<T>> pooled_;
    std::vector<eng::Ref<T>> used_;
    std::vector<uint8_t> busy_;
    std::vector<uint32_t> tickets_;
};

// A fixed set of effects handed out in rotation.
class EffectRing {
public:
    void Enqueue(eng::ParticleSystem* fx) { ring_.push_back(eng::Ref<eng::ParticleSystem>(fx)); }
    // The head, which goes back to the tail; none when the ring is empty.
    eng::ParticleSystem* Next() {
        if (ring_.empty()) return nullptr;
        eng::ParticleSystem* fx = ring_[head_].get();
        head_ = (head_ + 1) % ring_.size();
        return fx;
    }
    size_t Count() const { return ring_.size(); }

private:
    std::vector<eng::Ref<eng::ParticleSystem>> ring_;
    size_t head_ = 0;
};

class ResourceManager : public MonoSingletonDontDestory<ResourceManager> {
public:
    // Shared effects.
    eng::Ref<eng::ParticleSystem> FxExplosion;
    eng::Ref<eng::ParticleSystem> FxSnowFalling;
    eng::Ref<eng::ParticleSystem> FxResFirework;
    // Templates.
    const eng::Prefab* GoResSheepUnit = nullptr;
    const eng::Prefab* GoResFreezeBlock = nullptr;
    const eng::Prefab* GoResFxElectric = nullptr;
    const eng::Prefab* GoResFxFreezeDisappear = nullptr;
    const eng::Prefab* GoResFxHitRacer = nullptr;
    const eng::Prefab* GoResFxResCoin = nullptr;
    const eng::Prefab* GoResFxCoinFirework = nullptr;
    const eng::Prefab* GoResFxGainItem = nullptr;
    const eng::Prefab* GoResFxGainCoin = nullptr;
    // Player characters, index = character number - 1.
    std::vector<const eng::Prefab*> GoResPlayerList;
    // Background materials per theme, index = theme - 1.
    std::vector<eng::Material*> MatBgGradientList;
    std::vector<eng::Material*> MatBgImgList;
    // Loaded on demand, keyed by model name; a failed load is kept as none.
    std::map<std::string, const eng::Prefab*> LoadedEnemyPrefabDict;
    std::map<std::string, const eng::Sprite*> LoadedEnemyIconDict;
    // Road patterns of R and L letters.
    std::vector<std::string> RoadPatterns;
    RoadResources RoadRes;
    // Racers placed in the scene (this pool never creates) and the landing-dust effects.
    std::vector<eng::Ref<RaceUnit>> PooledRaceUnitList;
    std::vector<eng::Ref<RaceUnit>> UsedRaceUnitList;
    std::vector<eng::Ref<eng::ParticleSystem>> PooledFxPlayerDustList;
    std::vector<eng::Ref<eng::ParticleSystem>> PooledFxEnemyDustList;

    // Pooled kinds.
    const std::vector<eng::Ref<RoadUnit>>& PooledRoadUnitList() const { return roadUnits_.Pooled(); }
    const std::vector<eng::Ref<RoadUnit>>& UsedRoadUnitList() const { return roadUnits_.Used(); }
    const std::map<int, ObjectPool<ObstacleUnit>>& PooledObstacleDict() const { return obstacles_; }
    const std::vector<eng::Ref<ObstacleUnit>>& UsedObstacleList() const { return usedObstacles_; }
    const std::vector<eng::Ref<SheepUnit>>& PooledSheepUnitList() const { return sheep_.Pooled(); }
    const std::vector<eng::Ref<SheepUnit>>& UsedSheepUnitList() const { return sheep_.Used(); }
    const std::vector<eng::Ref<eng::GameObject>>& PooledGoFreezeBlockList() const { return freezeBlocks_.Pooled(); }
    const std::vector<eng::Ref<eng::GameObject>>& UsedGoFreezeBlockList() const { return freezeBlocks_.Used(); }
    const std::vector<eng::Ref<eng::ParticleSystem>>& PooledGainFxList() const { return gainFx_.Pooled(); }
    const std::vector<eng::Ref<eng::ParticleSystem>>& UsedGainFxList() const { return gainFx_.Used(); }
    const std::vector<eng::Ref<eng::ParticleSystem>>& PooledCoinGainFxList() const { return coinGainFx_.Pooled(); }
    const std::vector<eng::Ref<eng::ParticleSystem>>& UsedCoinGainFxList() const { return coinGainFx_.Used(); }
    const std::vector<eng::Ref<eng::ParticleSystem>>& PooledFreezeDisappearFxList() const {
        return freezeDisappearFx_.Pooled();
    }
    const std::vector<eng::Ref<eng::ParticleSystem>>& UsedFreezeDisappearFxList() const {
        return freezeDisappearFx_.Used();
    }
    const std::vector<eng::Ref<eng::ParticleSystem>>& PooledHitRacerFxList() const { return hitRacerFx_.Pooled(); }
    const std::vector<eng::Ref<eng::ParticleSystem>>& UsedHitRacerFxList() const { return hitRacerFx_.Used(); }
    const std::vector<eng::Ref<eng::ParticleSystem>>& PooledCoinFireworkFxList() const {
        return coinFireworkFx_.Pooled();
    }
    const std::vector<eng::Ref<eng::ParticleSystem>>& UsedCoinFireworkFxList() const {
        return coinFireworkFx_.Used();
    }
    const std::vector<eng::Ref<FxElectric>>& PooledFxElecList() const { return fxElec_.Pooled(); }
    const std::vector<eng::Ref<FxElectric>>& UsedFxElecList() const { return fxElec_.Used(); }

    // Lending.
    RoadUnit* GetPooledRoadUnit();
    ObstacleUnit* GetPooledObstacleUnit(int theme);
    RaceUnit* GetPooledRaceUnit();
    SheepUnit* GetPooledSheepUnit();
    eng::GameObject* GetPooledGoFreezeBlock();
    eng::ParticleSystem* GetPooledGainFx();
    eng::ParticleSystem* GetPooledCoinGainFx();
    eng::ParticleSystem* GetPooledFreezeDisappearFx();
    eng::ParticleSystem* GetPooledHitRacerFx();
    eng::ParticleSystem* GetPooledCoinFireworkFx();
    FxElectric* GetPooledFxElectric();
    eng::ParticleSystem* GetPooledDustFx(bool isPlayer);

    // Returns.
    void OnReleaseRoadUnit(RoadUnit* unit);
    void OnReleaseObstacleUnit(ObstacleUnit* unit);
    void OnReleaseSheepUnit(SheepUnit* unit);
    void OnReleaseRacerUnit(RaceUnit* unit);
    void OnReleaseFxElectric(FxElectric* fx);
    void OnReleaseGoFreezeBlock(eng::GameObject* goFreezeBlock);

    const eng::Prefab* GetCurrCharacterResouce() const;
    const eng::Prefab* GetLoadedEnemyPrefab(int theme, const std::string& model);
    const eng::Sprite* GetLoadedEnemyIcon(const std::string& model);

    // Forces every lent object back (lobby entry).
    void DisposeAllPooling();
    // Makes, before a stage is played, what it can use at once: `tiles` road tiles, as many
    // obstacles of each shape of `theme` set aside (the shape of a new obstacle is still drawn
    // when the pool runs short, as before, and taken from those set aside), a freeze block
    // per unit, and of each pickup and hit effect as many as `units` can set off while one
    // is shown. Play then builds none of them.
    // Returns the effects reserved per unit (a unit may carry that many at once).
    int ReserveForStage(int theme, eStageMode mode, int tiles, int units);

    // Road generation. One batch of consecutive floors after lastFloor, the first at
    // startPos, appended to out; lastFloor and the two counters are advanced. maxFloor -1
    // means no limit.
    void GetRandRoadPatternList(std::vector<RoadFloorData>& out, int& lastFloor, int& remainSnowLock,
                                int& remainElecFree, glm::vec3 startPos, const Vexor53::TableStage* tData,
                                int maxFloor = -1);
    std::vector<RoadFloorData> GetRandRoadPatternList(int& lastFloor, int& remainSnowLock, int& remainElecFree,
                                                      glm::vec3 startPos, const Vexor53::TableStage* tData,
                                                      int maxFloor = -1);
    // The item of one new floor; updates the snow lock.
    eItemType GetRandRoadItemType(int floor, const Vexor53::TableStage* tData, int& remainSnowLock);

protected:
    void Awake() override;

private:
    enum class FxHome { None, RoadParent, MainCamera };
    eng::ParticleSystem* LendEffect(ObjectPool<eng::ParticleSystem>& pool, const eng::Prefab* prefab, FxHome home);
    eng::ParticleSystem* MakeEffect(ObjectPool<eng::ParticleSystem>& pool, const eng::Prefab* prefab, FxHome home);
    eng::GameObject* MakeFreezeBlock();
    ObstacleUnit* TakeSpareObstacle(const eng::Prefab* prefab);
    eng::Routine RecycleEffect(ObjectPool<eng::ParticleSystem>* pool, eng::Ref<eng::ParticleSystem> fx,
                               uint32_t ticket, FxHome home);
    static eng::Transform* RoadParent();
    template <class T>
    T* CreateFrom(const eng::Prefab* prefab, eng::Transform* parent);

    // One shared 1.5-second wait for every effect-recycling routine.
    eng::WaitForSeconds WaitUntilGainFx{1.5f};
    EffectRing PooledFxPlayerDustQueue;
    EffectRing PooledFxEnemyDustQueue;

    ObjectPool<RoadUnit> roadUnits_;
    std::map<int, ObjectPool<ObstacleUnit>> obstacles_;
    std::map<const eng::Prefab*, std::vector<eng::Ref<ObstacleUnit>>> spareObstacles_;
    std::vector<eng::Ref<ObstacleUnit>> usedObstacles_;
    ObjectPool<SheepUnit> sheep_;
    ObjectPool<eng::GameObject> freezeBlocks_;
    ObjectPool<eng::ParticleSystem> gainFx_;
    ObjectPool<eng::ParticleSystem> coinGainFx_;
    ObjectPool<eng::ParticleSystem> freezeDisappearFx_;
    ObjectPool<eng::ParticleSystem> hitRacerFx_;
    ObjectPool<eng::ParticleSystem> coinFireworkFx_;
    ObjectPool<FxElectric> fxElec_;
    std::vector<RaceUnit*> freeRacers_;
};

#pragma once
// The world: one scene with its objects, the clocks, the random source, input, resources,
// application services, the tween manager, the physics triggers and every per-type
// singleton slot. A world can be made and torn down inside one process; the newest world
// on a thread is that thread's current world (World::Current()).
//
// Frame order of World::Step(dt), the one place it is fixed:
//   1. clocks advance (scaled by timeScale), queued input becomes this frame's input;
//   2. trigger contacts: new overlaps of trigger volumes call OnTriggerEnter on both sides;
//   3. first-frame starts: Start() of every active behaviour that has not started yet;
//   4. updates: Update() of every active behaviour, in creation order;
//   5. tweens advance (scaled or unscaled) and run their completion steps;
//   6. late updates: LateUpdate(), in creation order;
//   7. routines resume whose wait is over, then delayed calls that are due;
//   8. presentation state advances (audio sources, particle effects);
//   9. end of frame: objects passed to Destroy are destroyed, then storage of destroyed
//      objects is reclaimed.
// Behaviours created during a frame receive their first Start/Update in the next frame.
// Hooks may create, activate, deactivate and destroy objects at any point: lists are walked
// by index and destroyed entries are only removed in step 9.
//
// Hook order: a new object's components are created (Awake, then OnEnable) when the
// object is first active in the hierarchy; objects built by Instantiate or inside a
// ConstructionScope are created together at the end of the scope, so fields set by the
// builder are in place before Awake. Deactivation calls OnDisable; DestroyImmediate and the
// end-of-frame destruction call OnDisable (when enabled) then OnDestroy, children first.
// A destroyed object's handles test empty from the moment it is destroyed.
//
// Routines stop when their owner is destroyed or its object is deactivated (not when the
// behaviour is merely disabled). Delayed calls stop only when their owner is destroyed.
// Both wait on scaled time.
#include <atomic>
#include <bit>
#include <functional>
#include <memory>
#include <string>
#include <typeindex>
#include <vector>

#include "platform/Application.h"
#include "platform/GameObject.h"
#include "platform/Input.h"
#include "platform/Random.h"
#include "platform/Resources.h"
#include "platform/PreferenceStore.h"
#include "platform/Time.h"

namespace eng {

class TweenManager;
class Physics;
class Routines;
class Presentation;

struct WorldConfig {
    uint64_t seed = 1;
    int screenWidth = 1080;
    int screenHeight = 1920;
};

class World {
public:
    explicit World(WorldConfig config = {});
    ~World();
    World(const World&) = delete;
    World& operator=(const World&) = delete;

    static World& Current();
    static World* CurrentOrNull();

    // Objects.
    GameObject* CreateGameObject(std::string name = "GameObject", Transform* parent = nullptr);
    // Builds a template; the new hierarchy is created (Awake/OnEnable) once fully built.
    GameObject* Instantiate(const Prefab* prefab, Transform* parent = nullptr);
    // Destroys a GameObject (with its children) or a single component at the end of the frame.
    void Destroy(Object* object);
    void DestroyImmediate(Object* object);
    void DontDestroyOnLoad(GameObject* object);

    // Scenes: unloading destroys every root object not kept alive across loads.
    void UnloadScene();
    void LoadScene(const std::function<void(World&)>& build);

    // Searches the loaded objects in creation order; inactive objects only when asked.
    template <class T>
    T* FindObjectOfType(bool includeInactive = false) const {
        for (auto& go : objects_) {
            if (!go || go->destroying_ || !go->IsAlive()) continue;
            if (!includeInactive && !go->activeInHierarchy()) continue;
            if (auto* c = go->GetComponent<T>()) {
                if (auto* b = dynamic_cast<Behaviour*>(c); b && !includeInactive && !b->enabled()) continue;
                return c;
            }
        }
        return nullptr;
    }
    template <class T>
    void FindObjectsOfType(std::vector<T*>& out, bool includeInactive = false) const {
        for (auto& go : objects_) {
            if (!go || go->destroying_ || !go->IsAlive()) continue;
            if (!includeInactive && !go->activeInHierarchy()) continue;
            std::vector<T*> found;
            go->GetComponents<T>(found);
            for (T* c : found) {
                if (auto* b = dynamic_cast<Behaviour*>(c); b && !includeInactive && !b->enabled()) continue;
                out.push_back(c);
            }
        }
    }
    GameObject* Find(const std::string& name) const;  // an active object by name

    // Frames.
    void Step(float dt);
    void RunFrames(int frames, float dt) {
        for (int i = 0; i < frames; ++i) Step(dt);
    }
    void RunFor(float seconds, float dt) {
        for (double t = 0; t + 1e-6 < seconds; t += dt) Step(dt);
    }

    // Application events, delivered at once to every awoken behaviour.
    void SendApplicationPause(bool paused);
    void SendApplicationFocus(bool focused);
    void SendApplicationQuit();

    Time& time() { return time_; }
    Random& random() { return random_; }
    Input& input() { return input_; }
    Resources& resources() { return resources_; }
    Application& application() { return application_; }
    TweenManager& tweens() { return *tweens_; }
    Physics& physics() { return *physics_; }
    Routines& routines() { return *routines_; }
    Presentation& presentation() { return *presentation_; }
    const Presentation& presentation() const { return *presentation_; }
    // The world's preference store; an in-memory one unless a file store is set.
    PreferenceStore& prefs();
    void setPrefs(std::unique_ptr<PreferenceStore> prefs) { prefs_ = std::move(prefs); }

    // Per-world state of type S, made on first use (singleton slots, per-type statics).
    template <class S>
    S& Statics() {
        const size_t index = StaticsIndex<S>();
        if (statics_.size() <= index) statics_.resize(index + 1);
        if (!statics_[index]) statics_[index] = std::make_shared<S>();
        return *static_cast<S*>(statics_[index].get());
    }

    size_t objectCount() const;
    // Bumped whenever parents or components change, so lookups up the hierarchy can be cached.
    uint64_t hierarchyVersion() const { return hierarchyVersion_; }
    void BumpHierarchyVersion() { ++hierarchyVersion_; }

    // Internal: called by GameObject and Transform when activity may have changed.
    void OnHierarchyActivityMaybeChanged(GameObject* root, bool wasActive);
    void OnComponentAdded(GameObject* go, Component* component);
    void OnBehaviourEnabledChanged(Behaviour* b);

    // While a scope is open, new objects are not created (no Awake) until it closes.
    class ConstructionScope {
    public:
        explicit ConstructionScope(World& world);
        ~ConstructionScope();

    private:
        World& world_;
    };

private:
    friend class GameObject;
    template <class S>
    static size_t StaticsIndex() {
        static const size_t index = nextStaticsIndex_++;
        return index;
    }
    // Worlds on several threads may meet a type for the first time at once.
    static inline std::atomic<size_t> nextStaticsIndex_{0};

    void RefreshObject(GameObject* go);
    void RefreshHierarchy(GameObject* go);
    void DestroyNow(GameObject* go);
    void DestroyComponentNow(Component* c);
    void ReclaimDestroyed();

    World* previous_;
    Time time_;
    Random random_;
    Input input_;
    Resources resources_;
    Application application_;
    std::unique_ptr<TweenManager> tweens_;
    std::unique_ptr<Physics> physics_;
    std::unique_ptr<Routines> routines_;
    std::unique_ptr<Presentation> presentation_;
    std::unique_ptr<PreferenceStore> prefs_;
    std::vector<std::shared_ptr<void>> statics_;

    std::vector<std::unique_ptr<GameObject>> objects_;  // creation order; null once reclaimed
    std::vector<Behaviour*> behaviours_;                 // creation order; null once destroyed
    // One bit per behaviour (by its position in behaviours_) for each frame loop: waiting for
    // Start (enabled, not started), and runnable with an Update or a LateUpdate of its own.
    // The loops walk set bits only, so pooled and hidden objects and behaviours without the
    // hook cost nothing per frame; a bit is read when the loop reaches it, so a hook that
    // enables, disables or starts a later behaviour is seen in the same loop, as a walk over
    // every behaviour would see it.
    class RunBits {
    public:
        void Resize(size_t n) { words_.resize((n + 63) / 64, 0); }
        void Reset(size_t n) { words_.assign((n + 63) / 64, 0); }
        void Assign(size_t i, bool on) {
            const uint64_t bit = uint64_t{1} << (i & 63);
            uint64_t& w = words_[i >> 6];
            w = on ? (w | bit) : (w & ~bit);
        }
        // Calls f(i) for each set bit below n in rising order, re-reading the bits after each call.
        template <class F>
        void Walk(size_t n, F&& f) const {
            const size_t words = (n + 63) / 64;
            for (size_t w = 0; w < words; ++w) {
                uint64_t bits = words_[w];
                while (bits) {
                    const unsigned k = static_cast<unsigned>(std::countr_zero(bits));
                    const size_t i = (w << 6) | k;
                    if (i >= n) return;
                    f(i);
                    bits = k == 63 ? 0 : words_[w] & (~uint64_t{0} << (k + 1));
                }
            }
        }

    private:
        std::vector<uint64_t> words_;
    };
    RunBits startBits_, updateBits_, lateBits_;
    void SyncRunFlags(const Behaviour* b);
    std::vector<Ref<Object>> destroyQueue_;
    std::vector<GameObject*> pendingAwake_;
    int constructionDepth_ = 0;
    bool needsCompaction_ = false;
    bool tearingDown_ = false;
    bool stepping_ = false;
    uint64_t hierarchyVersion_ = 1;
    // The kind bits of each component type seen, by the address of its type_info: a
    // dynamic_cast walks the class hierarchy, and a scene adds thousands of components of a
    // few dozen types.
    struct TypeKind {
        const std::type_info* type;
        uint8_t kind;
    };
    std::vector<TypeKind> typeKinds_;
    uint8_t KindOf(Component* c);
};

// The current world's tween manager.
TweenManager& Tweens();

}  // namespace eng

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
// end-of-frame destruction call OnDisable (when enabled) then OnDestroy, children first;
// an object those hooks put under the one being destroyed is destroyed with it, after it.
// A destroyed object cannot be moved, nor take children.
// A destroyed object's handles test empty from the moment it is destroyed.
//
// Routines stop when their owner is destroyed or its object is deactivated (not when the
// behaviour is merely disabled). Delayed calls stop only when their owner is destroyed.
// Both wait on scaled time.
#include <algorithm>
#include <atomic>
#include <bit>
#include <functional>
#include <memory>
#include <string>
#include <type_traits>
#include <typeindex>
#include <utility>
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

    // Asked by every singleton lookup and tween start, so both are answered in line.
    static World& Current() {
        if (!current_) NoCurrentWorld();
        return *current_;
    }
    static World* CurrentOrNull() { return current_; }
    // Makes this world the thread's current one until the scope ends: a tool that keeps a
    // second world beside the played one (a ghost run) steps it inside such a scope, and
    // gives the played world back its place after making the second.
    class CurrentScope {
    public:
        explicit CurrentScope(World& world) : outer_(current_) { current_ = &world; }
        ~CurrentScope() { current_ = outer_; }
        CurrentScope(const CurrentScope&) = delete;
        CurrentScope& operator=(const CurrentScope&) = delete;

    private:
        World* outer_;
    };
    void MakeCurrent() { current_ = this; }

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

    // Searches the loaded objects in creation order; inactive objects only when asked. Of
    // each object only its first T is looked at (the earliest of every matching type's
    // members there), and a disabled one passes the object over.
    template <class T>
    T* FindObjectOfType(bool includeInactive = false) const {
        if constexpr (std::is_base_of_v<T, Transform>) {
            for (auto& go : objects_) {
                if (!go || go->destroying_ || !go->IsAlive()) continue;
                if (!includeInactive && !go->activeInHierarchy()) continue;
                if (auto* c = go->GetComponent<T>()) {
                    if (auto* b = dynamic_cast<Behaviour*>(c); b && !includeInactive && !b->enabled()) continue;
                    return c;
                }
            }
            return nullptr;
        } else {
            for (uint64_t after = 0;;) {
                const TypeMember* best = nullptr;
                for (size_t e = 0; e < types_.size(); ++e) {
                    if (types_[e].members.empty() || !TypeMatches<T>(e)) continue;
                    for (const TypeMember& m : types_[e].members) {
                        if (m.object <= after) continue;
                        if (best && !m.Before(*best)) break;  // members are kept in object order
                        if (!Findable(m.component, includeInactive)) continue;
                        best = &m;
                        break;
                    }
                }
                if (!best) return nullptr;
                if (includeInactive || !Disabled(best->component)) return dynamic_cast<T*>(best->component);
                after = best->object;
            }
        }
    }
    template <class T>
    void FindObjectsOfType(std::vector<T*>& out, bool includeInactive = false) const {
        if constexpr (std::is_base_of_v<T, Transform>) {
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
        } else {
            std::vector<const TypeMember*> found;
            size_t typesFound = 0;
            for (size_t e = 0; e < types_.size(); ++e) {
                if (types_[e].members.empty() || !TypeMatches<T>(e)) continue;
                const size_t before = found.size();
                for (const TypeMember& m : types_[e].members)
                    if (Findable(m.component, includeInactive) && (includeInactive || !Disabled(m.component)))
                        found.push_back(&m);
                if (found.size() > before) ++typesFound;
            }
            // Each type's members are in object order already; only several types need merging.
            if (typesFound > 1)
                std::sort(found.begin(), found.end(), [](const TypeMember* x, const TypeMember* y) { return x->Before(*y); });
            for (const TypeMember* m : found) out.push_back(dynamic_cast<T*>(m->component));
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
        // Singleton lookups land here several times a frame: the making stays out of line, so
        // that finding what is made costs a few loads and no saved registers.
        if (index < statics_.size()) [[likely]]
            if (void* made = statics_[index].get()) return *static_cast<S*>(made);
        return MakeStatics<S>(index);
    }

    size_t objectCount() const;
    // Bumped whenever parents, components or activity change, so lookups up the hierarchy
    // can be cached.
    uint64_t hierarchyVersion() const { return hierarchyVersion_; }
    void BumpHierarchyVersion() { ++hierarchyVersion_; }
    // Bumped only when objects or components come or go or an object changes parent: what
    // is found up or down the hierarchy regardless of activity. Pools switch objects on and
    // off far more often than they make or reparent them.
    uint64_t structureVersion() const { return structureVersion_; }
    void BumpStructureVersion() {
        ++structureVersion_;
        ++hierarchyVersion_;
    }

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
    // The newest world on this thread; constant-initialised, so reading it needs no guard.
    static inline thread_local World* current_ = nullptr;
    [[noreturn]] static void NoCurrentWorld();
    template <class S>
    [[gnu::noinline]] S& MakeStatics(size_t index) {
        if (statics_.size() <= index) statics_.resize(index + 1);
        if (!statics_[index]) statics_[index] = std::make_shared<S>();
        return *static_cast<S*>(statics_[index].get());
    }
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
    void DestroyChildren(Transform* t);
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
        void Resize(size_t n) {
            words_.resize((n + 63) / 64, 0);
            summary_.resize((words_.size() + 63) / 64, 0);
        }
        void Reset(size_t n) {
            words_.assign((n + 63) / 64, 0);
            summary_.assign((words_.size() + 63) / 64, 0);
        }
        void Assign(size_t i, bool on) {
            const size_t w = i >> 6;
            const uint64_t bit = uint64_t{1} << (i & 63);
            uint64_t& word = words_[w];
            word = on ? (word | bit) : (word & ~bit);
            const uint64_t mark = uint64_t{1} << (w & 63);
            uint64_t& sum = summary_[w >> 6];
            sum = word ? (sum | mark) : (sum & ~mark);
        }
        // Calls f(i) for each set bit below n in rising order, re-reading the bits after each call.
        template <class F>
        void Walk(size_t n, F&& f) const {
            const size_t words = (n + 63) / 64;
            for (size_t w = NextWord(0, words); w < words; w = NextWord(w + 1, words)) {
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
        // The first word at or after `from` (and below `words`) with a bit set, else `words`.
        size_t NextWord(size_t from, size_t words) const {
            for (size_t s = from >> 6; (s << 6) < words; ++s) {
                uint64_t marks = summary_[s];
                if (s == from >> 6) marks &= ~uint64_t{0} << (from & 63);
                if (marks) return std::min(words, (s << 6) | static_cast<size_t>(std::countr_zero(marks)));
            }
            return words;
        }

        std::vector<uint64_t> words_;
        // One bit per word of words_, set while that word has a bit set: a world holds
        // thousands of pooled behaviours and only a few dozen run, so the walks skip the
        // empty words sixty-four at a time.
        std::vector<uint64_t> summary_;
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
    uint64_t structureVersion_ = 1;
    // Each component type seen, by the address of its type_info: its kind bits (a
    // dynamic_cast walks the class hierarchy, and a scene adds thousands of components of a
    // few dozen types) and its components in object order (then in the order added), so that
    // a search by type visits only the components of the types that match. Destroyed
    // components leave their list when their storage is reclaimed.
    struct TypeMember {
        uint64_t object;  // the object's creation order
        uint64_t added;   // the order the world's components were added in
        Component* component;
        bool Before(const TypeMember& o) const { return object != o.object ? object < o.object : added < o.added; }
    };
    struct TypeEntry {
        const std::type_info* type;
        uint8_t kind;
        bool dirty = false;  // a member was destroyed
        std::vector<TypeMember> members;
    };
    std::vector<TypeEntry> types_;
    uint64_t nextObjectOrder_ = 1;
    uint64_t nextComponentOrder_ = 1;
    uint16_t TypeIndexOf(Component* c);
    void Unlist(Component* c) {
        // The lists are gone once teardown has dropped them.
        if (!(c->kind_ & Component::kIsTransform) && c->typeIndex_ < types_.size()) types_[c->typeIndex_].dirty = true;
    }
    // Whether each type (by entry) is a T, by the search type's statics index; decided on the
    // first search that meets the type, from one of its components (a cast).
    template <class T>
    struct TypeQuery {};
    mutable std::vector<std::vector<int8_t>> typeMatches_;
    template <class T>
    bool TypeMatches(size_t e) const {
        const size_t q = StaticsIndex<TypeQuery<T>>();
        if (typeMatches_.size() <= q) typeMatches_.resize(q + 1);
        std::vector<int8_t>& known = typeMatches_[q];
        if (known.size() <= e) known.resize(types_.size(), 0);
        if (known[e] == 0) {
            // Types are the same in every world of the thread, so the casts are kept beyond this one.
            static thread_local std::vector<std::pair<const std::type_info*, bool>> decided;
            const std::type_info* type = types_[e].type;
            auto it = std::find_if(decided.begin(), decided.end(), [&](const auto& d) { return d.first == type; });
            if (it == decided.end()) {
                decided.emplace_back(type, dynamic_cast<T*>(types_[e].members.front().component) != nullptr);
                it = decided.end() - 1;
            }
            known[e] = it->second ? 1 : -1;
        }
        return known[e] > 0;
    }
    static bool Findable(const Component* c, bool includeInactive) {
        const GameObject* go = c->gameObject_;
        return c->IsAlive() && go->IsAlive() && !go->destroying_ && (includeInactive || go->activeInHierarchy());
    }
    static bool Disabled(const Component* c) {
        return (c->kind_ & Component::kIsBehaviour) && !static_cast<const Behaviour*>(c)->enabled();
    }
};

// The current world's tween manager.
TweenManager& Tweens();

}  // namespace eng

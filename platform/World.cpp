/*
 * Owns the game objects of one world and drives their behaviours through creation, frames and
 * destruction. Adding a component lists it by type and with the subsystems, and refreshing its
 * object runs the Awake, OnEnable and OnDisable hooks that its activity calls for. Destruction
 * runs the closing hooks and releases handles at once, but storage is freed only by
 * ReclaimDestroyed, which does nothing while a frame is running. Step advances the clocks, then
 * physics, starts, updates, tweens, late updates, routines and presentation, and finally the
 * queued destructions. Hooks may create or destroy objects at nearly any point, so loops go by
 * index and recheck liveness after a call.
 */
#include "platform/World.h"

#include <algorithm>
#include <stdexcept>

#include "platform/Physics.h"
#include "platform/Presentation.h"
#include "platform/Routine.h"
#include "platform/tween/TweenManager.h"

namespace eng {

World::World(WorldConfig config)
    : previous_(current_),
      random_(config.seed),
      tweens_(std::make_unique<TweenManager>()),
      physics_(std::make_unique<Physics>()),
      routines_(std::make_unique<Routines>()),
      presentation_(std::make_unique<Presentation>()) {
    input_.SetScreenSize(config.screenWidth, config.screenHeight);
    // Worlds nest: previous_ keeps the world that was current before, and the destructor brings it
    // back.
    current_ = this;
}

World::~World() {
    World* outer = current_;
    // Hooks that run during teardown must find this world through Current(), even if another one
    // is current now.
    current_ = this;
    tearingDown_ = true;
    // Only roots are picked, since DestroyNow takes their children along. The size is read again
    // each turn because a hook may add objects.
    for (size_t i = 0; i < objects_.size(); ++i) {
        GameObject* go = objects_[i].get();
        if (go && go->IsAlive() && !go->transform()->parent()) DestroyNow(go);
    }
    // No frame follows: the lists that serve later frames and searches are dropped whole
    // instead of being compacted entry by entry.
    behaviours_.clear();
    types_.clear();
    ReclaimDestroyed();
    // Goes after the objects, whose destruction still calls into routines_.
    routines_.reset();
    tweens_.reset();
    statics_.clear();
    // If another world was current when this one died, it stays current; otherwise the one before
    // this world returns.
    current_ = outer == this ? previous_ : outer;
}

void World::NoCurrentWorld() { throw std::logic_error("no world on this thread"); }

TweenManager& Tweens() { return World::Current().tweens(); }

PreferenceStore& World::prefs() {
    if (!prefs_) prefs_ = PreferenceStore::OpenInMemory();
    return *prefs_;
}

// ---- objects ---------------------------------------------------------------------------

GameObject* World::CreateGameObject(std::string name, Transform* parent) {
    objects_.push_back(std::unique_ptr<GameObject>(new GameObject(*this, std::move(name))));
    GameObject* go = objects_.back().get();
    go->order_ = nextObjectOrder_++;
    // Inside a construction scope the object is only noted down; its hooks wait until the
    // outermost scope closes.
    if (constructionDepth_ > 0) {
        go->constructing_ = true;
        pendingAwake_.push_back(go);
    }
    if (parent) go->transform()->SetParent(parent, false);
    return go;
}

// The parent is set inside the scope, so Awake already sees it. Hooks run as the scope closes, or
// later if an outer scope is open, and may destroy the new object; hence the liveness test before
// returning it.
GameObject* World::Instantiate(const Prefab* prefab, Transform* parent) {
    if (!prefab || !prefab->build) return nullptr;
    GameObject* go = nullptr;
    {
        ConstructionScope scope(*this);
        go = prefab->build(*this);
        if (go && parent) go->transform()->SetParent(parent, false);
    }
    return IsLive(go) ? go : nullptr;
}

World::ConstructionScope::ConstructionScope(World& world) : world_(world) { ++world_.constructionDepth_; }

World::ConstructionScope::~ConstructionScope() {
    if (--world_.constructionDepth_ > 0) return;
    // The list is swapped out because the hooks below may open scopes of their own and fill
    // pendingAwake_ again.
    std::vector<GameObject*> pending;
    pending.swap(world_.pendingAwake_);
    // All flags are cleared before the first hook runs, so a hook that enables or activates
    // another object of the batch takes effect immediately instead of being ignored by
    // RefreshObject.
    for (GameObject* go : pending) go->constructing_ = false;
    for (GameObject* go : pending)
        if (go->IsAlive()) world_.RefreshObject(go);
}

// The casts run once per concrete type; afterwards the kind bits answer the same question cheaply.
// Entries are not removed before teardown, so an index handed to a component stays right.
uint16_t World::TypeIndexOf(Component* c) {
    const std::type_info& type = typeid(*c);
    for (size_t i = 0; i < types_.size(); ++i)
        if (types_[i].type == &type) return static_cast<uint16_t>(i);
    const auto kind = static_cast<uint8_t>((dynamic_cast<Behaviour*>(c) ? Component::kIsBehaviour : 0) |
                                           (dynamic_cast<Collider*>(c) ? Component::kIsCollider : 0) |
                                           (dynamic_cast<Rigidbody*>(c) ? Component::kIsRigidbody : 0));
    // The largest index that fits is 65535, so 65536 types are accepted and the next one throws.
    if (types_.size() > UINT16_MAX) throw std::length_error("more component types than the world can tell apart");
    types_.push_back(TypeEntry{&type, kind, false, {}});
    return static_cast<uint16_t>(types_.size() - 1);
}

void World::OnComponentAdded(GameObject* go, Component* c) {
    BumpStructureVersion();
    c->typeIndex_ = TypeIndexOf(c);
    TypeEntry& entry = types_[c->typeIndex_];
    c->kind_ = entry.kind;
    const TypeMember member{go->order_, nextComponentOrder_++, c};
    // Members stay sorted by Before. One that belongs after the last is appended without a search;
    // another is inserted at its place.
    if (entry.members.empty() || entry.members.back().Before(member)) {
        entry.members.push_back(member);
    } else {
        entry.members.insert(std::upper_bound(entry.members.begin(), entry.members.end(), member,
                                              [](const TypeMember& x, const TypeMember& y) { return x.Before(y); }),
                             member);
    }
    if (auto* b = c->AsBehaviour()) {
        // runIndex_ is both the place in behaviours_ and the bit number in the three run sets, so
        // the sets must grow before SyncRunFlags writes to them.
        b->runIndex_ = static_cast<uint32_t>(behaviours_.size());
        behaviours_.push_back(b);
        startBits_.Resize(behaviours_.size());
        updateBits_.Resize(behaviours_.size());
        lateBits_.Resize(behaviours_.size());
        SyncRunFlags(b);
    }
    if (c->kind_ & Component::kIsCollider) {
        physics_->Register(static_cast<Collider*>(c));
        ++go->colliderCount_;
    }
    if (c->kind_ & Component::kIsRigidbody) physics_->BodiesChanged();
    presentation_->Register(c);
    // An object under construction is refreshed by its ConstructionScope instead.
    if (!go->constructing_) RefreshObject(go);
}

void World::OnBehaviourEnabledChanged(Behaviour* b) {
    if (!b->gameObject()->constructing_) RefreshObject(b->gameObject());
}

// wasActive must be read before the change. The version moves on each call, but the subtree is
// walked only if the activity really flipped.
void World::OnHierarchyActivityMaybeChanged(GameObject* root, bool wasActive) {
    ++hierarchyVersion_;
    if (root->activeInHierarchy() != wasActive) RefreshHierarchy(root);
}

// Brings the hooks of one object in line with its present activity. It compares the wanted state
// with enableNotified_, so repeated calls do nothing and OnEnable and OnDisable alternate.
void World::RefreshObject(GameObject* go) {
    if (!go->IsAlive() || go->constructing_) return;
    auto& comps = go->components_;
    if (go->colliderCount_ > 0) {
        const bool awake = go->activeInHierarchy() && !go->destroying_;
        for (auto& c : comps)
            if ((c->kind_ & Component::kIsCollider) && c->IsAlive())
                physics_->ActivityChanged(static_cast<Collider*>(c.get()), awake);
    }
    for (size_t i = 0; i < comps.size(); ++i) {
        auto* b = comps[i]->AsBehaviour();
        if (!b || !b->IsAlive()) continue;
        bool active = go->activeInHierarchy() && !go->destroying_;
        // Awake runs once, at the first refresh with the object active, even for a disabled
        // behaviour.
        if (active && !b->awoken_) {
            b->awoken_ = true;
            b->Awake();
            if (!go->IsAlive() || !b->IsAlive()) return;
            // Awake may have deactivated its own object, so the activity is worked out again.
            active = go->activeInHierarchy() && !go->destroying_;
        }
        const bool want = active && b->enabled_ && b->awoken_;
        if (want != b->enableNotified_) {
            // Recorded before the hook runs, so that a refresh started from inside the hook does
            // not notify a second time.
            b->enableNotified_ = want;
            SyncRunFlags(b);
            if (want) {
                b->OnEnable();
            } else {
                b->OnDisable();
            }
            if (!go->IsAlive()) return;
        }
        // Inactivity of the object stops routines; merely disabling a behaviour on an active
        // object does not.
        if (!go->activeInHierarchy()) routines_->StopAll(b);
    }
}

// Parents are refreshed before children, and the child count is read each turn because hooks can
// change it.
void World::RefreshHierarchy(GameObject* go) {
    RefreshObject(go);
    if (!go->IsAlive()) return;
    Transform* t = go->transform();
    for (int i = 0; i < t->childCount(); ++i) RefreshHierarchy(t->GetChild(i)->gameObject());
}

// Takes effect at the end of Step. An object queued twice is destroyed once, since the second
// entry finds it no longer live.
void World::Destroy(Object* object) {
    if (IsLive(object)) destroyQueue_.push_back(Ref<Object>(object));
}

void World::DestroyImmediate(Object* object) {
    if (!IsLive(object)) return;
    if (auto* go = dynamic_cast<GameObject*>(object)) {
        DestroyNow(go);
    } else if (auto* c = dynamic_cast<Component*>(object)) {
        DestroyComponentNow(c);
    }
}

void World::DestroyComponentNow(Component* c) {
    // A transform cannot be destroyed alone; it goes with its object.
    if (!IsLive(c) || (c->kind_ & Component::kIsTransform)) return;
    if (auto* b = c->AsBehaviour()) {
        if (b->enableNotified_) {
            b->enableNotified_ = false;
            SyncRunFlags(b);
            b->OnDisable();
        }
        // OnDestroy is paired with Awake: a behaviour that never woke gets neither.
        if (b->IsAlive() && b->awoken_) b->OnDestroy();
        routines_->StopAll(b);
        routines_->CancelInvoke(b);
    }
    if (c->kind_ & Component::kIsRigidbody) physics_->BodiesChanged();
    Unlist(c);
    c->ReleaseHandle();
    // Tells ReclaimDestroyed which live objects have component lists to compact.
    c->gameObject()->deadComponents_ = true;
    needsCompaction_ = true;
    BumpStructureVersion();
}

// Children go first, the last one first. A child that outlives its destruction stays out of
// the hierarchy being torn down: it is detached as a root, and the world hears of the move
// as of any other, so its activity, hooks and colliders follow.
void World::DestroyChildren(Transform* t) {
    while (t->childCount() > 0) {
        GameObject* child = t->GetChild(t->childCount() - 1)->gameObject();
        DestroyNow(child);
        // If the same child is still last, DestroyNow returned early without unlinking it, and
        // this loop would never end unless it were detached here.
        if (t->childCount() > 0 && t->GetChild(t->childCount() - 1)->gameObject() == child) {
            const bool wasActive = child->activeInHierarchy();
            t->children_.pop_back();
            child->transform()->parent_ = nullptr;
            child->transform()->ParentChanged();
            BumpStructureVersion();
            OnHierarchyActivityMaybeChanged(child, wasActive);
        }
    }
}

void World::DestroyNow(GameObject* go) {
    if (!IsLive(go)) return;
    // From here RefreshObject treats the object as inactive, so no Awake or OnEnable can run on it
    // during teardown.
    go->destroying_ = true;
    Transform* t = go->transform();
    DestroyChildren(t);
    auto& comps = go->components_;
    // Two passes: each enabled behaviour gets OnDisable before the first OnDestroy of this object
    // runs.
    for (size_t i = 0; i < comps.size(); ++i) {
        auto* b = comps[i]->AsBehaviour();
        if (b && b->IsAlive() && b->enableNotified_) {
            b->enableNotified_ = false;
            SyncRunFlags(b);
            b->OnDisable();
        }
    }
    for (size_t i = 0; i < comps.size(); ++i) {
        auto* b = comps[i]->AsBehaviour();
        if (b && b->IsAlive() && b->awoken_) b->OnDestroy();
        if (b) {
            routines_->StopAll(b);
            routines_->CancelInvoke(b);
        }
    }
    // Objects the hooks put under this one go with it rather than outlive their parent's storage.
    DestroyChildren(t);
    if (Transform* p = t->parent_) {
        auto& sib = p->children_;
        // Siblings are destroyed from the last one, so this one is usually at the end.
        if (!sib.empty() && sib.back() == t) {
            sib.pop_back();
        } else if (auto at = std::find(sib.begin(), sib.end(), t); at != sib.end()) {
            sib.erase(at);
        }
        t->parent_ = nullptr;
        BumpStructureVersion();
    }
    // Handles are released only after the hooks, which can therefore still reach the object's
    // other components. The memory itself stays until ReclaimDestroyed.
    for (auto& c : comps) {
        if (!c->IsAlive()) continue;
        if (c->kind_ & Component::kIsRigidbody) physics_->BodiesChanged();
        Unlist(c.get());
        c->ReleaseHandle();
    }
    go->ReleaseHandle();
    needsCompaction_ = true;
    BumpStructureVersion();
}

void World::ReclaimDestroyed() {
    // During a step the run sets index behaviours_ and callers hold raw pointers, so nothing may
    // move or be freed; Step calls again at its end.
    if (!needsCompaction_ || stepping_) return;
    needsCompaction_ = false;
    // Behaviours before the first dead one keep their places and bits; only the tail moves down.
    const size_t before = behaviours_.size();
    size_t kept = static_cast<size_t>(
        std::find_if(behaviours_.begin(), behaviours_.end(), [](Behaviour* b) { return !b->IsAlive(); }) -
        behaviours_.begin());
    // With A, a dead one, C and D, kept starts at 1: C moves to place 1 and D to 2, then the bits
    // of place 3 are cleared and the list shrinks to three. runIndex_ must change before
    // SyncRunFlags, which writes at that index.
    for (size_t i = kept; i < before; ++i) {
        Behaviour* b = behaviours_[i];
        if (!b->IsAlive()) continue;
        behaviours_[kept] = b;
        b->runIndex_ = static_cast<uint32_t>(kept);
        SyncRunFlags(b);
        ++kept;
    }
    for (size_t i = kept; i < before; ++i) {
        startBits_.Assign(i, false);
        updateBits_.Assign(i, false);
        lateBits_.Assign(i, false);
    }
    behaviours_.resize(kept);
    physics_->Compact();
    presentation_->Compact();
    // Removal keeps the order, so the sorted insertion in OnComponentAdded still works. This pass
    // must precede the frees below, as it reads the dead components.
    for (TypeEntry& entry : types_) {
        if (!entry.dirty) continue;
        entry.dirty = false;
        auto& m = entry.members;
        m.erase(std::remove_if(m.begin(), m.end(), [](const TypeMember& x) { return !x.component->IsAlive(); }), m.end());
    }
    for (auto& go : objects_) {
        if (!go || !go->IsAlive() || !go->deadComponents_) continue;
        go->deadComponents_ = false;
        auto& comps = go->components_;
        comps.erase(std::remove_if(comps.begin(), comps.end(), [](const auto& c) { return !c->IsAlive(); }),
                    comps.end());
    }
    objects_.erase(std::remove_if(objects_.begin(), objects_.end(), [](const auto& go) { return !go || !go->IsAlive(); }),
                   objects_.end());
}

// The mark goes on the root because UnloadScene looks only at roots; the whole hierarchy is kept
// with it.
void World::DontDestroyOnLoad(GameObject* object) {
    if (IsLive(object)) object->transform()->root()->gameObject()->dontDestroyOnLoad_ = true;
}

void World::UnloadScene() {
    for (size_t i = 0; i < objects_.size(); ++i) {
        GameObject* go = objects_[i].get();
        if (go && go->IsAlive() && !go->transform()->parent() && !go->dontDestroyOnLoad_) DestroyNow(go);
    }
    ReclaimDestroyed();
}

void World::LoadScene(const std::function<void(World&)>& build) {
    UnloadScene();
    // Stays open until build returns, so no Awake runs before the whole scene stands.
    ConstructionScope scope(*this);
    build(*this);
}

GameObject* World::Find(const std::string& name) const {
    // Objects are kept in creation order, so of several with the same name the oldest active one
    // is found.
    for (auto& go : objects_)
        if (go && go->IsAlive() && !go->destroying_ && go->activeInHierarchy() && go->name() == name) return go.get();
    return nullptr;
}

size_t World::objectCount() const {
    return static_cast<size_t>(
        std::count_if(objects_.begin(), objects_.end(), [](const auto& go) { return go && go->IsAlive(); }));
}

// ---- frames ----------------------------------------------------------------------------

void World::Step(float dt) {
    time_.unscaledDeltaTime = dt;
    // With a time scale of 0.5, a dt of 0.02 advances scaled time by 0.01 and unscaled time by
    // 0.02.
    time_.deltaTime = dt * time_.timeScale;
    time_.time += time_.deltaTime;
    time_.unscaledTime += dt;
    ++time_.frameCount;
    input_.BeginFrame();
    stepping_ = true;

    physics_->Step(*this);

    // A destroyed behaviour has run OnDisable, so its bits are clear.
    const size_t n = behaviours_.size();
    // The count n is taken after physics and bounds all three walks, so a behaviour added during
    // them waits for the next frame.
    startBits_.Walk(n, [this](size_t i) {
        Behaviour* b = behaviours_[i];
        // Set before Start so that the resync moves the behaviour from the start set to the update
        // sets; its first Update follows in this same frame.
        b->started_ = true;
        SyncRunFlags(b);
        b->Start();
    });
    updateBits_.Walk(n, [this](size_t i) {
        Behaviour* b = behaviours_[i];
        b->Update();
        // Once the behaviour is marked as having no Update, the resync clears its bit and later
        // frames skip the call.
        if (b->missingHooks_ & Behaviour::kNoUpdate) SyncRunFlags(b);
    });
    // Tweens run between the two walks, so LateUpdate sees the values they set this frame.
    tweens_->Update(time_.deltaTime, time_.unscaledDeltaTime);
    lateBits_.Walk(n, [this](size_t i) {
        Behaviour* b = behaviours_[i];
        b->LateUpdate();
        if (b->missingHooks_ & Behaviour::kNoLateUpdate) SyncRunFlags(b);
    });
    routines_->Update(*this);
    presentation_->Advance(time_.deltaTime, time_.unscaledDeltaTime);
    input_.EndFrame();

    // Hooks may queue further objects while this runs; the size is read each turn, so those go in
    // the same pass.
    for (size_t i = 0; i < destroyQueue_.size(); ++i) {
        Object* o = destroyQueue_[i].get();
        if (!o) continue;
        if (auto* go = dynamic_cast<GameObject*>(o)) {
            DestroyNow(go);
        } else if (auto* c = dynamic_cast<Component*>(o)) {
            DestroyComponentNow(c);
        }
    }
    destroyQueue_.clear();
    // Must be cleared first, or ReclaimDestroyed would return without doing anything.
    stepping_ = false;
    ReclaimDestroyed();
}

// Call after a change to enableNotified_, started_, missingHooks_ or runIndex_. An enabled
// behaviour is in the start set until started, then in the update sets for the hooks it has; a
// disabled one is in none.
void World::SyncRunFlags(const Behaviour* b) {
    const size_t i = b->runIndex_;
    const bool runnable = b->enableNotified_ && b->started_;
    startBits_.Assign(i, b->enableNotified_ && !b->started_);
    updateBits_.Assign(i, runnable && !(b->missingHooks_ & Behaviour::kNoUpdate));
    lateBits_.Assign(i, runnable && !(b->missingHooks_ & Behaviour::kNoLateUpdate));
}

// Reaches behaviours that have woken, including ones now disabled or inactive.
void World::SendApplicationPause(bool paused) {
    for (size_t i = 0; i < behaviours_.size(); ++i)
        if (behaviours_[i]->IsAlive() && behaviours_[i]->awoken_) behaviours_[i]->OnApplicationPause(paused);
}

void World::SendApplicationFocus(bool focused) {
    for (size_t i = 0; i < behaviours_.size(); ++i)
        if (behaviours_[i]->IsAlive() && behaviours_[i]->awoken_) behaviours_[i]->OnApplicationFocus(focused);
}

void World::SendApplicationQuit() {
    for (size_t i = 0; i < behaviours_.size(); ++i)
        if (behaviours_[i]->IsAlive() && behaviours_[i]->awoken_) behaviours_[i]->OnApplicationQuit();
}

}  // namespace eng

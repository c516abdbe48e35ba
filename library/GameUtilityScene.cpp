// The scene-object helpers of GameUtility.
#include "library/GameUtility.h"

#include <cctype>

#include "platform/Physics.h"
#include "platform/Presentation.h"
#include "platform/World.h"

// Works on live scene objects: switches them on and off, walks and edits the transform hierarchy,
// measures them against the main camera, starts animator states and picks free spawn points.
// Object pointers are tested with eng::IsLive before use, so an absent or destroyed object yields
// a neutral result (false, null, zero, empty) or no action. Component overloads forward to the
// object versions, and hierarchy work is done by recursion or by following parent links. Nothing
// is stored here between calls; the camera, physics, input and random source come from the world.
// Spawning is the one longer path: GetPossibleMobSpawnDegree casts the rays and
// GetRandomSpawnPosition draws from the runs it returns.
bool GameUtility::IsActiveAndEnabled(const eng::Component* component) {
    if (!eng::IsLive(component)) return false;
    // A Behaviour carries its own enabled state; other components have none to ask here, so they
    // follow their object's state in the hierarchy.
    if (auto* b = dynamic_cast<const eng::Behaviour*>(component)) return b->isActiveAndEnabled();
    return component->gameObject()->activeInHierarchy();
}

// Compares with the object's own flag, not its state in the hierarchy: an object switched on under
// an inactive parent counts as already active and is left alone.
void GameUtility::SetActive(eng::GameObject* object, bool active) {
    if (eng::IsLive(object) && object->activeSelf() != active) object->SetActive(active);
}

void GameUtility::SetActive(eng::Component* component, bool active) {
    if (eng::IsLive(component)) SetActive(component->gameObject(), active);
}

// A root has no parent, so the call then does nothing.
void GameUtility::SetParentActive(eng::GameObject* object, bool active) {
    if (!eng::IsLive(object)) return;
    if (eng::Transform* parent = object->transform()->parent()) SetActive(parent->gameObject(), active);
}

void GameUtility::SetParentActive(eng::Component* component, bool active) {
    if (eng::IsLive(component)) SetParentActive(component->gameObject(), active);
}

// Matches the exact, case-sensitive name. Each child's subtree is finished before the next
// sibling, so a deep match under the first child wins over a direct second child of the same name.
eng::Transform* GameUtility::FindChild(eng::Transform* root, const std::string& name) {
    if (!eng::IsLive(root)) return nullptr;
    if (root->gameObject()->name() == name) return root;
    for (int i = 0; i < root->childCount(); ++i)
        if (eng::Transform* found = FindChild(root->GetChild(i), name)) return found;
    return nullptr;
}

void GameUtility::AddChild(eng::Transform* parent, eng::Transform* child, KeepLocal keep) {
    if (!eng::IsLive(child)) return;
    // Read before SetParent, so that the kept values are those the child had under its old parent.
    const glm::vec3 position = child->localPosition();
    const glm::quat rotation = child->localRotation();
    const glm::vec3 scale = child->localScale();
    // An absent or dead parent makes the child a root instead of cancelling the call.
    child->SetParent(eng::IsLive(parent) ? parent : nullptr, false);
    child->setLocalPosition(keep.position ? position : glm::vec3(0.f));
    // glm::quat takes w first, so this is the identity rotation.
    child->setLocalRotation(keep.rotation ? rotation : glm::quat(1.f, 0.f, 0.f, 0.f));
    child->setLocalScale(keep.scale ? scale : glm::vec3(1.f));
}

// Copies local values only: under differently placed parents the two still end up in different
// world placements. The parent of the target is not changed.
void GameUtility::CopyTransform(const eng::Transform* from, eng::Transform* to) {
    if (!eng::IsLive(from) || !eng::IsLive(to)) return;
    to->setLocalPosition(from->localPosition());
    to->setLocalRotation(from->localRotation());
    to->setLocalScale(from->localScale());
}

void GameUtility::DestroyImmediateChildren(eng::Transform* parent) {
    if (!eng::IsLive(parent)) return;
    // The loop below ends only because each immediate destruction lowers childCount before the
    // next test; a deferred destroy would spin forever. Taking the last child avoids skipping any
    // as the list shrinks.
    eng::World& world = parent->gameObject()->world();
    while (parent->childCount() > 0) world.DestroyImmediate(parent->GetChild(parent->childCount() - 1)->gameObject());
}

// Builds the text from the object upwards, putting each parent in front: C under B under A gives
// "A/B/C", and a root gives just its name.
std::string GameUtility::GetPath(const eng::Transform* transform) {
    if (!eng::IsLive(transform)) return "";
    std::string path = transform->gameObject()->name();
    for (const eng::Transform* t = transform->parent(); t; t = t->parent()) path = t->gameObject()->name() + "/" + path;
    return path;
}

// Undoes GetPath as long as names are unique and contain no "/", since a slash inside a name would
// be split here.
eng::Transform* GameUtility::FindByPath(const std::string& path) {
    if (path.empty()) return nullptr;
    std::vector<std::string> names;
    for (size_t start = 0;;) {
        const size_t slash = path.find('/', start);
        // Empty pieces are kept: "A//B" gives "A", "" and "B", and a leading slash asks for a root
        // with an empty name.
        names.push_back(path.substr(start, slash == std::string::npos ? std::string::npos : slash - start));
        if (slash == std::string::npos) break;
        start = slash + 1;
    }
    std::vector<eng::Transform*> transforms;
    eng::World::Current().FindObjectsOfType<eng::Transform>(transforms, true);
    for (eng::Transform* root : transforms) {
        // Several roots may share the first name; each is tried until one leads all the way down
        // the path.
        if (root->parent() || root->gameObject()->name() != names[0]) continue;
        eng::Transform* at = root;
        for (size_t i = 1; at && i < names.size(); ++i) at = at->Find(names[i]);
        if (at) return at;
    }
    return nullptr;
}

// Climbs from transform towards the root, so the argument order matters: a parent as pivot with
// its child gives true, the reverse false.
bool GameUtility::IsDirectLine(const eng::Transform* pivot, const eng::Transform* transform) {
    if (!eng::IsLive(pivot)) return false;
    for (const eng::Transform* t = transform; eng::IsLive(t); t = t->parent())
        if (t == pivot) return true;
    return false;
}

void GameUtility::SetLayer(eng::GameObject* object, int layer) {
    if (!eng::IsLive(object)) return;
    object->layer = layer;
    const eng::Transform* t = object->transform();
    for (int i = 0; i < t->childCount(); ++i) SetLayer(t->GetChild(i)->gameObject(), layer);
}

void GameUtility::SetRenderInfo(eng::GameObject* object, int renderQueue) {
    if (!eng::IsLive(object)) return;
    std::vector<eng::Renderer*> renderers;
    object->GetComponentsInChildren<eng::Renderer>(renderers, true);
    for (eng::Renderer* r : renderers) r->renderQueue = renderQueue;
}

bool GameUtility::IsOutofView(const eng::Collider* collider, glm::vec3 offset) {
    if (!eng::IsLive(collider)) return false;
    const eng::Camera* camera = eng::Camera::main();
    if (!camera) return false;
    const eng::Collider::Bounds b = collider->WorldBounds();
    // Inverted infinities let the first projected corner set both limits.
    glm::vec3 lo(INFINITY), hi(-INFINITY);
    for (int corner = 0; corner < 8; ++corner) {
        // The three bits of corner choose max or min for x, y and z: corner 5 (binary 101) is
        // max.x, min.y, max.z.
        const glm::vec3 p{corner & 1 ? b.max.x : b.min.x, corner & 2 ? b.max.y : b.min.y, corner & 4 ? b.max.z : b.min.z};
        const glm::vec3 s = camera->WorldToScreenPoint(p + offset);
        lo = glm::min(lo, s);
        hi = glm::max(hi, s);
    }
    const eng::Input& in = camera->world().input();
    // The z of a screen point is compared as depth, in the same units as the clip planes. Only a
    // box wholly beyond one single limit counts as out.
    return hi.x < 0.f || lo.x > static_cast<float>(in.screenWidth()) || hi.y < 0.f ||
           lo.y > static_cast<float>(in.screenHeight()) || hi.z < camera->nearClip || lo.z > camera->farClip;
}

glm::vec3 GameUtility::GetOffset(const eng::Transform* transform) {
    if (!eng::IsLive(transform)) return glm::vec3(0.f);
    const eng::Transform* parent = transform->parent();
    // A difference of world positions, not localPosition: with local position (1, 0, 0) under an
    // unrotated parent of scale 2 the result is (2, 0, 0).
    return transform->position() - (parent ? parent->position() : glm::vec3(0.f));
}

glm::vec3 GameUtility::GetOffset(const eng::GameObject* object) {
    return eng::IsLive(object) ? GetOffset(object->transform()) : glm::vec3(0.f);
}

glm::vec2 GameUtility::GetScreenOffset(glm::vec3 fromWorld, glm::vec3 toWorld) {
    const eng::Camera* camera = eng::Camera::main();
    if (!camera) return glm::vec2(0.f);
    return glm::vec2(camera->WorldToScreenPoint(toWorld) - camera->WorldToScreenPoint(fromWorld));
}

float GameUtility::GetMaxParticleDuration(const eng::GameObject* object, bool isCheckInactive) {
    if (!eng::IsLive(object)) return 0.f;
    float longest = 0.f;
    std::vector<eng::ParticleSystem*> systems;
    object->GetComponentsInChildren<eng::ParticleSystem>(systems, isCheckInactive);
    // Delay and lifetime are added per system before comparing: 2 + 1 and 0 + 5 give 5, not 7.
    for (const eng::ParticleSystem* p : systems) longest = std::max(longest, p->startDelay + p->startLifetime);
    std::vector<eng::Animator*> animators;
    object->GetComponentsInChildren<eng::Animator>(animators, isCheckInactive);
    for (const eng::Animator* a : animators) longest = std::max(longest, a->longestStateLength());
    return longest;
}

bool GameUtility::PlayAnimation(eng::Animator* animator, const eng::AnimatorController* controller, int clipIndex) {
    if (!eng::IsLive(animator) || !controller || OutOfRange(clipIndex, controller->clips)) return false;
    // Set before Play, so that the clip name is looked up in the new controller.
    animator->controller = controller;
    animator->Play(controller->clips[static_cast<size_t>(clipIndex)].name);
    return true;
}

bool GameUtility::PlayAnimation(eng::Animator* animator, int stateIndex) {
    if (!eng::IsLive(animator) || OutOfRange(stateIndex, animator->stateCount())) return false;
    animator->Play(animator->stateName(stateIndex));
    return true;
}

// The argument type selects the overload: 1 plays the state at index 1, while 1.f puts the current
// state at its end.
bool GameUtility::PlayAnimation(eng::Animator* animator, float normalizedTime) {
    return eng::IsLive(animator) && animator->Play(animator->currentState(), normalizedTime);
}

bool GameUtility::PlayAnimation(eng::Animator* animator, const std::string& stateName) {
    if (!eng::IsLive(animator)) return false;
    auto lower = [](std::string s) {
        // The cast to unsigned char is required: std::tolower is undefined for negative values
        // other than EOF, which a plain char may hold.
        for (char& c : s) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
        return s;
    };
    const std::string wanted = lower(stateName);
    for (int i = 0; i < animator->stateCount(); ++i) {
        if (lower(animator->stateName(i)) != wanted) continue;
        // Passes the animator's own spelling rather than the caller's. The first match wins when
        // names differ only in case.
        animator->Play(animator->stateName(i));
        return true;
    }
    return false;
}

// Casts 360 rays per call and joins neighbouring free degrees into runs.
std::vector<GameUtility::Sector> GameUtility::GetPossibleMobSpawnDegree(eng::Transform* transform, float radius,
                                                                        int mask) {
    std::vector<Sector> sectors;
    if (!eng::IsLive(transform)) return sectors;
    eng::Physics& physics = transform->gameObject()->world().physics();
    const glm::vec3 origin = transform->position();
    for (int degree = 0; degree < 360; ++degree) {
        const glm::vec3 direction = RotateY({0.f, 0.f, 1.f}, static_cast<float>(degree));
        if (physics.Raycast(origin, direction, radius, mask)) continue;
        // A run covers startDegree up to startDegree + width - 1, so {10, 3} holds 10 to 12 and is
        // extended by degree 13.
        if (!sectors.empty() && sectors.back().startDegree + sectors.back().width == degree)
            ++sectors.back().width;
        else
            sectors.push_back({degree, 1});
    }
    // A run reaching 359 and one starting at 0 are the same run across north.
    if (sectors.size() > 1 && sectors.front().startDegree == 0 &&
        sectors.back().startDegree + sectors.back().width == 360) {
        // {0, 20} and {350, 10} become {350, 30}. The size test above keeps a single full circle
        // from being merged with itself.
        sectors.front() = {sectors.back().startDegree, sectors.back().width + sectors.front().width};
        sectors.pop_back();
    }
    return sectors;
}

std::optional<glm::vec3> GameUtility::GetRandomSpawnPosition(eng::Transform* transform, float radius, int mask) {
    const std::vector<Sector> sectors = GetPossibleMobSpawnDegree(transform, radius, mask);
    int total = 0;
    for (const Sector& s : sectors) total += s.width;
    // Also covers an absent transform, which gives no runs, so this test must stay ahead of the
    // dereference below.
    if (total == 0) return std::nullopt;
    eng::Random& random = transform->gameObject()->world().random();
    // With widths 10 and 30 the total is 40; a pick of 25 passes the first run and leaves 15,
    // inside the second. The walk relies on pick being below total. The run is drawn before the
    // angle, and changing that order changes what a seeded world produces.
    int pick = random.Range(0, total);
    size_t chosen = 0;
    while (pick >= sectors[chosen].width) pick -= sectors[chosen++].width;
    const Sector& s = sectors[chosen];
    // Between the run's first and last free ray, both of which were cast clear (a whole
    // free circle closes on itself).
    const float span = static_cast<float>(s.width == 360 ? 360 : s.width - 1);
    // May pass 359: {350, 30} reaches up to 379, which RotateY turns to the same direction as 19.
    // A run of width 1 has span 0 and gives exactly its start degree.
    const float degree = static_cast<float>(s.startDegree) + random.Range(0.f, span);
    return transform->position() + RotateY({0.f, 0.f, 1.f}, degree) * radius;
}

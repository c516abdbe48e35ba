// The scene-object helpers of GameUtility.
#include "library/GameUtility.h"

#include <cctype>

#include "platform/Presentation.h"
#include "platform/World.h"

bool GameUtility::IsActiveAndEnabled(const eng::Component* component) {
    if (!eng::IsLive(component)) return false;
    if (auto* b = dynamic_cast<const eng::Behaviour*>(component)) return b->isActiveAndEnabled();
    return component->gameObject()->activeInHierarchy();
}

void GameUtility::SetActive(eng::GameObject* object, bool active) {
    if (eng::IsLive(object) && object->activeSelf() != active) object->SetActive(active);
}

void GameUtility::SetActive(eng::Component* component, bool active) {
    if (eng::IsLive(component)) SetActive(component->gameObject(), active);
}

void GameUtility::SetParentActive(eng::GameObject* object, bool active) {
    if (!eng::IsLive(object)) return;
    if (eng::Transform* parent = object->transform()->parent()) SetActive(parent->gameObject(), active);
}

void GameUtility::SetParentActive(eng::Component* component, bool active) {
    if (eng::IsLive(component)) SetParentActive(component->gameObject(), active);
}

eng::Transform* GameUtility::FindChild(eng::Transform* root, const std::string& name) {
    if (!eng::IsLive(root)) return nullptr;
    if (root->gameObject()->name() == name) return root;
    for (int i = 0; i < root->childCount(); ++i)
        if (eng::Transform* found = FindChild(root->GetChild(i), name)) return found;
    return nullptr;
}

void GameUtility::AddChild(eng::Transform* parent, eng::Transform* child, KeepLocal keep) {
    if (!eng::IsLive(child)) return;
    const glm::vec3 position = child->localPosition();
    const glm::quat rotation = child->localRotation();
    const glm::vec3 scale = child->localScale();
    child->SetParent(eng::IsLive(parent) ? parent : nullptr, false);
    child->setLocalPosition(keep.position ? position : glm::vec3(0.f));
    child->setLocalRotation(keep.rotation ? rotation : glm::quat(1.f, 0.f, 0.f, 0.f));
    child->setLocalScale(keep.scale ? scale : glm::vec3(1.f));
}

void GameUtility::CopyTransform(const eng::Transform* from, eng::Transform* to) {
    if (!eng::IsLive(from) || !eng::IsLive(to)) return;
    to->setLocalPosition(from->localPosition());
    to->setLocalRotation(from->localRotation());
    to->setLocalScale(from->localScale());
}

void GameUtility::DestroyImmediateChildren(eng::Transform* parent) {
    if (!eng::IsLive(parent)) return;
    eng::World& world = parent->gameObject()->world();
    while (parent->childCount() > 0) world.DestroyImmediate(parent->GetChild(parent->childCount() - 1)->gameObject());
}

std::string GameUtility::GetPath(const eng::Transform* transform) {
    if (!eng::IsLive(transform)) return "";
    std::string path = transform->gameObject()->name();
    for (const eng::Transform* t = transform->parent(); t; t = t->parent()) path = t->gameObject()->name() + "/" + path;
    return path;
}

eng::Transform* GameUtility::FindByPath(const std::string& path) {
    if (path.empty()) return nullptr;
    std::vector<std::string> names;
    for (size_t start = 0;;) {
        const size_t slash = path.find('/', start);
        names.push_back(path.substr(start, slash == std::string::npos ? std::string::npos : slash - start));
        if (slash == std::string::npos) break;
        start = slash + 1;
    }
    std::vector<eng::Transform*> transforms;
    eng::World::Current().FindObjectsOfType<eng::Transform>(transforms, true);
    for (eng::Transform* root : transforms) {
        if (root->parent() || root->gameObject()->name() != names[0]) continue;
        eng::Transform* at = root;
        for (size_t i = 1; at && i < names.size(); ++i) at = at->Find(names[i]);
        if (at) return at;
    }
    return nullptr;
}

bool GameUtility::IsDirectLine(const eng::Transform* pivot, const eng::Transform* transform) {
    if (!eng::IsLive(pivot)) return false;
    for (const eng::Transform* t = transform; eng::IsLive(t); t = t->parent())
        if (t == pivot) return true;
    return false;
}

float GameUtility::GetMaxParticleDuration(const eng::GameObject* object, bool isCheckInactive) {
    if (!eng::IsLive(object)) return 0.f;
    std::vector<eng::ParticleSystem*> systems;
    object->GetComponentsInChildren<eng::ParticleSystem>(systems, isCheckInactive);
    float longest = 0.f;
    for (const eng::ParticleSystem* p : systems) longest = std::max(longest, p->duration);
    return longest;
}

bool GameUtility::PlayAnimation(eng::Animator* animator, int stateIndex) {
    if (!eng::IsLive(animator) || OutOfRange(stateIndex, animator->states)) return false;
    animator->Play(animator->states[static_cast<size_t>(stateIndex)]);
    return true;
}

bool GameUtility::PlayAnimation(eng::Animator* animator, const std::string& stateName) {
    if (!eng::IsLive(animator)) return false;
    auto lower = [](std::string s) {
        for (char& c : s) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
        return s;
    };
    const std::string wanted = lower(stateName);
    for (const std::string& state : animator->states) {
        if (lower(state) != wanted) continue;
        animator->Play(state);
        return true;
    }
    return false;
}

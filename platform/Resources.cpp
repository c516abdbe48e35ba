/*
 * Appends assets to owning vectors and indexes those that come with a path in maps, which the
 * loaders search. Each asset has its own heap allocation, so the pointers handed out and kept in
 * the maps stay valid while the vectors grow.
 */
#include "platform/Resources.h"

namespace eng {

const Prefab* Resources::AddPrefab(std::string name, std::function<GameObject*(World&)> build,
                                   const std::string& path) {
    prefabs_.push_back(std::make_unique<Prefab>(Prefab{std::move(name), std::move(build)}));
    const Prefab* p = prefabs_.back().get();
    // Using a path again points it at the newer prefab; the earlier one stays owned, so pointers
    // to it still work.
    if (!path.empty()) prefabPaths_[path] = p;
    return p;
}

const Sprite* Resources::AddSprite(std::string name, const std::string& path) {
    sprites_.push_back(std::make_unique<Sprite>(Sprite{std::move(name), path}));
    const Sprite* s = sprites_.back().get();
    if (!path.empty()) spritePaths_[path] = s;
    return s;
}

Material* Resources::AddMaterial(std::string name, Color color) {
    materials_.push_back(std::make_unique<Material>());
    Material* m = materials_.back().get();
    m->name = std::move(name);
    m->SetColor("_Color", color);
    return m;
}

const Prefab* Resources::LoadPrefab(const std::string& path) const {
    auto it = prefabPaths_.find(path);
    return it == prefabPaths_.end() ? nullptr : it->second;
}

const Sprite* Resources::LoadSprite(const std::string& path) const {
    auto it = spritePaths_.find(path);
    return it == spritePaths_.end() ? nullptr : it->second;
}

}  // namespace eng

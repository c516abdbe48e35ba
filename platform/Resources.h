#pragma once
// Assets of a world: object templates (factories that build a hierarchy), sprites and
// shared materials. Templates and sprites can be registered under a resource path and
// loaded by it; a missing path yields none.
#include <functional>
#include <glm/glm.hpp>
#include <map>
#include <memory>
#include <string>
#include <vector>

namespace eng {

class GameObject;
class World;

struct Color {
    float r = 1, g = 1, b = 1, a = 1;
    bool operator==(const Color&) const = default;
    static constexpr Color White() { return {1, 1, 1, 1}; }
    static constexpr Color Black() { return {0, 0, 0, 1}; }
    static constexpr Color Red() { return {1, 0, 0, 1}; }
    static constexpr Color Clear() { return {0, 0, 0, 0}; }
};

// An object template: builds a new, not yet created hierarchy. World::Instantiate calls it.
struct Prefab {
    std::string name;
    std::function<GameObject*(World&)> build;
};

struct Sprite {
    std::string name;
    std::string path;  // the resource path it was registered under; a drawing backend loads by it
};

// A shared material; renderers point at it, so recolouring it recolours all of them.
struct Material {
    std::string name;
    std::map<std::string, Color> colors;
    void SetColor(const std::string& property, Color c) { colors[property] = c; }
    Color GetColor(const std::string& property) const {
        auto it = colors.find(property);
        return it == colors.end() ? Color::White() : it->second;
    }
    Color color() const { return GetColor("_Color"); }
};

class Resources {
public:
    const Prefab* AddPrefab(std::string name, std::function<GameObject*(World&)> build,
                            const std::string& path = {});
    const Sprite* AddSprite(std::string name, const std::string& path = {});
    Material* AddMaterial(std::string name, Color color = Color::White());

    const Prefab* LoadPrefab(const std::string& path) const;
    const Sprite* LoadSprite(const std::string& path) const;

    const std::vector<std::unique_ptr<Material>>& materials() const { return materials_; }
    // Every sprite registered under a resource path, by path.
    const std::map<std::string, const Sprite*>& spritePaths() const { return spritePaths_; }

private:
    std::vector<std::unique_ptr<Prefab>> prefabs_;
    std::vector<std::unique_ptr<Sprite>> sprites_;
    std::vector<std::unique_ptr<Material>> materials_;
    std::map<std::string, const Prefab*> prefabPaths_;
    std::map<std::string, const Sprite*> spritePaths_;
};

}  // namespace eng

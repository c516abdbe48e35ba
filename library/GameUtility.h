#pragma once
// General helpers of the in-house library.
#include <algorithm>
#include <cmath>
#include <cstdint>
#include <glm/glm.hpp>
#include <optional>
#include <random>
#include <span>
#include <stdexcept>
#include <string>
#include <string_view>
#include <tuple>
#include <type_traits>
#include <vector>

#include "library/EnumRegistry.h"
#include "platform/Resources.h"

namespace eng {
class JsonMapper;
class GameObject;
class Component;
class Transform;
class Animator;
struct AnimatorController;
class Random;
class Collider;
}  // namespace eng

// What GameUtility::AddChild keeps of a child's local placement.
struct GameUtilityKeepLocal {
    bool position = false, rotation = false, scale = false;
};

// A run of free one-degree directions: startDegree, startDegree + 1, ... (width of them;
// the run may pass 359 and go on from 0).
struct GameUtilitySector {
    int startDegree = 0;
    int width = 0;
    bool operator==(const GameUtilitySector&) const = default;
};

// The name of the last member of a member-access expression, which must compile:
// GAME_VARIABLE_NAME(a.b.c) is "c".
#define GAME_VARIABLE_NAME(expression) (static_cast<void>(sizeof(expression)), GameUtility::GetVariableName(#expression))

class GameUtility {
public:
    // The index guard: true for an absent or empty collection and for an index outside it.
    template <class C>
    static bool OutOfRange(int index, const C* collection) {
        return collection == nullptr || OutOfRange(index, static_cast<int>(collection->size()));
    }
    template <class C>
        requires requires(const C& c) { c.size(); }
    static bool OutOfRange(int index, const C& collection) {
        return OutOfRange(index, static_cast<int>(collection.size()));
    }
    static bool OutOfRange(int index, int count) { return index < 0 || index >= count; }

    // a + b held at the ends of the 32-bit range instead of wrapping: stored counts (gold, the
    // stage number, streaks) at the limit stay at the limit.
    static int SaturatingAdd(int a, int b) {
        const long long sum = static_cast<long long>(a) + b;
        if (sum > INT32_MAX) return INT32_MAX;
        if (sum < INT32_MIN) return INT32_MIN;
        return static_cast<int>(sum);
    }

    // "{0:#,##0.##}": thousands grouped with commas, at least one integer digit, up to two
    // rounded fraction digits without trailing zeros; "0" rather than an empty text.
    template <class T>
        requires std::is_arithmetic_v<T>
    static std::string GetCommaThreeDigits(T num) {
        if constexpr (std::is_integral_v<T>) {
            return GroupInteger(static_cast<long long>(num) < 0, Magnitude(num), "");
        } else {
            const double v = static_cast<double>(num);
            if (!std::isfinite(v)) return v != v ? "NaN" : (v < 0 ? "-Infinity" : "Infinity");
            const long long hundredths = std::llround(std::fabs(v) * 100.0);  // halves away from zero
            const unsigned long long whole = static_cast<unsigned long long>(hundredths / 100);
            const int frac = static_cast<int>(hundredths % 100);
            std::string fraction;
            if (frac != 0) {
                fraction = "." + std::to_string(frac / 10) + (frac % 10 ? std::to_string(frac % 10) : "");
            }
            return GroupInteger(v < 0 && hundredths != 0, whole, fraction);
        }
    }

    // ---- collections ------------------------------------------------------------------
    template <class C>
    static bool IsValidCollection(const C* collection) { return !OutOfRange(0, collection); }
    template <class C>
    static bool IsValidCollection(const C& collection) { return !OutOfRange(0, collection); }
    // True when index is the last or beyond it (an empty collection: every index).
    template <class C>
    static bool IsLast(int index, const C& collection) {
        return static_cast<long long>(index) >= static_cast<long long>(collection.size()) - 1;
    }
    template <class C>
    static bool IsNullOrEmpty(const C* collection) { return collection == nullptr || collection->size() == 0; }
    template <class C>
    static bool IsNullOrEmpty(const C& collection) { return collection.size() == 0; }
    static bool IsInner(int val, int min, int max) { return min <= val && val <= max; }
    static bool IsInner(float val, float min, float max) { return min <= val && val <= max; }
    template <class T>
    static std::vector<T> ConcatArrays(const std::vector<std::vector<T>>& list) {
        size_t total = 0;
        for (const auto& a : list) total += a.size();
        std::vector<T> out;
        out.reserve(total);
        for (const auto& a : list) out.insert(out.end(), a.begin(), a.end());
        return out;
    }
    // Fisher-Yates from the last index down, with a fresh generator seeded by one draw of
    // the given random source (the world's, so a seeded run shuffles the same way).
    template <class T>
    static void Shuffle(std::vector<T>& list, eng::Random& random) {
        std::mt19937 generator(DrawSeed(random));
        for (size_t n = list.size(); n > 1; --n) {
            std::uniform_int_distribution<size_t> pick(0, n - 1);
            std::swap(list[n - 1], list[pick(generator)]);
        }
    }

    // ---- bits and flags -----------------------------------------------------------------
    static bool HasBit(int mask, int bit) { return (mask & bit) != 0; }
    template <class E>
        requires std::is_enum_v<E>
    static bool HasBit(E mask, E bit) { return HasBit(ToInteger(mask), ToInteger(bit)); }
    static bool HasBitExact(int mask, int bit) { return (mask & bit) == bit; }
    static int AddBit(int mask, int bit) { return mask | bit; }
    static int SubBit(int mask, int bit) { return mask & ~bit; }
    static bool IsHaveFlag(int flags, int flag) { return HasBit(flags, flag); }
    template <class E>
        requires std::is_enum_v<E>
    static bool IsHaveFlag(E flags, E flag) { return HasBit(flags, flag); }
    // OR of every flag into the source; a source of -1 (none set yet) counts as 0.
    static int SetFlag(int srcFlag, std::span<const int> flags) {
        int out = srcFlag == -1 ? 0 : srcFlag;
        for (int f : flags) out |= f;
        return out;
    }
    template <class E>
        requires std::is_enum_v<E>
    static E Set(E srcFlag, std::span<const E> flags) {
        int out = ToInteger(srcFlag) == -1 ? 0 : ToInteger(srcFlag);
        for (E f : flags) out |= ToInteger(f);
        return static_cast<E>(out);
    }
    static int UnsetFlag(int srcFlag, std::span<const int> flags) {
        for (int f : flags) srcFlag &= ~f;
        return srcFlag;
    }
    template <class E>
        requires std::is_enum_v<E>
    static E Unset(E srcFlag, std::span<const E> flags) {
        int out = ToInteger(srcFlag);
        for (E f : flags) out &= ~ToInteger(f);
        return static_cast<E>(out);
    }
    template <class E>
        requires std::is_enum_v<E>
    static int ToInteger(E value) { return static_cast<int>(value); }
    // The value of the same enumeration whose number is 1 << (value & 31).
    template <class E>
        requires std::is_enum_v<E>
    static E ToFlag(E value) {
        return static_cast<E>(static_cast<int>(1u << (static_cast<unsigned>(ToInteger(value)) & 31u)));
    }

    // ---- enumerations by name (registered ones, library/EnumRegistry.h) -------------------
    // Case-insensitive; an unknown name (or an unregistered type) throws std::invalid_argument.
    template <class E>
    static E ParseEnum(const std::string& name) {
        const lib::EnumType* type = lib::FindEnum(typeid(E));
        if (auto v = type ? FindValue(*type, name, true) : std::nullopt) return static_cast<E>(*v);
        throw std::invalid_argument("\"" + name + "\" is not a value of " + (type ? type->name : "this enumeration"));
    }
    // Only a name defined in E (exactly as declared); none otherwise.
    template <class E>
    static std::optional<E> ParsingStringToEnumType(const std::string& name) {
        const lib::EnumType* type = lib::FindEnum(typeid(E));
        if (auto v = type ? FindValue(*type, name, false) : std::nullopt) return static_cast<E>(*v);
        return std::nullopt;
    }
    static const lib::EnumType* GetEnumType(const std::string& enumName) { return lib::FindEnum(enumName); }
    // The enumerations registered as declared in Owner; none when it has none.
    template <class Owner>
    static std::optional<std::vector<const lib::EnumType*>> GetEnumTypeList() {
        std::vector<const lib::EnumType*> list = lib::NestedEnums(typeid(Owner));
        if (list.empty()) return std::nullopt;
        return list;
    }
    // By value name: the value, or (useFirstAsDefault) the first declared one; none without
    // such a type or value.
    static std::optional<long long> GetEnumValue(const lib::EnumType* type, const std::string& valueName,
                                                 bool useFirstAsDefault = false);
    static std::optional<long long> GetEnumValue(const std::string& typeName, const std::string& valueName,
                                                 bool useFirstAsDefault = false) {
        return GetEnumValue(GetEnumType(typeName), valueName, useFirstAsDefault);
    }
    // By number: the declared value with that number.
    static std::optional<long long> GetEnumValue(const lib::EnumType* type, long long number);
    static std::optional<long long> GetEnumValue(const std::string& typeName, long long number) {
        return GetEnumValue(GetEnumType(typeName), number);
    }
    // The value at position max(0, index) of the declared ones; none past the last.
    static std::optional<long long> GetEnumValueByIndex(const lib::EnumType* type, int index);
    static std::optional<long long> GetEnumValueByIndex(const std::string& typeName, int index) {
        return GetEnumValueByIndex(GetEnumType(typeName), index);
    }
    // The next declared value, the last one staying the last; an unregistered type or an
    // undeclared value comes back unchanged.
    template <class E>
        requires std::is_enum_v<E>
    static E NextValue(E value) {
        const lib::EnumType* type = lib::FindEnum(typeid(E));
        if (!type) return value;
        const auto& vs = type->values;
        for (size_t i = 0; i < vs.size(); ++i)
            if (vs[i].second == static_cast<long long>(value)) return static_cast<E>(vs[std::min(i + 1, vs.size() - 1)].second);
        return value;
    }

    // ---- text ---------------------------------------------------------------------------
    // num x multiplyNum with up to two decimals and no trailing zeros, then "%".
    static std::string GetRateFormat(float num, float multiplyNum = 0.01f);
    static std::string GetIntFormat(float num);
    static std::string OrdinalSuffixOf(int number);
    // Sixteen lower-case hexadecimal digits, leading zeros kept: a 64-bit hash written this
    // way reads back exactly and lines up in columns.
    static std::string GetHex64(uint64_t value);
    // From the built-in table of regions, first match wins, case-insensitive; empty text for
    // an empty or unknown argument.
    static std::string GetCurrencySymbol(const std::string& currency);
    static std::string GetISOCurrencySymbol(const std::string& symbol);
    static std::string GetVariableName(std::string_view expression);

    // ---- scene objects ------------------------------------------------------------------
    static bool IsActiveAndEnabled(const eng::Component* component);
    static void SetActive(eng::GameObject* object, bool active);
    static void SetActive(eng::Component* component, bool active);
    static void SetParentActive(eng::GameObject* object, bool active);
    static void SetParentActive(eng::Component* component, bool active);
    // Depth-first, the object itself first; none when absent.
    static eng::Transform* FindChild(eng::Transform* root, const std::string& name);
    using KeepLocal = GameUtilityKeepLocal;
    // Parents child under parent; what is not kept is reset (position 0, no rotation, scale 1).
    static void AddChild(eng::Transform* parent, eng::Transform* child, KeepLocal keep = {});
    static void CopyTransform(const eng::Transform* from, eng::Transform* to);
    static void DestroyImmediateChildren(eng::Transform* parent);
    // The "/"-joined names from the root down to the object, and the object found by such a path.
    static std::string GetPath(const eng::Transform* transform);
    static eng::Transform* FindByPath(const std::string& path);
    // Whether transform is the pivot or one of its descendants.
    static bool IsDirectLine(const eng::Transform* pivot, const eng::Transform* transform);
    // The layer of the object and of every object under it, inactive ones included.
    static void SetLayer(eng::GameObject* object, int layer);
    // The render queue of every renderer on the object and under it, inactive ones included.
    static void SetRenderInfo(eng::GameObject* object, int renderQueue);
    // Whether the collider's bounds moved by offset lie wholly off the main camera's screen
    // (or wholly before its near or beyond its far plane); touching an edge is in view. False
    // without a main camera or a live collider.
    static bool IsOutofView(const eng::Collider* collider, glm::vec3 offset = glm::vec3(0.f));

    // ---- layer masks --------------------------------------------------------------------
    static bool Contains(int mask, std::span<const int> layers);
    static void Remove(int& mask, std::span<const int> layers);
    // The mask of the layers that have names (layerName gives "" for an unnamed layer).
    template <class NameOf>
    static int CombinationLayer(std::span<const int> layers, NameOf layerName) {
        int mask = 0;
        for (int layer : layers)
            if (!std::string(layerName(layer)).empty()) mask |= LayerBit(layer);
        return mask;
    }

    // ---- rendering and animation ----------------------------------------------------------
    static eng::Color GetColor(int r, int g, int b, int a = 255);
    static eng::Color GetColor(float r, float g, float b, float a = 255.f);
    // How long the object and its descendants take to play out: the largest start delay plus
    // start lifetime of their particle systems, or the longest clip of their animators when
    // that is longer. Objects inactive in the hierarchy count unless isCheckInactive is false.
    static float GetMaxParticleDuration(const eng::GameObject* object, bool isCheckInactive = true);
    // Each starts a state of the animator from its beginning unless it says otherwise, and is
    // false (the animator unchanged) when nothing could be played:
    // switches the animator to the controller and plays its clip at clipIndex;
    static bool PlayAnimation(eng::Animator* animator, const eng::AnimatorController* controller, int clipIndex);
    // plays the animator's own state at stateIndex;
    static bool PlayAnimation(eng::Animator* animator, int stateIndex);
    // restarts the current state at a normalised time (0 its start, 1 its end);
    static bool PlayAnimation(eng::Animator* animator, float normalizedTime);
    // plays the state of that name, compared case-insensitively.
    static bool PlayAnimation(eng::Animator* animator, const std::string& stateName);

    // ---- vectors and angles -------------------------------------------------------------
    // The world-space vector from the parent's position to the object's (from the origin for a root).
    static glm::vec3 GetOffset(const eng::Transform* transform);
    static glm::vec3 GetOffset(const eng::GameObject* object);
    // The screen-space vector (pixels) from one world point to another through the main
    // camera; zero without one.
    static glm::vec2 GetScreenOffset(glm::vec3 fromWorld, glm::vec3 toWorld);
    // The component-wise sum.
    static glm::vec3 GetAddVector(glm::vec3 a, glm::vec3 b) { return a + b; }
    static float Vector3AngleWith180(glm::vec3 from, glm::vec3 to);
    static float Vector3AngleWith360(glm::vec3 from, glm::vec3 to, glm::vec3 up = {0.f, 1.f, 0.f});
    // 1 right of forward, -1 left, 0 in line.
    static int AngleDir(glm::vec3 forward, glm::vec3 target, glm::vec3 up = {0.f, 1.f, 0.f});
    static bool IsFront(glm::vec3 forward, glm::vec3 toTarget) { return Vector3AngleWith180(forward, toTarget) <= 90.f; }
    static glm::vec3 RotateX(glm::vec3 v, float degrees);
    static glm::vec3 RotateY(glm::vec3 v, float degrees);
    static glm::vec3 RotateZ(glm::vec3 v, float degrees);
    // The angle modulo 360 (keeping its sign), less 360 when above 180.
    static float WrapAngle(float angle);
    static float GetRandomRotateValue(eng::Random& random);

    // ---- spawning -----------------------------------------------------------------------
    // Degree d is the horizontal direction RotateY(world forward, d) from the transform's
    // position; it is free when a ray of length radius that way meets no collider in mask.
    // The free runs in increasing degree, the one crossing 0 first (all 360 free: one run of 360).
    using Sector = GameUtilitySector;
    static std::vector<Sector> GetPossibleMobSpawnDegree(eng::Transform* transform, float radius, int mask);
    // A point at radius in a free direction: a run is chosen with probability proportional
    // to its width and the angle uniformly inside it, both from the world's random source.
    // None when no direction is free or the transform is absent.
    static std::optional<glm::vec3> GetRandomSpawnPosition(eng::Transform* transform, float radius, int mask);

    // ---- objects ------------------------------------------------------------------------
    // A copy through the record's JSON form (include platform/JsonMapper.h to use it); value
    // types come back as they are. Types without a JSON form do not compile ("The type must
    // be serializable.").
    template <class T, class Mapper = eng::JsonMapper>
    static T DeepClone(const T& source) {
        if constexpr (std::is_scalar_v<T>) {
            return source;
        } else {
            static_assert(requires { T::Fields(); }, "The type must be serializable.");
            return Mapper::template Read<T>(Mapper::Write(source));
        }
    }
    template <class T>
    static T Clone(const T& source) {
        return DeepClone(source);
    }
    // Every declared field of the record, one by one.
    template <class T>
        requires requires { T::Fields(); }
    static void CopyAllTo(const T& source, T& target) {
        std::apply([&](const auto&... field) { ((target.*(field.member) = source.*(field.member)), ...); },
                   T::Fields());
    }

private:
    static std::optional<long long> FindValue(const lib::EnumType& type, const std::string& name, bool ignoreCase);
    static uint32_t DrawSeed(eng::Random& random);
    static int LayerBit(int layer) { return static_cast<int>(1u << (static_cast<unsigned>(layer) & 31u)); }
    template <class T>
    static unsigned long long Magnitude(T num) {
        if constexpr (std::is_signed_v<T>) {
            const long long v = static_cast<long long>(num);
            return v < 0 ? 0ull - static_cast<unsigned long long>(v) : static_cast<unsigned long long>(v);
        } else {
            return static_cast<unsigned long long>(num);
        }
    }
    static std::string GroupInteger(bool negative, unsigned long long magnitude, const std::string& fraction);
};

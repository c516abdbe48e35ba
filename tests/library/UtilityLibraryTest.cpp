/*
 * Pins down the results of the GameUtility helpers, from collections, flags, enumerations and text
 * to scene objects, vectors, angles and spawn points. Much of it is tables of inputs and expected
 * results walked by one loop, which often streams the input so that a failing row can be told from
 * the others. Tests that need objects build their own eng::World, so objects, cameras and random
 * draws do not carry over between them. The enumeration registry is reached without such an object
 * and outlives a test, so a test registers what it looks up before its first lookup.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <functional>
#include <list>
#include <vector>

#include "library/GameUtility.h"
#include "platform/JsonMapper.h"
#include "platform/Physics.h"
#include "platform/Presentation.h"
#include "platform/Random.h"
#include "platform/World.h"

namespace {
// The values are single bits, so members can be combined as flags, and they differ from their
// positions: Fig is at index 3 but has value 8. That lets the tests tell a lookup by value from
// one by index.
enum class Fruit { Apple = 1, Pear = 2, Plum = 4, Fig = 8 };
// Left unregistered on purpose: parsing any name into it has to fail.
enum class Empty {};
// Fields() pairs a key with a pointer to the member it stands for. The vector member is what makes
// a deep copy distinguishable from one that shares storage.
struct Record {
    int ID = 0;
    std::string NAME;
    std::vector<float> VALUES;
    static auto Fields() {
        return std::tuple{eng::JsonField{"ID", &Record::ID}, eng::JsonField{"NAME", &Record::NAME},
                          eng::JsonField{"VALUES", &Record::VALUES}};
    }
};
// Called by more than one test, so that each can also run alone. When they share a process the
// second call must not append the names again: index 4 is still expected to be out of range.
void RegisterFruit() { lib::RegisterEnum<Fruit>("Fruit", {{"Apple", 1}, {"Pear", 2}, {"Plum", 4}, {"Fig", 8}}); }
}  // namespace

// The pointer forms accept null and treat it like an empty collection. IsValidCollection and
// IsNullOrEmpty give opposite answers for the same collection.
TEST(UtilityCollections, GuardsAndBoundsOnEmptyAbsentAndFullCollections) {
    const std::vector<int> none;
    const std::vector<int> three{1, 2, 3};
    const std::vector<int>* absent = nullptr;
    EXPECT_FALSE(GameUtility::IsValidCollection(absent));
    EXPECT_FALSE(GameUtility::IsValidCollection(none));
    EXPECT_TRUE(GameUtility::IsValidCollection(three));
    EXPECT_TRUE(GameUtility::IsNullOrEmpty(absent));
    EXPECT_TRUE(GameUtility::IsNullOrEmpty(none));
    EXPECT_FALSE(GameUtility::IsNullOrEmpty(&three));
    // An index counts as last from size - 1 upwards, so 7 is last of three. For an empty
    // collection that bound is -1, which makes even -1 last; computed in size_t, 0 - 1 would wrap
    // to a huge number instead.
    const struct {
        int index;
        bool lastOfThree, lastOfNone;
    } last[] = {{-1, false, true}, {0, false, true}, {1, false, true}, {2, true, true}, {7, true, true}};
    for (const auto& c : last) {
        EXPECT_EQ(GameUtility::IsLast(c.index, three), c.lastOfThree) << c.index;
        EXPECT_EQ(GameUtility::IsLast(c.index, none), c.lastOfNone) << c.index;
    }
    // Both bounds are included, as 5 in 0..5 shows. Bounds given in reverse are not swapped: 3 is
    // not inside 5..0.
    const struct {
        float v, lo, hi;
        bool inner;
    } inner[] = {{0, 0, 0, true}, {-1, 0, 5, false}, {5, 0, 5, true}, {5.0001f, 0, 5, false}, {3, 5, 0, false}};
    for (const auto& c : inner) EXPECT_EQ(GameUtility::IsInner(c.v, c.lo, c.hi), c.inner) << c.v;
    EXPECT_TRUE(GameUtility::IsInner(5, 5, 5));
    EXPECT_FALSE(GameUtility::IsInner(6, 0, 5));
    // Needs a comparison in integers. As floats, -2147483648 and -2147483647 both round to
    // -2147483648, and the value would wrongly count as inside.
    EXPECT_FALSE(GameUtility::IsInner(-2147483647 - 1, -2147483647, 0));
    EXPECT_EQ(GameUtility::ConcatArrays<int>({{1, 2}, {}, {3}}), (std::vector<int>{1, 2, 3}));
    EXPECT_TRUE(GameUtility::ConcatArrays<int>({}).empty());
}

// Two generators with the same seed must give the same order. The seed is fixed, so the check that
// the order has changed at all gives the same answer on every run.
TEST(UtilityCollections, ShuffleKeepsTheElementsAndFollowsTheSeed) {
    std::vector<int> a(20), b(20);
    for (int i = 0; i < 20; ++i) a[static_cast<size_t>(i)] = b[static_cast<size_t>(i)] = i;
    eng::Random r1(9), r2(9);
    GameUtility::Shuffle(a, r1);
    GameUtility::Shuffle(b, r2);
    EXPECT_EQ(a, b);
    // Sorting a copy back to 0..19 proves that no element was lost or doubled, which comparing a
    // with b alone would not show.
    std::vector<int> sorted = a;
    std::sort(sorted.begin(), sorted.end());
    for (int i = 0; i < 20; ++i) EXPECT_EQ(sorted[static_cast<size_t>(i)], i);
    std::vector<int> original(20);
    for (int i = 0; i < 20; ++i) original[static_cast<size_t>(i)] = i;
    EXPECT_NE(a, original);
    // With no element or a single one there is nothing to swap, and the call must still return
    // with the contents intact.
    std::vector<int> empty, one{4};
    GameUtility::Shuffle(empty, r1);
    GameUtility::Shuffle(one, r1);
    EXPECT_EQ(one, std::vector<int>{4});
}

TEST(UtilityFlags, BitsFlagsAndTheirEnumerationForms) {
    // HasBit asks for any common bit, HasBitExact for every bit asked for. With mask 1010 and bit
    // 0110 the common part is 0010, so the first holds and the second does not. Bit 0 has nothing
    // in common with any mask, yet is exactly contained. In the last row the common part is the
    // sign bit, a negative number, so a test for "greater than 0" would miss it.
    const struct {
        int mask, bit;
        bool has, exact;
        int added, removed;
    } cases[] = {
        {0, 0, false, true, 0, 0},
        {0b1010, 0b0010, true, true, 0b1010, 0b1000},
        {0b1010, 0b0110, true, false, 0b1110, 0b1000},
        {0b1010, 0b0101, false, false, 0b1111, 0b1010},
        {-1, 1 << 31, true, true, -1, 0x7fffffff},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(GameUtility::HasBit(c.mask, c.bit), c.has) << c.mask << "/" << c.bit;
        EXPECT_EQ(GameUtility::IsHaveFlag(c.mask, c.bit), c.has);
        EXPECT_EQ(GameUtility::HasBitExact(c.mask, c.bit), c.exact);
        EXPECT_EQ(GameUtility::AddBit(c.mask, c.bit), c.added);
        EXPECT_EQ(GameUtility::SubBit(c.mask, c.bit), c.removed);
    }
    const int flags[] = {1, 4};
    // A plain OR into -1 would leave -1, since all its bits are set already. SetFlag starts from 0
    // instead: 1 | 4 = 5.
    EXPECT_EQ(GameUtility::SetFlag(-1, flags), 5) << "-1 means none set yet";
    EXPECT_EQ(GameUtility::SetFlag(2, flags), 7);
    EXPECT_EQ(GameUtility::SetFlag(0, {}), 0);
    EXPECT_EQ(GameUtility::UnsetFlag(7, flags), 2);
    // Here -1 is taken literally as all bits set, unlike in SetFlag, so clearing 1 and 4 leaves
    // ~5.
    EXPECT_EQ(GameUtility::UnsetFlag(-1, flags), ~5);
    // Apple | Fig is 9: set on Pear it gives 2 | 9 = 11, and cleared from 15 it leaves 6. Neither
    // result has a name, but an enum class may hold any value of its underlying int.
    const Fruit picks[] = {Fruit::Apple, Fruit::Fig};
    EXPECT_EQ(GameUtility::Set(Fruit::Pear, std::span<const Fruit>(picks)), static_cast<Fruit>(11));
    EXPECT_EQ(GameUtility::Unset(static_cast<Fruit>(15), std::span<const Fruit>(picks)), static_cast<Fruit>(6));
    EXPECT_TRUE(GameUtility::IsHaveFlag(static_cast<Fruit>(6), Fruit::Plum));
    EXPECT_FALSE(GameUtility::HasBit(static_cast<Fruit>(6), Fruit::Fig));
    EXPECT_EQ(GameUtility::ToInteger(Fruit::Plum), 4);
    // The value is a bit position, taken modulo 32: 33 becomes 1 and gives 1 << 1 = 2. Shifting an
    // int by 32 or more is undefined in C++, so the wrap has to be done before the shift.
    const struct {
        int value, flag;
    } toFlag[] = {{0, 1}, {1, 2}, {4, 16}, {31, static_cast<int>(1u << 31)}, {32, 1}, {33, 2}};
    for (const auto& c : toFlag)
        EXPECT_EQ(GameUtility::ToInteger(GameUtility::ToFlag(static_cast<Fruit>(c.value))), c.flag);
}

// Owner type with two enumerations of its own, against Crate, which has none.
struct Basket {
    enum class Size { Small, Large };
    enum class Weave { Tight, Loose };
};
struct Crate {};

TEST(UtilityEnums, EnumerationsDeclaredInATypeAreListedForItOnly) {
    RegisterFruit();
    // The order of these two registrations is the order expected in the list below.
    lib::RegisterNestedEnum<Basket, Basket::Size>("Size", {{"Small", 0}, {"Large", 1}});
    lib::RegisterNestedEnum<Basket, Basket::Weave>("Weave", {{"Tight", 0}, {"Loose", 1}});
    // An owner without enumerations yields no list at all rather than an empty one, so callers
    // have to test the optional before reading it.
    const auto basket = GameUtility::GetEnumTypeList<Basket>();
    ASSERT_TRUE(basket.has_value());
    ASSERT_EQ(basket->size(), 2u);
    EXPECT_EQ((*basket)[0]->name, "Size");
    EXPECT_EQ((*basket)[1]->name, "Weave");
    EXPECT_EQ(GameUtility::GetEnumTypeList<Crate>(), std::nullopt) << "a type without enumerations";
    EXPECT_EQ(GameUtility::GetEnumTypeList<void>(), std::nullopt) << "free enumerations have no owner";
    EXPECT_EQ(GameUtility::GetEnumType("Weave"), (*basket)[1]) << "nested ones are found by name too";
}

TEST(UtilityEnums, NamesOfRegisteredEnumerations) {
    RegisterFruit();
    // ParseEnum ignores case and throws on failure, while ParsingStringToEnumType wants the exact
    // case and returns an empty optional. Swapping one for the other changes both what is accepted
    // and how a failure reaches the caller.
    EXPECT_EQ(GameUtility::ParseEnum<Fruit>("pLuM"), Fruit::Plum);
    EXPECT_THROW(GameUtility::ParseEnum<Fruit>("Kiwi"), std::invalid_argument);
    EXPECT_THROW(GameUtility::ParseEnum<Empty>("Apple"), std::invalid_argument) << "unregistered";
    EXPECT_EQ(GameUtility::ParsingStringToEnumType<Fruit>("Fig"), Fruit::Fig);
    EXPECT_EQ(GameUtility::ParsingStringToEnumType<Fruit>("fig"), std::nullopt);
    EXPECT_EQ(GameUtility::ParsingStringToEnumType<Fruit>(""), std::nullopt);
    ASSERT_NE(GameUtility::GetEnumType("Fruit"), nullptr);
    EXPECT_EQ(GameUtility::GetEnumType("Vegetable"), nullptr);
    // `first` asks for the type's first value, 1 for Fruit, when the name is unknown; an empty
    // name counts as unknown. It does not help with an unknown type, which has no first value to
    // give.
    const struct {
        const char* type;
        const char* value;
        bool first;
        std::optional<long long> got;
    } byName[] = {{"Fruit", "Pear", false, 2},
                  {"Fruit", "Kiwi", false, std::nullopt},
                  {"Fruit", "Kiwi", true, 1},
                  {"Vegetable", "Pear", true, std::nullopt},
                  {"Fruit", "", true, 1}};
    for (const auto& c : byName) EXPECT_EQ(GameUtility::GetEnumValue(c.type, c.value, c.first), c.got) << c.value;
    EXPECT_EQ(GameUtility::GetEnumValue("Fruit", 8LL), 8);
    // 3 equals Apple | Pear but is not itself a registered value, so combinations are refused.
    EXPECT_EQ(GameUtility::GetEnumValue("Fruit", 3LL), std::nullopt);
    // The two ends differ: a negative index falls back to the first value, while one past the end
    // gives nothing. Index 3 yields 8, the fourth value.
    const struct {
        int index;
        std::optional<long long> got;
    } byIndex[] = {{-5, 1}, {0, 1}, {3, 8}, {4, std::nullopt}};
    for (const auto& c : byIndex) EXPECT_EQ(GameUtility::GetEnumValueByIndex("Fruit", c.index), c.got) << c.index;
    EXPECT_EQ(GameUtility::NextValue(Fruit::Apple), Fruit::Pear);
    EXPECT_EQ(GameUtility::NextValue(Fruit::Fig), Fruit::Fig) << "clamped at the last";
    // A value that is not registered has no successor and comes back unchanged.
    EXPECT_EQ(GameUtility::NextValue(static_cast<Fruit>(3)), static_cast<Fruit>(3));
}

TEST(UtilityText, RatesIntegersOrdinalsCurrenciesAndNames) {
    // The product is rounded to two decimals and trailing zeros are dropped: 50 x 0.01 gives
    // "0.5%", not "0.50%". -0.001 rounds to zero and must not keep its minus sign.
    const struct {
        float num, multiply;
        const char* text;
    } rates[] = {{50, 0.01f, "0.5%"}, {12.345f, 1, "12.35%"}, {0, 0.01f, "0%"},  {-25, 0.01f, "-0.25%"},
                 {0.001f, 1, "0%"},   {100, 1, "100%"},       {1.1f, 1, "1.1%"}, {-0.001f, 1, "0%"}};
    for (const auto& c : rates) EXPECT_EQ(GameUtility::GetRateFormat(c.num, c.multiply), c.text) << c.num;
    // Without a second argument the factor is 0.01: 75 x 0.01 = 0.75.
    EXPECT_EQ(GameUtility::GetRateFormat(75), "0.75%");
    // Rounds down, not towards zero, so -2.1 becomes -3. Values outside the int range are clamped
    // to its ends, because converting such a float to int directly is undefined in C++.
    const struct {
        float num;
        const char* text;
    } ints[] = {{2.9f, "2"}, {-2.1f, "-3"}, {0, "0"}, {-0.f, "0"}, {1e20f, "2147483647"}, {-1e20f, "-2147483648"}};
    for (const auto& c : ints) EXPECT_EQ(GameUtility::GetIntFormat(c.num), c.text) << c.num;
    // NaN compares false with both ends of the range, so clamping alone does not catch it.
    EXPECT_EQ(GameUtility::GetIntFormat(std::numeric_limits<float>::quiet_NaN()), "0");
    // The last digit decides, unless the last two are 11, 12 or 13: 101 is "st" but 111 is "th".
    // The sign is ignored. The lowest int ends in 48 and gives "th", and it has no positive
    // counterpart in int, so it cannot simply be negated first.
    const struct {
        int n;
        const char* suffix;
    } ordinals[] = {{0, "th"},
                    {1, "st"},
                    {2, "nd"},
                    {3, "rd"},
                    {4, "th"},
                    {11, "th"},
                    {12, "th"},
                    {13, "th"},
                    {21, "st"},
                    {22, "nd"},
                    {101, "st"},
                    {111, "th"},
                    {112, "th"},
                    {-1, "st"},
                    {-12, "th"},
                    {1002, "nd"},
                    {-2147483647 - 1, "th"}};
    for (const auto& c : ordinals) EXPECT_EQ(GameUtility::OrdinalSuffixOf(c.n), c.suffix) << c.n;
    // Leading zeros kept and every digit of the widest value: the replay file reads hashes back.
    const struct {
        uint64_t value;
        const char* hex;
    } hexes[] = {{0, "0000000000000000"},
                 {0xab, "00000000000000ab"},
                 {0x0123456789abcdefULL, "0123456789abcdef"},
                 {~0ULL, "ffffffffffffffff"}};
    for (const auto& c : hexes) EXPECT_EQ(GameUtility::GetHex64(c.value), c.hex) << c.hex;
    // Codes match in either case. An unknown code gives an empty text, the same as an empty code,
    // so the result does not tell the two apart.
    const struct {
        const char* iso;
        const char* symbol;
    } currencies[] = {{"USD", "$"}, {"eur", "€"}, {"KRW", "₩"}, {"JPY", "¥"}, {"", ""}, {"XYZ", ""}};
    for (const auto& c : currencies) EXPECT_EQ(GameUtility::GetCurrencySymbol(c.iso), c.symbol) << c.iso;
    EXPECT_EQ(GameUtility::GetISOCurrencySymbol("$"), "USD") << "the first region using it";
    EXPECT_EQ(GameUtility::GetISOCurrencySymbol("¥"), "JPY");
    // A currency code is accepted in place of a symbol and comes back in capitals.
    EXPECT_EQ(GameUtility::GetISOCurrencySymbol("chf"), "CHF");
    EXPECT_EQ(GameUtility::GetISOCurrencySymbol(""), "");
    EXPECT_EQ(GameUtility::GetISOCurrencySymbol("@"), "");
    Record r;
    Record* p = &r;
    // The macro works on the expression's source text and keeps what follows the last "." or "->".
    EXPECT_EQ(GAME_VARIABLE_NAME(r.NAME), "NAME");
    EXPECT_EQ(GAME_VARIABLE_NAME(p->VALUES), "VALUES");
    EXPECT_EQ(GameUtility::GetVariableName("r"), "") << "not a member access";
    EXPECT_EQ(GameUtility::GetVariableName(""), "");
    // Trailing spaces are dropped before the last part is taken.
    EXPECT_EQ(GameUtility::GetVariableName("a.b.c  "), "c");
    EXPECT_EQ(GameUtility::GetVariableName("f(x)"), "");
}

TEST(UtilityScene, ObjectsChildrenPathsAndAnimations) {
    eng::World world;
    eng::GameObject* root = world.CreateGameObject("Root");
    eng::GameObject* arm = world.CreateGameObject("Arm", root->transform());
    eng::GameObject* hand = world.CreateGameObject("Hand", arm->transform());
    eng::GameObject* other = world.CreateGameObject("Other");
    EXPECT_EQ(GameUtility::FindChild(root->transform(), "Hand"), hand->transform());
    // The search starts with the given transform itself, so it can return its own argument.
    EXPECT_EQ(GameUtility::FindChild(root->transform(), "Root"), root->transform());
    EXPECT_EQ(GameUtility::FindChild(root->transform(), "Leg"), nullptr);
    EXPECT_EQ(GameUtility::FindChild(nullptr, "Hand"), nullptr);
    EXPECT_EQ(GameUtility::GetPath(hand->transform()), "Root/Arm/Hand");
    EXPECT_EQ(GameUtility::FindByPath("Root/Arm/Hand"), hand->transform());
    EXPECT_EQ(GameUtility::FindByPath("Arm/Hand"), nullptr) << "paths start at a root";
    EXPECT_EQ(GameUtility::FindByPath(""), nullptr);
    // Asks whether the first transform is the second one or an ancestor of it. The order of the
    // arguments matters: from Hand up to Root the answer is false.
    EXPECT_TRUE(GameUtility::IsDirectLine(root->transform(), hand->transform()));
    EXPECT_TRUE(GameUtility::IsDirectLine(hand->transform(), hand->transform()));
    EXPECT_FALSE(GameUtility::IsDirectLine(hand->transform(), root->transform()));
    EXPECT_FALSE(GameUtility::IsDirectLine(other->transform(), hand->transform()));

    // Switches the parent of the given object, so Arm goes inactive and takes Hand with it.
    GameUtility::SetParentActive(hand, false);
    EXPECT_FALSE(arm->activeSelf());
    EXPECT_FALSE(hand->activeInHierarchy());
    // Arm has to be active again before the animator checks, since IsActiveAndEnabled below is
    // asked about a component on Hand, under Arm.
    GameUtility::SetActive(arm->transform(), true);
    EXPECT_TRUE(hand->activeInHierarchy());
    auto* animator = hand->AddComponent<eng::Animator>();
    animator->states = {"Idle", "Jump", "Win"};
    EXPECT_TRUE(GameUtility::IsActiveAndEnabled(animator));
    EXPECT_TRUE(GameUtility::PlayAnimation(animator, "jUMP"));
    EXPECT_EQ(animator->currentState(), "Jump");
    // An int is an index into the states, here 2 for "Win"; -1 and 3 lie outside the three states
    // and are refused.
    EXPECT_TRUE(GameUtility::PlayAnimation(animator, 2));
    EXPECT_EQ(animator->currentState(), "Win");
    EXPECT_FALSE(GameUtility::PlayAnimation(animator, 3));
    EXPECT_FALSE(GameUtility::PlayAnimation(animator, -1));
    EXPECT_FALSE(GameUtility::PlayAnimation(animator, "Fly"));
    EXPECT_FALSE(GameUtility::PlayAnimation(static_cast<eng::Animator*>(nullptr), 0));

    other->transform()->setLocalPosition({1, 2, 3});
    other->transform()->setLocalScale({2, 2, 2});
    // Options choose what survives the move. Position is named, so (1, 2, 3) stays as the local
    // position; scale is not, so it goes from 2 back to 1.
    GameUtility::AddChild(arm->transform(), other->transform(), {.position = true});
    EXPECT_EQ(other->transform()->parent(), arm->transform());
    EXPECT_EQ(other->transform()->localPosition(), glm::vec3(1, 2, 3));
    EXPECT_EQ(other->transform()->localScale(), glm::vec3(1));
    // Source first, target second: Hand takes over the values of Other.
    GameUtility::CopyTransform(other->transform(), hand->transform());
    EXPECT_EQ(hand->transform()->localPosition(), glm::vec3(1, 2, 3));
    auto* fx = hand->AddComponent<eng::ParticleSystem>();
    fx->startDelay = 0.5f;
    fx->startLifetime = 2.f;
    // Found from Root, two levels above the effect: 0.5 delay + 2 lifetime = 2.5.
    EXPECT_FLOAT_EQ(GameUtility::GetMaxParticleDuration(root), 2.5f);
    // Removes Hand and Other at once, so the child count is right without a frame in between. The
    // effect went with Hand, which is why the duration then drops to 0.
    GameUtility::DestroyImmediateChildren(arm->transform());
    EXPECT_EQ(arm->transform()->childCount(), 0);
    EXPECT_EQ(GameUtility::GetMaxParticleDuration(root), 0.f);
}

TEST(UtilityScene, LayerAndRenderQueueReachEveryDescendant) {
    eng::World world;
    eng::GameObject* root = world.CreateGameObject("Root");
    eng::GameObject* arm = world.CreateGameObject("Arm", root->transform());
    eng::GameObject* hand = world.CreateGameObject("Hand", arm->transform());
    eng::GameObject* leg = world.CreateGameObject("Leg", root->transform());
    eng::GameObject* other = world.CreateGameObject("Other");
    arm->SetActive(false);  // hand is inactive in the hierarchy but still belongs to root
    auto* rootMesh = root->AddComponent<eng::MeshRenderer>();
    auto* handMesh = hand->AddComponent<eng::MeshRenderer>();
    auto* handMesh2 = hand->AddComponent<eng::MeshRenderer>();
    // A disabled renderer, and a second one on the same object, to show that the queue reaches
    // more than the first enabled renderer found.
    handMesh2->setEnabled(false);
    auto* otherMesh = other->AddComponent<eng::MeshRenderer>();

    // Changes Arm and what hangs below it, Hand included, although both are inactive; the parent
    // and the sibling Leg keep layer 0.
    GameUtility::SetLayer(arm, 3);
    const struct {
        eng::GameObject* object;
        int layer;
    } afterArm[] = {{root, 0}, {arm, 3}, {hand, 3}, {leg, 0}, {other, 0}};
    for (const auto& c : afterArm) EXPECT_EQ(c.object->layer, c.layer) << c.object->name();
    GameUtility::SetLayer(root, 9);
    for (eng::GameObject* o : {root, arm, hand, leg}) {
        EXPECT_EQ(o->layer, 9) << o->name();
        // A layer is stored as a number while a mask holds bits: layer 9 is tested against 1 << 9,
        // not against 9.
        const int layer[] = {o->layer};
        EXPECT_TRUE(GameUtility::Contains(1 << 9, layer)) << "a set layer is the bit the mask helpers test";
        EXPECT_FALSE(GameUtility::Contains(1 << 3, layer));
    }
    EXPECT_EQ(other->layer, 0);
    // Nothing to check afterwards: a null object must simply be accepted.
    GameUtility::SetLayer(nullptr, 4);

    EXPECT_EQ(rootMesh->renderQueue, -1) << "a renderer starts on its material's order";
    GameUtility::SetRenderInfo(root, 3000);
    for (const eng::MeshRenderer* r : {rootMesh, handMesh, handMesh2}) EXPECT_EQ(r->renderQueue, 3000);
    EXPECT_EQ(otherMesh->renderQueue, -1);
    // -1 puts the renderers back on their material's order. Given Hand, the call must not climb to
    // Root, which keeps 3000.
    GameUtility::SetRenderInfo(hand, -1);
    EXPECT_EQ(handMesh->renderQueue, -1);
    EXPECT_EQ(handMesh2->renderQueue, -1);
    EXPECT_EQ(rootMesh->renderQueue, 3000);
    GameUtility::SetRenderInfo(nullptr, 1);
}

// An effect plays out when its slowest particle has shown and faded, or its longest clip
// has run, wherever under the object that effect sits.
TEST(UtilityScene, MaxParticleDurationCoversDescendantsDelaysAndClips) {
    eng::World world;
    eng::GameObject* root = world.CreateGameObject("Root");
    // Hangs a particle effect below `parent`, which must not be null, and returns the new object
    // so that further effects can be nested under it.
    auto add = [&](const char* name, eng::GameObject* parent, float delay, float lifetime) {
        eng::GameObject* go = world.CreateGameObject(name, parent->transform());
        auto* fx = go->AddComponent<eng::ParticleSystem>();
        fx->duration = 5.f;  // how long it emits: not how long it takes to play out
        fx->startDelay = delay;
        fx->startLifetime = lifetime;
        return go;
    };
    eng::GameObject* burst = add("Burst", root, 0.2f, 0.8f);
    eng::GameObject* sparks = add("Sparks", root, 0.5f, 2.f);
    add("Ember", sparks, 3.f, 0.5f);
    // Ember is inactive too through its parent, although its own flag is untouched.
    sparks->SetActive(false);
    const eng::AnimatorController waves{"waves", {{"Idle", 0.5f}, {"Wave", 1.75f}}};
    eng::GameObject* body = world.CreateGameObject("Body", root->transform());
    body->AddComponent<eng::Animator>()->controller = &waves;
    // Stands outside Root and has state names but no controller, so no clip gives its states a
    // length.
    eng::GameObject* plain = world.CreateGameObject("Plain");
    plain->AddComponent<eng::Animator>()->states = {"Idle", "Wave"};

    // With inactive objects counted, Root takes the longest of Burst 0.2 + 0.8 = 1, Sparks 0.5 + 2
    // = 2.5, Ember 3 + 0.5 = 3.5 and the clip of 1.75. Without them, Burst and the clip remain and
    // 1.75 wins.
    const struct {
        const char* what;
        const eng::GameObject* object;
        bool isCheckInactive;
        float expected;
    } cases[] = {
        {"a grandchild under an inactive child", root, true, 3.5f},
        {"the animator's clip outlasts the active effect", root, false, 1.75f},
        {"an inactive object itself, inactive ones skipped", sparks, false, 0.f},
        {"an inactive object itself, inactive ones counted", sparks, true, 3.5f},
        {"delay plus lifetime, not the emitting duration", burst, true, 1.f},
        {"the longest clip", body, true, 1.75f},
        {"states without clips have no length", plain, true, 0.f},
        {"no object", nullptr, true, 0.f},
    };
    for (const auto& c : cases)
        EXPECT_FLOAT_EQ(GameUtility::GetMaxParticleDuration(c.object, c.isCheckInactive), c.expected) << c.what;
}

// Every case starts from the same animator: controller "hops", in state "Jump" at 0.2 s.
TEST(UtilityScene, PlayAnimationOverloadsPlayOrLeaveTheAnimatorAlone) {
    eng::World world;
    auto* animator = world.CreateGameObject("Unit")->AddComponent<eng::Animator>();
    const eng::AnimatorController hops{"hops", {{"Idle", 1.f}, {"Jump", 0.5f}, {"Win", 2.f}}};
    const eng::AnimatorController runs{"runs", {{"Run", 0.8f}, {"Fall", 1.2f}}};
    using Play = std::function<bool(eng::Animator*)>;
    // The argument's type picks the overload: an int is a clip index, a float a fraction of the
    // current clip, a string a state name. So 2 starts "Win", while 0.5f moves "Jump" to 0.5 x 0.5
    // s = 0.25 s. The last three fields are the animator afterwards; on a refusal they must equal
    // the state before the call.
    const struct {
        const char* what;
        Play play;
        bool played;
        const char* state;
        float time;
        const eng::AnimatorController* controller;
    } cases[] = {
        {"another controller's clip", [&](auto* a) { return GameUtility::PlayAnimation(a, &runs, 1); }, true, "Fall",
         0.f, &runs},
        {"past another controller's clips", [&](auto* a) { return GameUtility::PlayAnimation(a, &runs, 2); }, false,
         "Jump", 0.2f, &hops},
        {"before another controller's clips", [&](auto* a) { return GameUtility::PlayAnimation(a, &runs, -1); },
         false, "Jump", 0.2f, &hops},
        {"no controller", [](auto* a) { return GameUtility::PlayAnimation(a, nullptr, 0); }, false, "Jump", 0.2f,
         &hops},
        {"a clip index", [](auto* a) { return GameUtility::PlayAnimation(a, 2); }, true, "Win", 0.f, &hops},
        {"past the clips", [](auto* a) { return GameUtility::PlayAnimation(a, 3); }, false, "Jump", 0.2f, &hops},
        {"before the clips", [](auto* a) { return GameUtility::PlayAnimation(a, -1); }, false, "Jump", 0.2f, &hops},
        {"halfway through", [](auto* a) { return GameUtility::PlayAnimation(a, 0.5f); }, true, "Jump", 0.25f, &hops},
        {"from the start", [](auto* a) { return GameUtility::PlayAnimation(a, 0.f); }, true, "Jump", 0.f, &hops},
        {"at the end", [](auto* a) { return GameUtility::PlayAnimation(a, 1.f); }, true, "Jump", 0.5f, &hops},
        {"a negative time", [](auto* a) { return GameUtility::PlayAnimation(a, -0.1f); }, false, "Jump", 0.2f,
         &hops},
        {"no number", [](auto* a) { return GameUtility::PlayAnimation(a, std::nanf("")); }, false, "Jump", 0.2f,
         &hops},
        {"the current state gone with its controller",
         [&](auto* a) {
             // The case swaps the controller itself, so `runs` is expected afterwards even though
             // nothing plays. "Jump" is not among its clips, so there is no length to take half
             // of.
             a->controller = &runs;
             return GameUtility::PlayAnimation(a, 0.5f);
         },
         false, "Jump", 0.2f, &runs},
        {"a name in another case", [](auto* a) { return GameUtility::PlayAnimation(a, std::string("wIN")); }, true,
         "Win", 0.f, &hops},
        {"an unknown name", [](auto* a) { return GameUtility::PlayAnimation(a, std::string("Fly")); }, false, "Jump",
         0.2f, &hops},
        {"an empty name", [](auto* a) { return GameUtility::PlayAnimation(a, std::string()); }, false, "Jump", 0.2f,
         &hops},
    };
    for (const auto& c : cases) {
        // A previous case may have left `runs` in place, which has no "Jump" to start, so the
        // controller is reset before Play. Play takes a fraction as well: 0.4 of the 0.5 s clip is
        // 0.2 s.
        animator->controller = &hops;
        ASSERT_TRUE(animator->Play("Jump", 0.4f));
        EXPECT_EQ(c.play(animator), c.played) << c.what;
        EXPECT_EQ(animator->currentState(), c.state) << c.what;
        EXPECT_FLOAT_EQ(animator->stateTime(), c.time) << c.what;
        EXPECT_EQ(animator->controller, c.controller) << c.what;
    }

    // A typed null, so that the calls below resolve to the same overloads as in the table.
    eng::Animator* none = nullptr;
    EXPECT_FALSE(GameUtility::PlayAnimation(none, &hops, 0));
    EXPECT_FALSE(GameUtility::PlayAnimation(none, 0));
    EXPECT_FALSE(GameUtility::PlayAnimation(none, 0.f));
    EXPECT_FALSE(GameUtility::PlayAnimation(none, std::string("Idle")));
    world.DestroyImmediate(animator->gameObject());  // its memory lasts until the end of the frame
    EXPECT_FALSE(GameUtility::PlayAnimation(animator, 0)) << "a destroyed animator plays nothing";
}

TEST(UtilityScene, OutOfViewAgainstTheMainCamerasScreen) {
    // 1000 x 2000 pixels with orthographic size 5: the view spans x in [-2.5, 2.5], y in
    // [-5, 5] and depth [0.1, 200] in front of a camera at z = -10 looking along +z.
    eng::World world({.seed = 1, .screenWidth = 1000, .screenHeight = 2000});
    eng::GameObject* box = world.CreateGameObject("Box");
    auto* collider = box->AddComponent<eng::BoxCollider>();
    collider->size = glm::vec3(1.f);  // half extent 0.5
    EXPECT_FALSE(GameUtility::IsOutofView(collider)) << "no main camera: never out of view";
    eng::GameObject* cam = world.CreateGameObject("Camera");
    // The tag makes this the main camera. Before it existed, the same collider was reported as in
    // view.
    cam->setTag("MainCamera");
    cam->AddComponent<eng::Camera>()->orthographicSize = 5.f;
    cam->transform()->setPosition({0, 0, -10});
    // A box is out once it lies wholly past an edge. At x = 3.01 its left face is at 2.51, beyond
    // 2.5; at y = 5.49 its lower face is at 4.99, still inside. In depth, z = 190.6 puts the near
    // face at 190.1, which is 200.1 from the camera and past 200. The offset is added to the
    // position before the test.
    const struct {
        glm::vec3 position, offset;
        bool out;
    } cases[] = {
        {{0, 0, 0}, {0, 0, 0}, false},
        {{3.f, 0, 0}, {0, 0, 0}, false},       // left face on the right edge
        {{3.01f, 0, 0}, {0, 0, 0}, true},      // just past it
        {{-3.01f, 0, 0}, {0, 0, 0}, true},
        {{2.9f, 0, 0}, {0, 0, 0}, false},      // straddles the edge
        {{0, 5.49f, 0}, {0, 0, 0}, false},
        {{0, -5.51f, 0}, {0, 0, 0}, true},
        {{0, 0, 0}, {0, 5.6f, 0}, true},       // moved off by the offset alone
        {{0, 6.f, 0}, {0, -6.f, 0}, false},    // moved back in by the offset
        {{0, 0, -10.7f}, {0, 0, 0}, true},     // behind the camera
        {{0, 0, 190.5f}, {0, 0, 0}, false},    // straddles the far plane
        {{0, 0, 190.6f}, {0, 0, 0}, true},
    };
    for (const auto& c : cases) {
        box->transform()->setPosition(c.position);
        EXPECT_EQ(GameUtility::IsOutofView(collider, c.offset), c.out)
            << c.position.x << "," << c.position.y << "," << c.position.z << " + " << c.offset.y;
    }
    // Both colliders sit on the same object at x = 3.4. The sphere reaches back to 2.4 and is in
    // view; the box reaches 2.9 and is not.
    auto* ball = box->AddComponent<eng::SphereCollider>();
    ball->radius = 1.f;
    box->transform()->setPosition({3.4f, 0, 0});
    EXPECT_FALSE(GameUtility::IsOutofView(ball)) << "a sphere's reach counts too";
    EXPECT_TRUE(GameUtility::IsOutofView(collider));
    EXPECT_FALSE(GameUtility::IsOutofView(nullptr));
}

TEST(UtilityVectors, OffsetsScreenOffsetsAndSums) {
    eng::World world({.seed = 1, .screenWidth = 1000, .screenHeight = 2000});
    eng::GameObject* parent = world.CreateGameObject("Parent");
    eng::GameObject* child = world.CreateGameObject("Child", parent->transform());
    // The child's local (1, 0, 0) is doubled by the scale and turned by 90 degrees about y onto
    // -z, giving (0, 0, -2). The parent's own position cancels out, since the offset is the
    // difference of the two world positions.
    parent->transform()->setPosition({1, 2, 3});
    parent->transform()->setEulerAngles({0, 90, 0});
    parent->transform()->setLocalScale(glm::vec3(2.f));
    child->transform()->setLocalPosition({1, 0, 0});
    auto near = [](glm::vec3 a, glm::vec3 b) { return glm::length(a - b) < 1e-4f; };
    EXPECT_TRUE(near(GameUtility::GetOffset(child), glm::vec3(0, 0, -2))) << "in world space: turned and scaled";
    EXPECT_TRUE(near(GameUtility::GetOffset(child->transform()), glm::vec3(0, 0, -2)));
    EXPECT_TRUE(near(GameUtility::GetOffset(parent), glm::vec3(1, 2, 3))) << "a root from the origin";
    // A null object gives a zero offset; the cast selects between the overloads for objects and
    // transforms.
    EXPECT_EQ(GameUtility::GetOffset(static_cast<eng::GameObject*>(nullptr)), glm::vec3(0.f));

    EXPECT_EQ(GameUtility::GetScreenOffset({0, 0, 0}, {1, 1, 0}), glm::vec2(0.f)) << "no main camera";
    eng::GameObject* cam = world.CreateGameObject("Camera");
    cam->setTag("MainCamera");
    cam->AddComponent<eng::Camera>()->orthographicSize = 5.f;  // 200 pixels per unit on 1000 x 2000
    // Placed away from the origin to show that the camera's position drops out of a difference
    // between two points.
    cam->transform()->setPosition({7, -3, -10});
    // From the first point to the second: 1 x 200 = 200 and -2 x 200 = -400 pixels, with y
    // pointing up. The depth of 4 has no effect under an orthographic camera.
    const glm::vec2 d = GameUtility::GetScreenOffset({0, 0, 0}, {1, -2, 4});
    EXPECT_NEAR(d.x, 200.f, 1e-3f);
    EXPECT_NEAR(d.y, -400.f, 1e-3f);
    EXPECT_EQ(GameUtility::GetAddVector({1, -2, 3}, {0.5f, 2, -4}), glm::vec3(1.5f, 0, -1));
}

TEST(UtilityMasksColoursAngles, TablesOfCases) {
    // Contains wants every listed layer in the mask: 0010 has layer 1 but lacks layer 3, so it
    // fails.
    const int oneThree[] = {1, 3};
    EXPECT_TRUE(GameUtility::Contains(0b1010, oneThree));
    EXPECT_FALSE(GameUtility::Contains(0b0010, oneThree));
    EXPECT_FALSE(GameUtility::Contains(-1, {})) << "no layers: false";
    const int wrapped[] = {33};  // 33 & 31 is layer 1
    EXPECT_TRUE(GameUtility::Contains(0b10, wrapped));
    int mask = 0b1111;
    // Changes the mask it is given: clearing bits 1 and 3 turns 1111 into 0101.
    GameUtility::Remove(mask, oneThree);
    EXPECT_EQ(mask, 0b0101);
    const int layers[] = {0, 2, 5};
    // Layers whose name comes back empty are left out. Of 0, 2 and 5 the last has no name here, so
    // bits 0 and 2 remain: 101.
    EXPECT_EQ(GameUtility::CombinationLayer(layers, [](int l) { return l == 5 ? "" : "named"; }), 0b101);
    EXPECT_EQ(GameUtility::CombinationLayer(layers, [](int) { return ""; }), 0);

    // Channels run from 0 to 255 and are divided by 255, so 51 becomes 0.2. Alpha may be left out
    // and is then opaque.
    EXPECT_EQ(GameUtility::GetColor(255, 0, 51), (eng::Color{1.f, 0.f, 0.2f, 1.f}));
    EXPECT_EQ(GameUtility::GetColor(0, 0, 0, 0), eng::Color::Clear());
    EXPECT_FLOAT_EQ(GameUtility::GetColor(127.5f, 0.f, 0.f).r, 0.5f);

    const glm::vec3 fwd{0, 0, 1}, right{1, 0, 0}, left{-1, 0, 0}, back{0, 0, -1};
    // The first angle has no side, so left and right both give 90. The second runs from ahead over
    // the right, putting left at 270. The direction is 1 for right, -1 for left and 0 when the
    // target is straight ahead or behind. A zero vector gives 0 throughout instead of NaN.
    const struct {
        glm::vec3 to;
        float with180, with360;
        int dir;
    } angles[] = {{fwd, 0, 0, 0}, {right, 90, 90, 1}, {left, 90, 270, -1}, {back, 180, 180, 0}, {{0, 0, 0}, 0, 0, 0}};
    for (const auto& c : angles) {
        EXPECT_NEAR(GameUtility::Vector3AngleWith180(fwd, c.to), c.with180, 1e-3f);
        EXPECT_NEAR(GameUtility::Vector3AngleWith360(fwd, c.to), c.with360, 1e-3f);
        EXPECT_EQ(GameUtility::AngleDir(fwd, c.to), c.dir);
    }
    // The angle is about -0.0000057 degrees. Adding 360 in float rounds to exactly 360, which must
    // come back as 0 to keep the result below a full turn.
    EXPECT_LT(GameUtility::Vector3AngleWith360(fwd, glm::vec3(-1e-7f, 0, 1)), 1e-3f)
        << "just left of ahead wraps below 0";
    // Exactly sideways still counts as in front; the slightest turn backwards does not.
    EXPECT_TRUE(GameUtility::IsFront(fwd, right));
    EXPECT_FALSE(GameUtility::IsFront(fwd, glm::vec3(1, 0, -0.01f)));
    auto near = [](glm::vec3 a, glm::vec3 b) { return glm::length(a - b) < 1e-5f; };
    // These three fix the sense of rotation: a positive angle turns ahead to the right about y,
    // ahead to down about x, and right to up about z.
    EXPECT_TRUE(near(GameUtility::RotateY(fwd, 90), right));
    EXPECT_TRUE(near(GameUtility::RotateX(fwd, 90), glm::vec3(0, -1, 0)));
    EXPECT_TRUE(near(GameUtility::RotateZ(right, 90), glm::vec3(0, 1, 0)));
    EXPECT_TRUE(near(GameUtility::RotateY(fwd, 360), fwd));
    // Angles above 180 are brought down by full turns: 725 - 720 = 5 and 181 - 360 = -179, while
    // 180 itself stays. Negative input is not brought into the same range: -270 stays -270 rather
    // than becoming 90.
    const struct {
        float in, out;
    } wraps[] = {{0, 0}, {180, 180}, {181, -179}, {360, 0}, {540, 180}, {725, 5}, {-90, -90}, {-270, -270}};
    for (const auto& c : wraps) EXPECT_FLOAT_EQ(GameUtility::WrapAngle(c.in), c.out) << c.in;
    eng::Random random(4);
    std::vector<int> seen(8, 0);
    for (int i = 0; i < 400; ++i) {
        const float v = GameUtility::GetRandomRotateValue(random);
        // An exact comparison is fine, because multiples of 45 up to 315 are exact in float.
        // Dividing by 45 then gives the index 0..7 into the counts.
        ASSERT_EQ(std::fmod(v, 45.f), 0.f);
        ASSERT_TRUE(v >= 0.f && v <= 315.f) << v;
        ++seen[static_cast<size_t>(v / 45.f)];
    }
    for (int count : seen) EXPECT_GT(count, 0);
}

namespace {
// A caster at the origin with its own sphere (which must not block its rays) and walls.
struct SpawnScene {
    // The sphere shares layer 5 with the walls and so falls inside the mask the tests cast with;
    // excluding it cannot be left to the layer. The seed goes to the world, whose generator
    // decides the random points.
    explicit SpawnScene(uint64_t seed = 1) : world({.seed = seed}) {
        caster = world.CreateGameObject("Caster");
        caster->layer = 5;
        caster->AddComponent<eng::SphereCollider>()->radius = 0.5f;
    }
    // The position is the centre of the box and the size its full extent, so a wall 1 deep centred
    // 2 away has its face at 1.5.
    void Wall(glm::vec3 position, glm::vec3 size, int layer = 5) {
        auto* go = world.CreateGameObject("Wall");
        go->transform()->setPosition(position);
        go->layer = layer;
        go->AddComponent<eng::BoxCollider>()->size = size;
    }
    eng::World world;
    eng::GameObject* caster;
};
using Sectors = std::vector<GameUtility::Sector>;
}  // namespace

TEST(UtilitySpawning, FreeSectorsFromOneDegreeCasts) {
    // A 2 x 1 wall face 1.5 ahead blocks the rays up to 33 degrees either side (tan 33 x 1.5
    // < 1 < tan 34 x 1.5); the same wall turned to the right blocks 57 to 123.
    const glm::vec3 ahead{0, 0, 2}, aheadSize{2, 1, 1}, right{2, 0, 0}, rightSize{1, 1, 2};
    // The wall ahead blocks 327 to 33 across zero, leaving 34 to 326, which is 293 rays. With the
    // right wall alone, 124 to 359 (236 rays) and 0 to 56 (57 rays) must join into one run of 293
    // that starts at 124.
    const struct {
        const char* name;
        bool front, side, sideOnOtherLayer;
        float radius;
        Sectors sectors;
    } cases[] = {
        {"open", false, false, false, 3.f, {{0, 360}}},
        {"ahead", true, false, false, 3.f, {{34, 293}}},
        {"right: the run across 0 is one", false, true, false, 3.f, {{124, 293}}},
        {"both", true, true, false, 3.f, {{34, 23}, {124, 203}}},
        {"right wall outside the mask", true, true, true, 3.f, {{34, 293}}},
        {"walls beyond the radius", true, true, false, 1.4f, {{0, 360}}},
    };
    for (const auto& c : cases) {
        // A new world for each row, as walls from the row before would block rays too.
        SpawnScene scene;
        if (c.front) scene.Wall(ahead, aheadSize);
        if (c.side) scene.Wall(right, rightSize, c.sideOnOtherLayer ? 6 : 5);
        EXPECT_EQ(GameUtility::GetPossibleMobSpawnDegree(scene.caster->transform(), c.radius, 1 << 5), c.sectors)
            << c.name;
    }
    // Four walls form a closed square with inner faces 1.5 away. Even its corners are only 1.5 x
    // 1.414 = 2.12 from the caster, within the radius of 3, so each ray hits and there is no
    // sector to draw a point from.
    SpawnScene closed;
    for (glm::vec3 p : {glm::vec3(0, 0, 2), glm::vec3(0, 0, -2)}) closed.Wall(p, {10, 1, 1});
    for (glm::vec3 p : {glm::vec3(2, 0, 0), glm::vec3(-2, 0, 0)}) closed.Wall(p, {1, 1, 10});
    EXPECT_TRUE(GameUtility::GetPossibleMobSpawnDegree(closed.caster->transform(), 3.f, 1 << 5).empty());
    EXPECT_FALSE(GameUtility::GetRandomSpawnPosition(closed.caster->transform(), 3.f, 1 << 5).has_value());
    EXPECT_TRUE(GameUtility::GetPossibleMobSpawnDegree(nullptr, 3.f, -1).empty());
    EXPECT_FALSE(GameUtility::GetRandomSpawnPosition(nullptr, 3.f, -1).has_value());
}

TEST(UtilitySpawning, RandomPositionsLieInFreeSectorsByTheirWidth) {
    // The scene of the two walls, moved off the origin: free 34..56 and 124..326.
    SpawnScene scene(17);
    // These are the walls of the "both" case shifted by (4, 1, -2), the caster's position. A
    // search that measured from the world's origin would find other sectors.
    scene.Wall({4, 1, 0}, {2, 1, 1});
    scene.Wall({6, 1, -2}, {1, 1, 2});
    scene.caster->transform()->setPosition({4, 1, -2});
    const glm::vec3 centre{4, 1, -2};
    int narrow = 0, wide = 0;
    const int draws = 400;
    for (int i = 0; i < draws; ++i) {
        const std::optional<glm::vec3> p = GameUtility::GetRandomSpawnPosition(scene.caster->transform(), 3.f, 1 << 5);
        ASSERT_TRUE(p.has_value());
        const glm::vec3 d = *p - centre;
        ASSERT_NEAR(d.y, 0.f, 1e-4f);
        ASSERT_NEAR(glm::length(d), 3.f, 1e-4f);
        // Degree 0 is +z and grows towards +x, hence x before z in atan2. Its negative half is
        // moved up by 360 to match the sectors.
        float degree = glm::degrees(std::atan2(d.x, d.z));
        if (degree < 0.f) degree += 360.f;
        if (degree >= 34.f - 1e-3f && degree <= 56.f + 1e-3f)
            ++narrow;
        else if (degree >= 124.f - 1e-3f && degree <= 326.f + 1e-3f)
            ++wide;
        else
            ADD_FAILURE() << "a blocked direction: " << degree;
    }
    // Widths 23 and 203: the narrow run takes about 1 draw in 10.
    EXPECT_GT(narrow, draws / 25);
    // The expected count is 400 x 23 / 226, about 41, against limits of 16 and 80. Choosing
    // between the two sectors with equal chance would give about 200 and fail here.
    EXPECT_LT(narrow, draws / 5);
    EXPECT_EQ(narrow + wide, draws);
    // Three scenes without walls that differ in their seed alone, so any difference between the
    // points comes from the world's random generator.
    SpawnScene a(5), b(5), c(6);
    const auto pa = GameUtility::GetRandomSpawnPosition(a.caster->transform(), 3.f, 1 << 5);
    const auto pb = GameUtility::GetRandomSpawnPosition(b.caster->transform(), 3.f, 1 << 5);
    const auto pc = GameUtility::GetRandomSpawnPosition(c.caster->transform(), 3.f, 1 << 5);
    EXPECT_EQ(pa, pb) << "the same seed, the same point";
    EXPECT_NE(pa, pc);
}

TEST(UtilityObjects, CopiesThroughTheRecordsFields) {
    Record a{7, "seven", {1.5f, 2.f}};
    Record b = GameUtility::DeepClone(a);
    EXPECT_EQ(b.ID, 7);
    EXPECT_EQ(b.NAME, "seven");
    EXPECT_EQ(b.VALUES, a.VALUES);
    // Growing the copy's vector would show up in `a` if the two shared storage.
    b.VALUES.push_back(3.f);
    EXPECT_EQ(a.VALUES.size(), 2u) << "a deep copy shares nothing";
    // A plain value without fields can be cloned as well.
    EXPECT_EQ(GameUtility::Clone(42), 42);
    // Starts with other contents to show that they are overwritten, the empty vector included.
    Record target{1, "one", {}};
    GameUtility::CopyAllTo(a, target);
    EXPECT_EQ(target.NAME, "seven");
    EXPECT_EQ(target.VALUES, a.VALUES);
}

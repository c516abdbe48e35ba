/*
 * Checks when trigger contacts are reported, in what order and to whom, and what a raycast meets.
 * Tests place objects, step the world and read what behaviours noted in OnTriggerEnter. A contact
 * needs a rigidbody on at least one side, and the two sides must not belong to the same body. It
 * is reported when a step finds an overlap that the step before did not have, so a test steps
 * between separating a pair and joining it again. The random crowds compare those reports with a
 * plain test of every pair, worked out just before each step.
 */
#include <gtest/gtest.h>

#include <functional>
#include <random>
#include <set>
#include <utility>
#include <vector>

#include "platform/Physics.h"
#include "platform/World.h"

namespace {

// Counts the contacts of its object and remembers the latest partner. The hook onEnter runs last,
// so the count and the name are already noted if it changes the world.
struct Counter : eng::Behaviour {
    int enters = 0;
    std::string lastOther;
    std::function<void()> onEnter;
    void OnTriggerEnter(eng::Collider& other) override {
        ++enters;
        lastOther = other.gameObject()->name();
        if (onEnter) onEnter();
    }
};

class TriggerTest : public ::testing::Test {
protected:
    // A sphere of radius 0.3 that can start contacts, since it carries a rigidbody.
    eng::GameObject* Body(const char* name, glm::vec3 pos) {
        auto* go = world.CreateGameObject(name);
        go->transform()->setPosition(pos);
        go->AddComponent<eng::Rigidbody>();
        go->AddComponent<eng::SphereCollider>()->radius = 0.3f;
        return go;
    }
    // A unit box without a rigidbody, reaching 0.5 from its position along each axis. Two of these
    // never report each other.
    eng::GameObject* Volume(const char* name, glm::vec3 pos) {
        auto* go = world.CreateGameObject(name);
        go->transform()->setPosition(pos);
        go->AddComponent<eng::BoxCollider>()->size = glm::vec3(1.f);
        return go;
    }
    eng::World world;
};

TEST_F(TriggerTest, EnterOncePerContactOnBothSidesAndAgainAfterSeparating) {
    auto* player = Body("player", {0, 0, 0});
    auto* coin = Volume("coin", {5, 0, 0});
    auto* pc = player->AddComponent<Counter>();
    auto* cc = coin->AddComponent<Counter>();
    world.Step(0.02f);
    EXPECT_EQ(pc->enters, 0);

    // The box spans x from 4.5 to 5.5 and the sphere now reaches from 4.4 to 5.0, so they overlap.
    // Five frames of lasting overlap must still give a single enter on each side.
    player->transform()->setPosition({4.7f, 0, 0});
    world.RunFrames(5, 0.02f);
    EXPECT_EQ(pc->enters, 1);
    EXPECT_EQ(cc->enters, 1);
    EXPECT_EQ(pc->lastOther, "coin");
    EXPECT_EQ(cc->lastOther, "player");

    player->transform()->setPosition({0, 0, 0});
    // This step lets the world see the pair apart. Without it the player would go from one overlap
    // straight to another, and no new enter would be due.
    world.Step(0.02f);
    player->transform()->setPosition({5, 0, 0});
    world.Step(0.02f);
    EXPECT_EQ(pc->enters, 2);

    coin->SetActive(false);
    world.Step(0.02f);
    coin->SetActive(true);
    world.Step(0.02f);
    EXPECT_EQ(pc->enters, 3) << "deactivation separates the pair";
}

TEST_F(TriggerTest, VolumesWithoutABodyOrOnTheSameBodyNeverMeet) {
    auto* a = Volume("a", {0, 0, 0});
    auto* b = Volume("b", {0.2f, 0, 0});
    auto* ca = a->AddComponent<Counter>();
    auto* body = Body("body", {10, 0, 0});
    // The part has no rigidbody of its own and belongs to the one on its parent, so its box and
    // the parent's sphere count as the same body although they lie together.
    auto* part = world.CreateGameObject("part", body->transform());
    part->AddComponent<eng::BoxCollider>();
    auto* cb = body->AddComponent<Counter>();
    world.RunFrames(3, 0.02f);
    EXPECT_EQ(ca->enters, 0);
    EXPECT_EQ(cb->enters, 0);
    (void)b;
}

TEST_F(TriggerTest, HandlerMayDeactivateTheOtherSide) {
    auto* player = Body("player", {0, 0, 0});
    auto* coin = Volume("coin", {0, 0, 0});
    auto* pc = player->AddComponent<Counter>();
    auto* cc = coin->AddComponent<Counter>();
    // The coin switches itself off while its own contact is being delivered. Both sides must still
    // have been told exactly once, and the step must finish normally.
    cc->onEnter = [&] { coin->SetActive(false); };
    world.Step(0.02f);
    EXPECT_EQ(pc->enters, 1);
    EXPECT_EQ(cc->enters, 1);
    EXPECT_FALSE(coin->activeSelf());
}

TEST(TriggerShapes, OverlapTests) {
    using B = eng::Collider::Bounds;
    // The fields are the lower corner, the upper corner, the centre and the radius; a radius of -1
    // marks a box.
    const B boxA{{0, 0, 0}, {1, 1, 1}, {0.5f, 0.5f, 0.5f}, -1};
    const B boxB{{1, 0, 0}, {2, 1, 1}, {1.5f, 0.5f, 0.5f}, -1};  // touching face
    const B boxC{{1.01f, 0, 0}, {2, 1, 1}, {1.5f, 0.5f, 0.5f}, -1};
    // The lower corner at x = 1.1 lies beyond the box's face at x = 1, so the overlap expected
    // below has to come from centre and radius: the nearest point of the box is 0.2 from the
    // centre, less than 0.25.
    const B sphereNear{{1.1f, 0.4f, 0.4f}, {1.3f, 0.6f, 0.6f}, {1.2f, 0.5f, 0.5f}, 0.25f};
    // The nearest point of boxA is its corner (1, 1, 1), about 0.69 from this centre and far
    // outside the radius of 0.1.
    const B sphereFar{{1.3f, 1.3f, 1.3f}, {1.5f, 1.5f, 1.5f}, {1.4f, 1.4f, 1.4f}, 0.1f};
    EXPECT_TRUE(eng::Overlaps(boxA, boxB));
    EXPECT_FALSE(eng::Overlaps(boxA, boxC));
    EXPECT_TRUE(eng::Overlaps(boxA, sphereNear));
    EXPECT_FALSE(eng::Overlaps(sphereFar, boxA));
    EXPECT_TRUE(eng::Overlaps(sphereNear, sphereNear));
    EXPECT_FALSE(eng::Overlaps(sphereNear, sphereFar));
}

}  // namespace

namespace {

// Colliders keep their body and their bounds between frames; each kind of change that can
// alter either must still be seen: a parent moving a child volume, a shape edited in
// place, a body added to or destroyed on a volume, a volume moved under a body.
TEST_F(TriggerTest, KeptBodiesAndBoundsFollowEveryChange) {
    auto* player = Body("player", {10, 0, 0});
    auto* pc = player->AddComponent<Counter>();
    auto* holder = world.CreateGameObject("holder");
    auto* part = world.CreateGameObject("part", holder->transform());
    part->transform()->setLocalPosition({5, 0, 0});
    part->AddComponent<eng::BoxCollider>();
    world.Step(0.02f);
    ASSERT_EQ(pc->enters, 0);
    // The part is now at x = 5 + 5 = 10, on the player, although its own local position was not
    // touched.
    holder->transform()->setPosition({5, 0, 0});  // only the parent moves
    world.Step(0.02f);
    EXPECT_EQ(pc->enters, 1) << "a child volume moved by its parent";
    EXPECT_EQ(pc->lastOther, "part");

    auto* coin = Volume("coin", {20, 0, 0});
    world.Step(0.02f);
    // Centred at 20 with a size of 30, the box spans x from 5 to 35 and so covers the player at
    // 10.
    coin->GetComponent<eng::BoxCollider>()->size = glm::vec3(30.f);  // grows over the player in place
    world.Step(0.02f);
    EXPECT_EQ(pc->enters, 2) << "a shape edited without moving";
    EXPECT_EQ(pc->lastOther, "coin");

    auto* a = Volume("a", {-20, 0, 0});
    // The two unit boxes overlap from the start, but neither has a body. When a contact appears
    // later, the added body is the one thing that has changed.
    auto* b = Volume("b", {-20.2f, 0, 0});
    auto* ca = a->AddComponent<Counter>();
    world.Step(0.02f);
    ASSERT_EQ(ca->enters, 0);
    auto* body = b->AddComponent<eng::Rigidbody>();
    world.Step(0.02f);
    EXPECT_EQ(ca->enters, 1) << "a body added to a volume";
    world.DestroyImmediate(body);
    // The volume goes away and comes back so that a remembered body would produce a second enter.
    // The count has to stay at 1.
    b->transform()->setPosition({-40, 0, 0});
    world.Step(0.02f);
    b->transform()->setPosition({-20.2f, 0, 0});
    world.Step(0.02f);
    EXPECT_EQ(ca->enters, 1) << "a destroyed body no longer counts";
    // The world position is kept, so b still overlaps a; what changes is that b now belongs to the
    // player's rigidbody, and that makes the contact new.
    b->transform()->SetParent(player->transform(), true);
    world.Step(0.02f);
    EXPECT_EQ(ca->enters, 2) << "a volume moved under a body belongs to it";
}

// Several contacts starting in one frame are delivered in the creation order of the pairs.
TEST_F(TriggerTest, ContactsOfOneFrameArriveInCreationOrder) {
    std::vector<std::string> seen;
    struct Recorder : eng::Behaviour {
        std::vector<std::string>* seen = nullptr;
        void OnTriggerEnter(eng::Collider& other) override {
            seen->push_back(gameObject()->name() + ">" + other.gameObject()->name());
        }
    };
    auto* v1 = Volume("v1", {0, 0, 0});
    auto* b1 = Body("b1", {50, 0, 0});
    auto* v2 = Volume("v2", {0, 0, 0});
    auto* b2 = Body("b2", {60, 0, 0});
    // Volumes and bodies alternate in creation order, so the expected list cannot be explained by
    // bodies or volumes being handled first.
    for (auto* go : {v1, b1, v2, b2}) go->AddComponent<Recorder>()->seen = &seen;
    world.Step(0.02f);
    ASSERT_TRUE(seen.empty());
    // The later body is moved first, to show that the order of moves plays no part.
    b2->transform()->setPosition({0, 0, 0});
    b1->transform()->setPosition({0, 0, 0});
    world.Step(0.02f);
    // Pairs are sorted by their older member and then by the younger one, and the older side of a
    // pair is told first. The pair of v1 and v2 is absent because neither has a body.
    EXPECT_EQ(seen, (std::vector<std::string>{"v1>b1", "b1>v1", "v1>b2", "b2>v1", "b1>v2", "v2>b1", "b1>b2", "b2>b1",
                                              "v2>b2", "b2>v2"}));
}

TEST(Raycast, NearestColliderInTheMaskWithinReach) {
    eng::World world;
    // A positive radius makes a sphere and boxSize is ignored; otherwise the object gets a box of
    // that size.
    auto make = [&](const char* name, glm::vec3 pos, int layer, float sphereRadius, glm::vec3 boxSize) {
        auto* go = world.CreateGameObject(name);
        go->transform()->setPosition(pos);
        go->layer = layer;
        if (sphereRadius > 0.f)
            go->AddComponent<eng::SphereCollider>()->radius = sphereRadius;
        else
            go->AddComponent<eng::BoxCollider>()->size = boxSize;
        return go;
    };
    auto* nearBall = make("near", {3, 0, 0}, 2, 0.5f, {});
    make("far", {5, 0, 0}, 0, 0.f, glm::vec3(1.f));
    make("up", {0, 4, 0}, 4, 0.f, glm::vec3(2.f))->transform()->setEulerAngles({0, 0, 45});  // bounds y from 2.586
    // This box surrounds the origin, where most of the rays start, so those cases also check that
    // a collider is ignored by a ray that begins inside it.
    make("self", {0, 0, 0}, 0, 0.f, glm::vec3(1.f));
    make("off", {-3, 0, 0}, 0, 0.5f, {})->SetActive(false);
    make("disabled", {-5, 0, 0}, 0, 0.f, glm::vec3(1.f))->GetComponent<eng::Collider>()->enabled = false;
    make("wrapped", {0, -5, 0}, 33, 0.5f, {});  // layer 33 is bit 1

    const int all = -1;
    // No step has run yet, so the rays have to work from the objects as they stand. The near
    // sphere begins at 3 - 0.5 = 2.5, and a reach of exactly 2.5 still meets it. At height 0.4
    // half the chord is sqrt(0.25 - 0.16) = 0.3, which gives 2.7. A direction of length 2 does not
    // halve the distance, and a zero direction meets nothing.
    const struct {
        glm::vec3 origin, direction;
        float reach;
        int mask;
        const char* hit;  // nullptr: nothing met
        float distance;
    } cases[] = {
        {{0, 0, 0}, {1, 0, 0}, 100, all, "near", 2.5f},  // the collider it starts in does not count
        {{0, 0, 0}, {2, 0, 0}, 100, all, "near", 2.5f},  // any length of direction
        {{0, 0, 0}, {1, 0, 0}, 100, ~(1 << 2), "far", 4.5f},
        {{0, 0, 0}, {1, 0, 0}, 2.5f, 1 << 2, "near", 2.5f},
        {{0, 0, 0}, {1, 0, 0}, 2.4f, all, nullptr, 0},
        {{0, 0.4f, 0}, {1, 0, 0}, 100, 1 << 2, "near", 2.7f},  // off the sphere's centre line
        {{0, 0.6f, 0}, {1, 0, 0}, 100, all, nullptr, 0},        // passes over both
        {{10, 0, 0}, {-1, 0, 0}, 100, all, "far", 4.5f},
        {{0, 0, 0}, {0, 1, 0}, 100, 1 << 4, "up", 2.5858f},
        {{0, 0, 0}, {0, 1, 0}, 100, 1 << 0, nullptr, 0},
        {{0, 0, 0}, {-1, 0, 0}, 100, all, nullptr, 0},  // inactive and disabled ones are not met
        {{0, 0, 0}, {0, -1, 0}, 100, 1 << 1, "wrapped", 4.5f},
        {{0, 0, 0}, {0, -1, 0}, 100, ~(1 << 1), nullptr, 0},
        {{0, 0, 0}, {0, 0, 0}, 100, all, nullptr, 0},
        {{3, 0, -2}, {0, 0, 1}, 100, all, "near", 1.5f},
    };
    for (const auto& c : cases) {
        eng::RaycastHit hit;
        const bool met = world.physics().Raycast(c.origin, c.direction, c.reach, c.mask, &hit);
        SCOPED_TRACE(testing::Message() << c.origin.x << "," << c.origin.y << " towards " << c.direction.x << ","
                                        << c.direction.y << "," << c.direction.z << " mask " << c.mask);
        ASSERT_EQ(met, c.hit != nullptr);
        // Leaving here also keeps the zero direction away from the normalize below, which would
        // divide by zero.
        if (!met) continue;
        EXPECT_EQ(hit.collider->gameObject()->name(), c.hit);
        EXPECT_NEAR(hit.distance, c.distance, 1e-3f);
        const glm::vec3 expected = c.origin + glm::normalize(c.direction) * c.distance;
        EXPECT_LT(glm::length(hit.point - expected), 1e-3f);
    }
    // The next ray is cast without a step after the move, so the new place has to be seen at once.
    // With the sphere out of the way, the box behind it is the nearest.
    nearBall->transform()->setPosition({0, 0, 5});
    eng::RaycastHit hit;
    ASSERT_TRUE(world.physics().Raycast({0, 0, 0}, {1, 0, 0}, 100, all, &hit));
    EXPECT_EQ(hit.collider->gameObject()->name(), "far") << "a moved collider is met where it is now";
    // The step carries the destruction through. The ray then runs along z, where the sphere stood
    // at 5, and the box around the origin does not count because the ray starts inside it.
    world.Destroy(nearBall);
    world.Step(0.02f);
    EXPECT_FALSE(world.physics().Raycast({0, 0, 0}, {0, 0, 1}, 100, all)) << "a destroyed collider is not met";
}

}  // namespace

namespace {

// The broad phase against a test of every pair, on a crowd of bodies, parts of bodies and
// plain volumes that move a little, jump far, switch on and off, change shape, change body,
// are made and are destroyed, between frames and from inside the frame (an Update), while
// the crowd's widest spread turns from one axis to another.
class BroadPhaseTest : public ::testing::Test {
protected:
    // The handler reads the partner's Tag without a check, so any object with a collider in this
    // world needs one. Make adds it.
    struct Tag : eng::Behaviour {
        int id = 0;
        std::vector<std::pair<int, int>>* log = nullptr;
        void OnTriggerEnter(eng::Collider& other) override { log->push_back({id, other.GetComponent<Tag>()->id}); }
    };
    // Runs its function during World::Step, which is how a test changes the crowd from inside the
    // frame.
    struct Driver : eng::Behaviour {
        std::function<void()> onUpdate;
        void Update() override { onUpdate(); }
    };

    float Uniform(float lo, float hi) { return std::uniform_real_distribution<float>(lo, hi)(rng); }
    // Gives 0 to n - 1, both included; n must be at least 1.
    int Pick(int n) { return std::uniform_int_distribution<int>(0, n - 1)(rng); }

    // Where a jump lands: a long strip along the axis of the current phase.
    glm::vec3 Anywhere() {
        glm::vec3 p(Uniform(0.f, 4.f), Uniform(0.f, 4.f), Uniform(0.f, 4.f));
        // One axis is four times as long as the others, so the crowd spreads mainly along it. The
        // value of axis indexes a vec3 and has to stay between 0 and 2.
        p[axis] = Uniform(0.f, 16.f);
        return p;
    }

    // Adds one collider, under the given parent or at a random place as a root. About a third get
    // a rigidbody of their own; the rest are plain volumes, or parts of a body if an ancestor has
    // one.
    void Make(eng::Transform* parent) {
        auto* go = world.CreateGameObject("c", parent);
        if (parent) {
            go->transform()->setLocalPosition({Uniform(-1.f, 1.f), 0.f, 0.f});
        } else {
            go->transform()->setPosition(Anywhere());
        }
        const int kind = Pick(3);
        if (kind == 0) go->AddComponent<eng::Rigidbody>();
        eng::Collider* c = nullptr;
        if (Pick(2) == 0) {
            auto* box = go->AddComponent<eng::BoxCollider>();
            box->size = glm::vec3(Uniform(0.3f, 2.f), Uniform(0.3f, 2.f), Uniform(0.3f, 2.f));
            c = box;
        } else {
            auto* sphere = go->AddComponent<eng::SphereCollider>();
            sphere->radius = Uniform(0.2f, 1.f);
            c = sphere;
        }
        auto* tag = go->AddComponent<Tag>();
        // The id and the push below go up together, so an object's id is also its index in
        // colliders. Overlapping relies on this to list pairs with the older member first.
        tag->id = nextId++;
        tag->log = &seen;
        colliders.push_back(eng::Ref<eng::Collider>(c));
    }

    // Picks a random collider that still exists, disabled and inactive ones included, so that
    // Change can switch them on again. References to destroyed colliders stay in the list, hence
    // the repeated tries and the possible null. The list must not be empty.
    eng::Collider* Any() {
        for (int tries = 0; tries < 8; ++tries)
            if (eng::Collider* c = colliders[static_cast<size_t>(Pick(static_cast<int>(colliders.size())))].get())
                return c;
        return nullptr;
    }

    // Makes one random change to one collider. The flag tells whether the world is in the middle
    // of a step, which decides how an object may be destroyed.
    void Change(bool insideFrame) {
        eng::Collider* c = Any();
        if (!c) return;
        eng::GameObject* go = c->gameObject();
        eng::Transform* t = go->transform();
        switch (Pick(10)) {
            case 0: case 1: case 2: t->setPosition(t->position() + glm::vec3(Uniform(-.4f, .4f), Uniform(-.4f, .4f), 0.f)); break;
            case 3: t->setPosition(Anywhere()); break;
            case 4: c->enabled = !c->enabled; break;
            case 5: go->SetActive(!go->activeSelf()); break;
            case 6:
                if (auto* box = dynamic_cast<eng::BoxCollider*>(c)) box->size *= 1.5f;
                // Boxes grow and spheres shrink, edited in place without any move, so kept bounds
                // have to notice the new shape.
                if (auto* sphere = dynamic_cast<eng::SphereCollider*>(c)) sphere->radius *= 0.7f;
                break;
            case 7:
                // The IsChildOf test keeps an object from being hung below its own descendant,
                // which would close a loop in the hierarchy. About half of the moves make the
                // object a root instead, and its world position is kept either way.
                if (eng::Collider* other = Any(); other && other != c && !other->transform()->IsChildOf(t))
                    t->SetParent(Pick(2) ? other->transform() : nullptr, true);
                break;
            case 8:
                if (auto* body = go->GetComponent<eng::Rigidbody>()) {
                    world.Destroy(body);
                } else {
                    go->AddComponent<eng::Rigidbody>();
                }
                break;
            default:
                if (insideFrame) {
                    // Inside a frame the object is destroyed through the deferred call, since the
                    // world is still working through its objects; between frames it can go at
                    // once.
                    world.Destroy(go);
                } else {
                    world.DestroyImmediate(go);
                }
                // The host is picked after the destruction, so between frames it cannot be the
                // object that has just gone. The replacement keeps the crowd from dying out.
                eng::Collider* host = Pick(3) == 0 ? Any() : nullptr;
                Make(host ? host->transform() : nullptr);
        }
    }

    // The pairs overlapping now by a test of every pair, as (first made, second made).
    std::set<std::pair<int, int>> Overlapping() const {
        std::vector<eng::Collider*> live;
        // Disabled colliders and those on an inactive object, or under an inactive parent, are
        // left out because they must not meet anything.
        for (const auto& ref : colliders)
            if (eng::Collider* c = ref.get(); c && c->enabled && c->gameObject()->activeInHierarchy()) live.push_back(c);
        std::set<std::pair<int, int>> pairs;
        for (size_t i = 0; i < live.size(); ++i)
            for (size_t j = i + 1; j < live.size(); ++j) {
                // The body that owns a collider may sit on the object itself or on an ancestor. It
                // is looked up again for each pair, so nothing remembered can hide a change of
                // owner.
                const auto* bi = live[i]->gameObject()->GetComponentInParent<eng::Rigidbody>();
                const auto* bj = live[j]->gameObject()->GetComponentInParent<eng::Rigidbody>();
                if ((!bi && !bj) || bi == bj) continue;
                if (eng::Overlaps(live[i]->WorldBounds(), live[j]->WorldBounds()))
                    pairs.insert({live[i]->GetComponent<Tag>()->id, live[j]->GetComponent<Tag>()->id});
            }
        return pairs;
    }

    // Steps the world once and checks that exactly the pairs that began to overlap were told,
    // in delivery order; `before` is the overlapping set at the last step.
    void StepAndCompare(std::set<std::pair<int, int>>& before, size_t& enters, int frame) {
        // The expected set is taken before the step, so it rests on contacts being found before
        // the driver's Update changes the crowd; those changes count in the next comparison. Just
        // the state at each step matters: a pair that parts and joins again between two steps is
        // not expected to be reported.
        const std::set<std::pair<int, int>> now = Overlapping();
        // Ids rise with creation, so the new pairs in id order are the delivery order.
        std::vector<std::pair<int, int>> expected;
        for (const auto& [a, b] : now)
            if (!before.count({a, b})) {
                // Both sides are told, the older one first, so one new contact adds two entries
                // here and two to enters.
                expected.push_back({a, b});
                expected.push_back({b, a});
            }
        seen.clear();
        world.Step(0.02f);
        // A fatal failure leaves this function alone, with before not updated. Callers therefore
        // wrap the call in ASSERT_NO_FATAL_FAILURE, which ends their loop as well.
        ASSERT_EQ(seen, expected) << "frame " << frame;
        enters += expected.size();
        before = now;
    }

    eng::World world;
    // The fixed seed lets a failing frame be repeated with the same build. Another standard
    // library may draw different numbers from it, because the distributions are not fixed by the
    // standard.
    std::mt19937 rng{7};
    int axis = 0;
    int nextId = 0;
    std::vector<eng::Ref<eng::Collider>> colliders;
    std::vector<std::pair<int, int>> seen;
};

TEST_F(BroadPhaseTest, FindsTheContactsOfATestOfEveryPair) {
    // Every fourth collider hangs under an earlier one. Any() can be used without a null check
    // here: three colliders exist when i reaches 3, and nothing has been destroyed yet.
    for (int i = 0; i < 90; ++i) Make(i % 4 == 3 ? Any()->transform() : nullptr);
    auto* driver = world.CreateGameObject("driver")->AddComponent<Driver>();
    driver->onUpdate = [this] {
        for (int k = 0; k < 3; ++k) Change(true);
    };
    std::set<std::pair<int, int>> before;
    size_t enters = 0;
    for (int frame = 0; frame < 900; ++frame) {
        // Frames 0 to 299 spread jumps along x, the next 300 along y and the last 300 along z.
        // More than 900 frames would push the index past the vector's end.
        axis = frame / 300;
        for (int k = 0; k < 3; ++k) Change(false);
        ASSERT_NO_FATAL_FAILURE(StepAndCompare(before, enters, frame));
    }
    // Contacts count twice, once for each side, so this asks for more than 200 of them.
    EXPECT_GT(enters, 400u) << "the crowd should meet often enough to test anything";
}

// Turns and scales (of a collider or of its parent) change a box's extent without changing its
// shape, while slides keep it: the contacts still follow a test of every pair.
TEST_F(BroadPhaseTest, FollowsTurnsAndScalesOfBoxes) {
    for (int i = 0; i < 40; ++i) Make(i % 3 == 2 ? Any()->transform() : nullptr);
    std::set<std::pair<int, int>> before;
    size_t enters = 0;
    for (int frame = 0; frame < 400; ++frame) {
        for (int k = 0; k < 3; ++k) {
            eng::Collider* c = Any();
            if (!c) continue;
            eng::Transform* t = c->transform();
            // About one change in four aims at the parent, if there is one. Turning or scaling the
            // parent alters the child's extent and also carries it along, while the child's own
            // local values stay the same.
            eng::Transform* target = Pick(4) == 0 && t->parent() ? t->parent() : t;
            switch (Pick(4)) {
                case 0: target->setLocalRotation(eng::EulerToQuat({0.f, Uniform(0.f, 360.f), Uniform(0.f, 90.f)})); break;
                // The scale is set, not multiplied, so repeated changes do not make the boxes grow
                // or shrink without limit.
                case 1: target->setLocalScale(glm::vec3(Uniform(0.5f, 2.f), Uniform(0.5f, 2.f), Uniform(0.5f, 2.f))); break;
                // Two draws in four slide the collider itself, never the parent. These moves leave
                // the extent alone and mix with the turns and scales, so keeping an old extent is
                // right at some times and wrong at others.
                default: t->setPosition(t->position() + glm::vec3(Uniform(-.5f, .5f), Uniform(-.5f, .5f), 0.f));
            }
        }
        ASSERT_NO_FATAL_FAILURE(StepAndCompare(before, enters, frame));
    }
    EXPECT_GT(enters, 100u) << "the crowd should meet often enough to test anything";
}

}  // namespace

// A pointer kept past an object's destruction can neither put the object back under a parent
// nor hang a live volume below it; so destroying that parent later leaves the volume where it
// was, a root the world keeps telling physics about, and meeting bodies as before.
TEST_F(TriggerTest, ADestroyedObjectTakesNoPartInTheHierarchy) {
    auto* player = Body("player", {0, 0, 0});
    auto* pc = player->AddComponent<Counter>();
    auto* holder = world.CreateGameObject("holder");
    // The holder is inactive, so anything that did end up below it would be inactive too and could
    // not meet the player.
    holder->SetActive(false);
    auto* gone = world.CreateGameObject("gone", holder->transform());
    world.DestroyImmediate(gone);  // its storage stays until the end of the frame
    // Both calls use the destroyed object while its storage still exists, first as a child and
    // then as a parent. Each has to be refused, as the child count and the null parent below
    // confirm.
    gone->transform()->SetParent(holder->transform(), false);
    auto* coin = Volume("coin", {0, 0, 0});
    coin->transform()->SetParent(gone->transform(), true);
    EXPECT_EQ(holder->transform()->childCount(), 0);
    EXPECT_EQ(coin->transform()->parent(), nullptr);
    // Had the coin been hung below the gone object and that one below the holder, this would have
    // taken the coin with it.
    world.DestroyImmediate(holder);
    world.Step(0.02f);
    ASSERT_TRUE(eng::IsLive(coin));
    EXPECT_EQ(pc->enters, 1) << "the volume stayed active and its collider awake";
    // Leaving and returning, with a step after each move, shows that the coin's later moves still
    // reach physics and give a second enter.
    coin->transform()->setPosition({5, 0, 0});
    world.Step(0.02f);
    coin->transform()->setPosition({0, 0, 0});
    world.Step(0.02f);
    EXPECT_EQ(pc->enters, 2);
}

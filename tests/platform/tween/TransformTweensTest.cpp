/*
 * Drives tweens on transforms frame by frame and compares the resulting poses with expected ones.
 * Most tests own a TweenManager and advance it by hand with fixed time steps; the last group lets
 * a World do the stepping, which brings in behaviours, parents, time scale and object destruction.
 * Moves, jumps, punches, shakes and rotations are sampled partway and again at the end, where
 * exact equality is often demanded because a finished tween must land on its final value without
 * rounding residue. Other tests cover loops, links and targets that die while tweens run.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <ostream>
#include <string>
#include <vector>

#include "platform/World.h"
#include "platform/tween/TransformTweens.h"

namespace {

using eng::Ease;
using eng::RotateMode;
using eng::Transform;
using eng::Tween;
using eng::TweenManager;

// Same orientation (q and -q are one rotation).
::testing::AssertionResult SameRotation(const glm::quat& a, const glm::quat& b, float tolerance = 1e-4f) {
    // The dot of two unit quaternions is the cosine of half the angle between them. The default
    // tolerance therefore accepts about 1.6 degrees: acos(0.9999) is 0.0141 rad, doubled 0.0283
    // rad. A NaN fails the comparison below and counts as a difference.
    const float d = std::abs(glm::dot(glm::normalize(a), glm::normalize(b)));
    if (d > 1.f - tolerance) return ::testing::AssertionSuccess();
    return ::testing::AssertionFailure() << "rotations differ by " << glm::degrees(2.f * std::acos(std::min(d, 1.f)))
                                         << " degrees";
}

float DegreesBetween(const glm::quat& a, const glm::quat& b) {
    // Clamped because rounding can push the dot just above 1, where acos returns NaN. With the
    // absolute value the result lies between 0 and 180 degrees.
    const float d = std::min(1.f, std::abs(glm::dot(glm::normalize(a), glm::normalize(b))));
    return glm::degrees(2.f * std::acos(d));
}

// Standalone transforms on a manager of our own; World-based cases are at the end.
class TransformTweensTest : public ::testing::Test {
protected:
    // The default step of 1/8 second is exact in binary, so four frames add up to exactly 0.5 and
    // tests can compare midpoints with EXPECT_EQ. The same step is passed as scaled and unscaled
    // time.
    void Run(int frames, float dt = 0.125f) {
        for (int i = 0; i < frames; ++i) tweens.Update(dt, dt);
    }
    // Declared before the transform and so destroyed after it: at the end of a test the target
    // goes first, possibly with tweens still running.
    TweenManager tweens;
    Transform t;
};

TEST_F(TransformTweensTest, LocalAndWorldMoves) {
    LocalMove(tweens, &t, {4.f, 0.f, -4.f}, 1.f).SetEase(Ease::Linear);
    Run(4);
    EXPECT_EQ(t.localPosition(), glm::vec3(2.f, 0.f, -2.f));
    Run(4);
    EXPECT_EQ(t.localPosition(), glm::vec3(4.f, 0.f, -4.f));

    Transform other;
    Move(tweens, &other, {1.f, 2.f, 3.f}, 0.5f);
    // Four frames already fill the half second; the fifth shows that the finished tween stays on
    // its target.
    Run(5);
    EXPECT_EQ(other.position(), glm::vec3(1.f, 2.f, 3.f));
}

TEST_F(TransformTweensTest, AxisMoveLeavesTheOtherAxesToOthers) {
    t.setLocalPosition({0.f, 1.f, 10.f});
    // Two tweens share one position, so each may write only its own component. Halfway, z is (10 -
    // 11.95) / 2 = -0.975, x is 2, and y keeps its 1; writing the whole vector would undo the
    // other tween's progress.
    LocalMoveZ(tweens, &t, -11.95f, 1.f).SetEase(Ease::Linear);
    LocalMoveAxis(tweens, &t, eng::Axis::X, 4.f, 1.f).SetEase(Ease::Linear);
    Run(4);
    EXPECT_FLOAT_EQ(t.localPosition().x, 2.f);
    EXPECT_FLOAT_EQ(t.localPosition().y, 1.f);
    EXPECT_FLOAT_EQ(t.localPosition().z, -0.975f);
    Run(4);
    EXPECT_EQ(t.localPosition(), glm::vec3(4.f, 1.f, -11.95f));
}

TEST_F(TransformTweensTest, ScaleToVectorAndUniform) {
    ScaleTo(tweens, &t, glm::vec3(2.f, 3.f, 4.f), 0.25f);
    Run(2);
    EXPECT_EQ(t.localScale(), glm::vec3(2.f, 3.f, 4.f));
    // The scalar overload drives all three axes. InBack first pulls away from the target, yet the
    // end must be exactly zero.
    ScaleTo(tweens, &t, 0.f, 0.25f).SetEase(Ease::InBack);
    Run(2);
    EXPECT_EQ(t.localScale(), glm::vec3(0.f));
}

TEST_F(TransformTweensTest, JumpArcsOverTheStraightLineAndLandsExactly) {
    const glm::vec3 target(-1.f, 0.5f, 0.f);
    // One hop of height 1. Halfway the straight line has risen to 0.25 and the arc adds its full
    // 1, which gives y = 1.25.
    LocalJump(tweens, &t, target, 1.f, 1, 1.f).SetEase(Ease::Linear);
    Run(4);
    EXPECT_FLOAT_EQ(t.localPosition().x, -0.5f);
    EXPECT_FLOAT_EQ(t.localPosition().y, 1.25f) << "half way up the step plus the full height";
    Run(4);
    EXPECT_EQ(t.localPosition(), target);

    // Two hops, default ease, frames that do not divide the duration.
    Transform two;
    two.setLocalPosition({0.f, 0.f, 0.f});
    LocalJump(tweens, &two, {0.f, 0.f, 2.f}, 3.f, 2, 0.15f).SetEase(Ease::Linear);
    std::vector<float> heights;
    // Entry i holds the height after i + 1 frames, and twelve frames of 0.0125 make up the 0.15
    // second duration. Entry 2 is thus at 0.0375, a quarter of the way, entry 5 at the half and
    // entry 8 at three quarters. The frames after the twelfth run past the end.
    for (int i = 0; i < 20; ++i) {
        tweens.Update(0.0125f, 0.0125f);
        heights.push_back(two.localPosition().y);
    }
    EXPECT_NEAR(heights[2], 3.f, 1e-4f) << "first peak at a quarter";
    EXPECT_NEAR(heights[5], 0.f, 1e-4f) << "lands between the hops";
    EXPECT_NEAR(heights[8], 3.f, 1e-4f) << "second peak";
    EXPECT_EQ(two.localPosition(), glm::vec3(0.f, 0.f, 2.f));
}

TEST_F(TransformTweensTest, JumpWithOvershootingEaseStillLandsExactly) {
    t.setLocalPosition({0.3f, 0.7f, 0.1f});
    // OutBack carries the progress beyond 1 before it settles. These coordinates have no exact
    // float form, so start plus difference could miss the target by a rounding step; exact
    // equality needs the target itself to be written at the end.
    LocalJump(tweens, &t, {1.3f, 1.2f, 0.1f}, 1.f, 1, 0.15f).SetEase(Ease::OutBack);
    for (int i = 0; i < 12; ++i) tweens.Update(1.f / 60.f, 1.f / 60.f);
    EXPECT_EQ(t.localPosition(), glm::vec3(1.3f, 1.2f, 0.1f));
}

// Elasticity decides whether a punch swings through the start to the other side or stays on the
// side it was punched towards; passesStart says which of the two to expect.
struct PunchCase {
    float elasticity;
    bool passesStart;
};

class PunchTest : public TransformTweensTest, public ::testing::WithParamInterface<PunchCase> {};

TEST_P(PunchTest, SwingsAroundTheStartAndEndsThere) {
    const glm::vec3 start(1.f, 2.f, 3.f);
    t.setLocalPosition(start);
    t.setLocalScale(glm::vec3(1.f));
    // Position and scale are punched together on one transform, so this also shows that the two do
    // not disturb each other.
    PunchPosition(tweens, &t, {0.f, 1.f, 0.f}, 0.5f, 10, GetParam().elasticity).SetEase(Ease::Linear);
    PunchScale(tweens, &t, glm::vec3(0.5f), 0.5f, 10, GetParam().elasticity).SetEase(Ease::Linear);
    float highest = -1e9f, lowest = 1e9f, biggest = 0.f;
    // 59 frames of 1/120 second reach 0.4917, just short of the 0.5 second duration, so the
    // extremes come from the running punch and not from its end. The longer step after the loop
    // crosses the end.
    for (int i = 0; i < 59; ++i) {
        tweens.Update(1.f / 120.f, 1.f / 120.f);
        highest = std::max(highest, t.localPosition().y - start.y);
        lowest = std::min(lowest, t.localPosition().y - start.y);
        biggest = std::max(biggest, t.localScale().x);
        EXPECT_FLOAT_EQ(t.localPosition().x, start.x);
    }
    EXPECT_GT(highest, 0.7f);
    // The punch vector has length 1, so no swing may go further than that.
    EXPECT_LE(highest, 1.f);
    EXPECT_GT(biggest, 1.35f);
    if (GetParam().passesStart) {
        EXPECT_LT(lowest, -0.5f);
    } else {
        EXPECT_GE(lowest, 0.f);
    }
    tweens.Update(1.f / 60.f, 1.f / 60.f);
    EXPECT_EQ(t.localPosition(), start);
    EXPECT_EQ(t.localScale(), glm::vec3(1.f));
    // Both punches have finished and the manager has let go of them.
    EXPECT_EQ(tweens.activeCount(), 0);
}

INSTANTIATE_TEST_SUITE_P(Elasticity, PunchTest, ::testing::Values(PunchCase{1.f, true}, PunchCase{0.f, false}));

TEST_F(TransformTweensTest, PunchCompletedMidwayIsBackAtTheStart) {
    const glm::vec3 start(0.f, 0.25f, 0.f);
    t.setLocalPosition(start);
    PunchPosition(tweens, &t, {0.f, 0.4f, 0.f}, 0.3f).SetId("punch");
    Run(1, 0.02f);
    // Guards the check that follows: without a visible displacement, being back at the start would
    // prove nothing.
    EXPECT_NE(t.localPosition(), start);
    // Completing by id returns the number of tweens it finished. A punch has its start as its end
    // value, so finishing early puts the transform back.
    EXPECT_EQ(tweens.Complete("punch"), 1);
    EXPECT_EQ(t.localPosition(), start);
}

// Records the local rotation and scale of a shaken transform, frame by frame.
struct ShakeTrace {
    // Both lists grow by one entry per frame, so the same index in each means the same moment.
    std::vector<glm::quat> rotations;
    std::vector<glm::vec3> scales;
};

// Plays a rotation shake and a scale shake together on a fresh manager and transform, so that runs
// share no state and depend only on the arguments. The scale shake takes the next seed to follow a
// path of its own.
ShakeTrace Shake(uint32_t seed, bool fadeOut) {
    TweenManager tweens;
    Transform t;
    t.setLocalEulerAngles({0.f, 180.f, 0.f});
    t.setLocalScale(glm::vec3(2.5f));
    ShakeRotation(tweens, &t, 2.f, glm::vec3(20.f), 10, 90.f, fadeOut, seed).SetEase(Ease::Linear);
    ShakeScale(tweens, &t, 2.f, 0.8f, 7, 60.f, fadeOut, seed + 1).SetEase(Ease::Linear);
    ShakeTrace trace;
    // 121 frames of 1/60 second run just past the two second duration, which makes the last entry
    // the finished pose.
    for (int i = 0; i < 121; ++i) {
        tweens.Update(1.f / 60.f, 1.f / 60.f);
        trace.rotations.push_back(t.localRotation());
        trace.scales.push_back(t.localScale());
    }
    return trace;
}

TEST(ShakeTest, EndsExactlyAtTheStartAfterShakingAround) {
    const glm::quat start = eng::EulerToQuat({0.f, 180.f, 0.f});
    const ShakeTrace trace = Shake(7, true);
    float maxAngle = 0.f, maxScale = 0.f;
    // Leaves out the last entry, which is checked separately for being exactly the start.
    for (size_t i = 0; i + 1 < trace.rotations.size(); ++i) {
        maxAngle = std::max(maxAngle, DegreesBetween(trace.rotations[i], start));
        maxScale = std::max(maxScale, glm::length(trace.scales[i] - glm::vec3(2.5f)));
    }
    EXPECT_GT(maxAngle, 8.f);
    // The bound is the length of the strength vector (20, 20, 20), about 34.6 degrees, plus a
    // little for rounding.
    EXPECT_LE(maxAngle, 20.f * std::sqrt(3.f) + 1e-3f);
    EXPECT_GT(maxScale, 0.3f);
    EXPECT_EQ(trace.rotations.back(), start);
    EXPECT_EQ(trace.scales.back(), glm::vec3(2.5f));
}

TEST(ShakeTest, SameSeedSamePathOtherSeedOtherPath) {
    const ShakeTrace a = Shake(11, true), b = Shake(11, true), c = Shake(12, true);
    // Whole traces are compared for equality, so one seed must reproduce each frame exactly and
    // not just roughly.
    EXPECT_EQ(a.rotations, b.rotations);
    EXPECT_EQ(a.scales, b.scales);
    EXPECT_NE(a.rotations, c.rotations);
    EXPECT_NE(a.scales, c.scales);
}

TEST(ShakeTest, FadeOutShrinksTheSwingsTowardsTheEnd) {
    const glm::quat start = eng::EulerToQuat({0.f, 180.f, 0.f});
    for (bool fade : {true, false}) {
        const ShakeTrace trace = Shake(3, fade);
        float early = 0.f, late = 0.f;
        // The first 30 frames cover the first half second, while frames 90 to 114 lie between
        // about 1.5 and 1.9 seconds, late but before the shake ends.
        for (size_t i = 0; i < 30; ++i) early = std::max(early, DegreesBetween(trace.rotations[i], start));
        for (size_t i = 90; i < 115; ++i) late = std::max(late, DegreesBetween(trace.rotations[i], start));
        SCOPED_TRACE(fade ? "fade-out" : "no fade-out");
        if (fade) {
            EXPECT_LT(late, early * 0.5f);
        } else {
            // Without fading the late swings need not match the early ones, since the path is
            // random, but they must stay clearly above the limit set for the fading case.
            EXPECT_GT(late, early * 0.6f);
        }
    }
}

TEST(ShakeTest, OffsetOnOneAxisSwingsFullyOnIt) {
    // With 10 swings these progress values fall on waypoints 2, 5 and 7, where the offset has its
    // full strength. Its sign depends on the waypoint, so the size alone is compared.
    for (float e : {0.2f, 0.5f, 0.7f}) {
        const glm::vec3 o = eng::ShakeOffset({0.f, 0.f, 10.f}, e, 10, 0.f, false, 5);
        EXPECT_EQ(o.x, 0.f);
        EXPECT_EQ(o.y, 0.f);
        EXPECT_NEAR(std::abs(o.z), 10.f, 1e-4f) << "at a waypoint, e = " << e;
    }
    // At progress 1 both offset functions return exact zeros, which is what lets shakes and
    // punches end precisely on their start.
    EXPECT_EQ(eng::ShakeOffset(glm::vec3(10.f), 1.f, 10, 90.f, true, 5), glm::vec3(0.f));
    EXPECT_EQ(eng::PunchOffset(glm::vec3(1.f), 1.f, 3, 1.f), glm::vec3(0.f));
}

struct RotateCase {
    // Becomes part of the generated test name, so it must be unique in the list and free of spaces
    // and punctuation.
    const char* name;
    glm::vec3 start;
    glm::vec3 angles;
    RotateMode mode;
    glm::quat halfway;
    glm::quat end;
};

class RotateModeTest : public TransformTweensTest, public ::testing::WithParamInterface<RotateCase> {};

TEST_P(RotateModeTest, HalfwayAndEnd) {
    const RotateCase& c = GetParam();
    t.setLocalEulerAngles(c.start);
    LocalRotate(tweens, &t, c.angles, 1.f, c.mode).SetEase(Ease::Linear);
    Run(4);
    // Compared as orientations, because interpolation may arrive at either sign of the quaternion
    // and carries rounding.
    EXPECT_TRUE(SameRotation(t.localRotation(), c.halfway));
    Run(4);
    EXPECT_TRUE(SameRotation(t.localRotation(), c.end));
}

glm::quat E(float x, float y, float z) { return eng::EulerToQuat({x, y, z}); }
// The side on which this is multiplied picks the axes: Rx(a) * q turns q about the fixed outer x
// axis, q * Rx(a) about the x axis that q has already turned.
glm::quat Rx(float deg) { return glm::angleAxis(glm::radians(deg), glm::vec3(1, 0, 0)); }

INSTANTIATE_TEST_SUITE_P(
    Modes, RotateModeTest,
    ::testing::Values(
        // The short way from 0 to 270 is back through 315.
        RotateCase{"Fast", {0, 0, 0}, {0, 270, 0}, RotateMode::Fast, E(0, -45, 0), E(0, 270, 0)},
        RotateCase{"FastBeyond360", {0, 0, 0}, {0, 270, 0}, RotateMode::FastBeyond360, E(0, 135, 0), E(0, 270, 0)},
        RotateCase{"FastBeyond360Spins", {0, 0, 0}, {0, 0, 720}, RotateMode::FastBeyond360, E(0, 0, 0), E(0, 0, 0)},
        RotateCase{"FastAroundAFullTurnDoesNotMove", {0, 0, 0}, {0, 360, 0}, RotateMode::Fast, E(0, 0, 0), E(0, 0, 0)},
        RotateCase{"WorldAxisAddFullTurn", {0, 0, 0}, {0, 360, 0}, RotateMode::WorldAxisAdd, E(0, 180, 0), E(0, 0, 0)},
        RotateCase{"WorldAxisAdd", {0, 90, 0}, {90, 0, 0}, RotateMode::WorldAxisAdd, Rx(45) * E(0, 90, 0),
                   Rx(90) * E(0, 90, 0)},
        RotateCase{"LocalAxisAdd", {0, 90, 0}, {90, 0, 0}, RotateMode::LocalAxisAdd, E(0, 90, 0) * Rx(45),
                   E(0, 90, 0) * Rx(90)}),
    [](const auto& info) { return std::string(info.param.name); });

// At its halfway point a 720 degree spin looks just like no rotation at all, so this samples where
// the two differ: 1/8 of the way is 90 degrees and 3/8 is 270.
TEST_F(TransformTweensTest, SpinBeyond360PassesHalfTurnsOnTheWay) {
    LocalRotate(tweens, &t, {0, 0, 720}, 1.f, RotateMode::FastBeyond360).SetEase(Ease::Linear);
    Run(1);
    EXPECT_TRUE(SameRotation(t.localRotation(), E(0, 0, 90)));
    Run(2);
    EXPECT_TRUE(SameRotation(t.localRotation(), E(0, 0, 270)));
}

TEST_F(TransformTweensTest, IncrementalRotationKeepsTurning) {
    LocalRotate(tweens, &t, {0, 90, 0}, 0.5f).SetEase(Ease::Linear).SetLoops(3, eng::LoopType::Incremental);
    // Each loop lasts four frames and adds 90 degrees to where the last one ended. Ten frames are
    // 2.5 loops, or 225 degrees, and two more complete the third loop at 270. Restarting loops
    // would fall back to 0 each time.
    Run(10);
    EXPECT_TRUE(SameRotation(t.localRotation(), E(0, 225, 0)));
    Run(2);
    EXPECT_TRUE(SameRotation(t.localRotation(), E(0, 270, 0)));
}

// Transform tweens inside a pass take a short step of their own; a manager held to the
// general step is the reference. Both must pose their transforms identically at every frame,
// through delays, pass ends, yoyo halves, other eases and curves, links, unscaled time and a
// time scale of zero.
struct LaneCase {
    const char* name;
    // A plain function pointer, which lambdas without captures convert to. It returns the tween so
    // that the test can apply the remaining settings the same way to both managers.
    Tween (*start)(TweenManager&, Transform*);
    Ease ease;
    int loops;
    eng::LoopType loopType;
    bool unscaled;
    // When set, a keyframe curve replaces the ease above.
    bool curve = false;
    // When set, the tween is linked to a third transform that outlives the whole run, so the link
    // is checked but never fires.
    bool linked = false;
};

// Found by GoogleTest through the argument's namespace. Without it a failing case would be printed
// as raw bytes.
void PrintTo(const LaneCase& c, std::ostream* os) { *os << c.name; }

class MotionLaneTest : public ::testing::TestWithParam<LaneCase> {};

TEST_P(MotionLaneTest, PosesMatchTheGeneralStepEveryFrame) {
    const LaneCase& c = GetParam();
    TweenManager laned, general;
    // Set before anything starts, so the reference takes no short step at any point.
    general.SetGeneralStepsOnly(true);
    Transform a, b, owner;
    for (Transform* t : {&a, &b}) {
        t->setLocalPosition({1.f, 2.f, 3.f});
        t->setLocalScale(glm::vec3(2.f));
        t->setLocalRotation(glm::quat(glm::radians(glm::vec3(10.f, 20.f, 30.f))));
    }
    const eng::AnimationCurve curve{{0.f, 0.f}, {0.3f, 1.2f}, {1.f, 1.f}};
    // One lambda configures both tweens, so the managers can differ only in how they step. The
    // curve is applied after the ease because the later call has to win.
    const auto start = [&](TweenManager& tweens, Transform* t) {
        Tween tween = c.start(tweens, t).SetEase(c.ease).SetLoops(c.loops, c.loopType);
        tween.SetUnscaledTime(c.unscaled).SetDelay(0.05f);
        if (c.curve) tween.SetEase(curve);
        if (c.linked) tween.SetLink(eng::Ref<eng::Object>(&owner));
    };
    start(laned, &a);
    start(general, &b);
    for (int frame = 0; frame < 150; ++frame) {
        // Uneven frames, from about 0.017 to 0.035 seconds, make delays, pass ends and yoyo turns
        // fall inside a frame at changing offsets. Together they last about 3.8 seconds.
        const float dt = 1.f / 60.f + static_cast<float>(frame % 7) * 0.003f;
        // The first five of each forty frames stop scaled time, while unscaled tweens go on with
        // dt.
        const float scaled = frame % 40 < 5 ? 0.f : dt;
        laned.Update(scaled, dt);
        general.Update(scaled, dt);
        // Exact equality, not nearness: the short step has to give the same floats as the general
        // one. ASSERT stops at the first frame that differs, since later ones would only repeat
        // it.
        ASSERT_EQ(a.localPosition(), b.localPosition()) << c.name << ", frame " << frame;
        ASSERT_EQ(a.localScale(), b.localScale()) << c.name << ", frame " << frame;
        ASSERT_EQ(a.localRotation(), b.localRotation()) << c.name << ", frame " << frame;
    }
}

// After the loop type come the flags unscaled, curve and linked, the last two false when left out.
// A new kind of transform tween or loop needs a row here to be held to the reference.
const LaneCase kLaneCases[] = {
    {"LocalMove", [](TweenManager& m, Transform* t) { return LocalMove(m, t, {4.f, -1.f, 9.f}, 0.4f); },
     eng::TweenManager::kDefaultEase, 1, eng::LoopType::Restart, false},
    {"MoveYoyo", [](TweenManager& m, Transform* t) { return Move(m, t, {-3.f, 5.f, 0.5f}, 0.3f); }, Ease::InOutSine,
     -1, eng::LoopType::Yoyo, false},
    {"JumpUnscaled",
     [](TweenManager& m, Transform* t) { return LocalJump(m, t, {0.f, 0.f, 2.f}, 1.5f, 1, 0.35f); },
     eng::TweenManager::kDefaultEase, 3, eng::LoopType::Restart, true},
    {"ScaleBack", [](TweenManager& m, Transform* t) { return ScaleTo(m, t, 0.5f, 0.25f); }, Ease::OutBack, 4,
     eng::LoopType::Yoyo, false},
    {"ScaleCurveYoyo", [](TweenManager& m, Transform* t) { return ScaleTo(m, t, 3.f, 0.25f); },
     eng::TweenManager::kDefaultEase, -1, eng::LoopType::Yoyo, false, true},
    {"Rotate", [](TweenManager& m, Transform* t) { return LocalRotate(m, t, {0.f, 270.f, 0.f}, 0.5f); },
     Ease::Linear, -1, eng::LoopType::Restart, false},
    {"IncrementalRotate",
     [](TweenManager& m, Transform* t) { return LocalRotate(m, t, {0.f, 90.f, 0.f}, 0.3f); }, Ease::Linear, -1,
     eng::LoopType::Incremental, false},
    {"IncrementalMoveOnce", [](TweenManager& m, Transform* t) { return LocalMove(m, t, {0.f, 3.f, 0.f}, 0.3f); },
     Ease::OutCubic, 1, eng::LoopType::Incremental, false},
    {"PunchLinked",
     [](TweenManager& m, Transform* t) { return PunchScale(m, t, glm::vec3(0.3f), 0.45f, 6, 0.5f); },
     eng::TweenManager::kDefaultEase, 2, eng::LoopType::Restart, false, false, true},
    {"Shake",
     [](TweenManager& m, Transform* t) { return ShakeRotation(m, t, 0.6f, 25.f, 8, 60.f, true, 77u); },
     Ease::OutQuad, 1, eng::LoopType::Restart, true},
};
INSTANTIATE_TEST_SUITE_P(Kinds, MotionLaneTest, ::testing::ValuesIn(kLaneCases),
                         [](const ::testing::TestParamInfo<LaneCase>& info) { return std::string(info.param.name); });

TEST_F(TransformTweensTest, LinkDeathStopsARunningMoveWhereItIs) {
    auto owner = std::make_unique<Transform>();
    int completions = 0;
    Tween move = LocalMove(tweens, &t, {8.f, 0.f, 0.f}, 1.f)
                     .SetEase(Ease::Linear)
                     .SetLink(eng::Ref<eng::Object>(owner.get()))
                     .OnComplete([&] { ++completions; });
    // Three frames are 0.375 of the second, and 0.375 * 8 = 3.
    Run(3);  // well inside the pass, on its short step
    const glm::vec3 stopped = t.localPosition();
    EXPECT_EQ(stopped, glm::vec3(3.f, 0.f, 0.f));
    // The link's owner dies, not the moved transform, so the position can still be read. The tween
    // ends where it stands, without jumping to its target and without its completion callback.
    owner.reset();
    Run(10);
    EXPECT_EQ(t.localPosition(), stopped);
    EXPECT_FALSE(move.IsActive());
    EXPECT_EQ(completions, 0);
}

TEST_F(TransformTweensTest, DestroyedTransformIsNeverTouched) {
    auto doomed = std::make_unique<Transform>();
    int completions = 0;
    Tween move = LocalMove(tweens, doomed.get(), glm::vec3(5.f), 1.f).SetId("doomed").OnComplete([&] { ++completions; });
    // Still waiting out its delay when the transform dies at 0.25 seconds, so a tween that has not
    // begun moving is covered too.
    Tween shake = ShakeScale(tweens, doomed.get(), 1.f, 1.f, 10, 90.f, true, 1).SetDelay(0.5f);
    Run(2);
    doomed.reset();  // ASan reports any later write to it
    // Asked before any further update: the handle and the id lookup must report the death at once.
    EXPECT_FALSE(move.IsActive());
    EXPECT_FALSE(tweens.IsTweening("doomed"));
    Run(10);
    // Completing a dead tween through its old handle does nothing, so the callback count stays at
    // zero.
    move.Complete();
    EXPECT_EQ(completions, 0);
    EXPECT_FALSE(shake.IsActive());
    EXPECT_EQ(tweens.activeCount(), 0);

    // A null target yields an inactive tween instead of a crash.
    EXPECT_FALSE(LocalMove(tweens, nullptr, glm::vec3(1.f), 1.f).IsActive());
}

// ---- in a world ---------------------------------------------------------------------------

class Mover : public eng::Behaviour {
public:
    bool start = false;
    void Update() override {
        if (!start) return;
        // Cleared first, so the move is started once and not again on each later frame.
        start = false;
        LocalMove(transform(), {8.f, 0.f, 0.f}, 1.f).SetEase(Ease::Linear);
    }
};

TEST(TransformTweensWorldTest, StartedInUpdateStepsInTheSameFrame) {
    eng::World world;
    auto* go = world.CreateGameObject("mover");
    go->AddComponent<Mover>()->start = true;
    world.Step(0.25f);
    // A quarter of 8 is already covered after one step, which means tweens advance after
    // behaviours update. In the other order x would still be 0 here.
    EXPECT_FLOAT_EQ(go->transform()->localPosition().x, 2.f);
    world.time().timeScale = 0.f;
    world.Step(0.25f);
    EXPECT_FLOAT_EQ(go->transform()->localPosition().x, 2.f) << "scaled time stopped";
    world.time().timeScale = 1.f;
    world.RunFrames(3, 0.25f);
    EXPECT_EQ(go->transform()->localPosition().x, 8.f);
}

TEST(TransformTweensWorldTest, WorldMoveAndRotateUnderAParent) {
    eng::World world;
    auto* parent = world.CreateGameObject("parent");
    auto* child = world.CreateGameObject("child", parent->transform());
    // The parent is placed, scaled and turned before the tweens start, so world targets have to be
    // converted through all three to reach local values.
    parent->transform()->setLocalPosition({10.f, 0.f, 0.f});
    parent->transform()->setLocalScale(glm::vec3(2.f));
    parent->transform()->setLocalEulerAngles({0.f, 90.f, 0.f});
    Move(child->transform(), {20.f, 4.f, 0.f}, 0.5f);
    Rotate(child->transform(), {0.f, 45.f, 0.f}, 0.5f);
    world.RunFrames(4, 0.125f);
    const glm::vec3 p = child->transform()->position();
    EXPECT_NEAR(p.x, 20.f, 1e-4f);
    EXPECT_NEAR(p.y, 4.f, 1e-4f);
    EXPECT_NEAR(p.z, 0.f, 1e-4f);
    EXPECT_TRUE(SameRotation(child->transform()->rotation(), E(0, 45, 0)));
    // The parent already contributes 90 degrees, so a world rotation of 45 leaves -45 for the
    // child.
    EXPECT_TRUE(SameRotation(child->transform()->localRotation(), E(0, -45, 0)));
}

TEST(TransformTweensWorldTest, AddedRotationsOfALocalTweenUseWorldOrOwnAxes) {
    eng::World world;
    auto* parent = world.CreateGameObject("parent");
    parent->transform()->setLocalEulerAngles({0.f, 90.f, 0.f});
    auto* onWorld = world.CreateGameObject("world axes", parent->transform());
    auto* onOwn = world.CreateGameObject("own axes", parent->transform());
    // Both children start with the same world rotation and get the same 90 degrees about x; only
    // the mode differs. One turns about the world's x axis, the other about its own, which the
    // parent has turned.
    LocalRotate(onWorld->transform(), {90.f, 0.f, 0.f}, 0.5f, RotateMode::WorldAxisAdd).SetEase(Ease::Linear);
    LocalRotate(onOwn->transform(), {90.f, 0.f, 0.f}, 0.5f, RotateMode::LocalAxisAdd).SetEase(Ease::Linear);
    world.RunFrames(4, 0.125f);
    EXPECT_TRUE(SameRotation(onWorld->transform()->rotation(), Rx(90) * E(0, 90, 0)));
    EXPECT_TRUE(SameRotation(onOwn->transform()->rotation(), E(0, 90, 0) * Rx(90)));
    // Makes sure the two expectations above really describe different rotations.
    EXPECT_FALSE(SameRotation(onWorld->transform()->rotation(), onOwn->transform()->rotation()));
}

TEST(TransformTweensWorldTest, DestroyedObjectKillsItsTweensSilently) {
    eng::World world;
    auto* go = world.CreateGameObject("tile");
    auto* later = world.CreateGameObject("later");
    int completions = 0;
    float fade = 0.f;
    PunchScale(go->transform(), glm::vec3(0.3f), 1.f).SetId(go->GetInstanceID()).OnComplete([&] { ++completions; });
    // This tween drives a plain float and has no transform to die with, so the link is what ties
    // its life to the object.
    world.tweens()
        .ToFloat([&] { return fade; }, [&](float v) { fade = v; }, 1.f, 1.f)
        .SetLink(later)
        .OnComplete([&] { ++completions; });
    world.Step(0.25f);
    world.DestroyImmediate(go);
    world.Destroy(later);  // at the end of this frame
    world.Step(0.25f);
    // Read after the step in which the deferred destruction takes effect; from here on the value
    // must not change.
    const float fadeAtDestroy = fade;
    EXPECT_GT(fadeAtDestroy, 0.f);
    // Two more seconds, well past both durations, so a surviving tween would have completed and
    // been counted.
    world.RunFrames(8, 0.25f);
    EXPECT_EQ(completions, 0);
    EXPECT_EQ(fade, fadeAtDestroy);
    EXPECT_EQ(world.tweens().activeCount(), 0);
}

}  // namespace

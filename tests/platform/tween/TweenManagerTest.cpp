/*
 * Steps a TweenManager by hand with chosen frame times and compares the driven values, completion
 * counts and handle states with results worked out in advance. The fixture owns the manager, one
 * float and one completion counter; its helpers start tweens on that float, and nothing moves
 * until Run or a direct Update is called. Table-driven suites derive from the fixture and run one
 * test body over rows of cases, for loops, for Complete on endless tweens and for changes made
 * through a live handle. The remaining tests cover ids, links, delays and value types, then
 * callbacks that start, kill or complete tweens while an update is in progress. GoogleTest builds
 * a new fixture for each test, so no tween carries over from one to the next.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <memory>
#include <ostream>
#include <tuple>
#include <utility>
#include <string>
#include <vector>

#include "platform/Transform.h"
#include "platform/tween/TweenManager.h"

namespace {

using eng::AnimationCurve;
using eng::Ease;
using eng::LoopType;
using eng::Tween;
using eng::TweenManager;

// One float driven by tweens; steps are powers of two so times add up exactly.
class TweenManagerTest : public ::testing::Test {
protected:
    // Without a target the tween drives the fixture's own float. Both lambdas hold a raw pointer,
    // so a local passed as target has to stay alive for as long as the tween may still step.
    Tween FloatTo(float end, float duration, float* target = nullptr) {
        float* v = target ? target : &value;
        return tweens.ToFloat([v] { return *v; }, [v](float x) { *v = x; }, end, duration);
    }
    Tween LinearTo(float end, float duration) { return FloatTo(end, duration).SetEase(Ease::Linear); }
    // Passes the same dt as scaled and unscaled time, so tweens on either clock advance alike.
    // Tests that need the two to differ call Update themselves.
    void Run(int frames, float dt = 0.25f) {
        for (int i = 0; i < frames; ++i) tweens.Update(dt, dt);
    }

    TweenManager tweens;
    float value = 0.f;
    int completions = 0;
};

TEST_F(TweenManagerTest, StartsAtTheNextUpdateAndEndsExactlyOnce) {
    value = 1.f;
    Tween t = LinearTo(11.f, 1.f).OnComplete([this] { ++completions; });
    EXPECT_FLOAT_EQ(value, 1.f) << "starting applies nothing";
    // With the start read as 3, the first quarter of the way to 11 gives 3 + 8 * 0.25 = 5. Had it
    // been captured at creation as 1, the result would be 3.5.
    value = 3.f;  // the start is read at the first step
    Run(1);
    EXPECT_FLOAT_EQ(value, 5.f);
    Run(2);
    EXPECT_FLOAT_EQ(value, 9.f);
    EXPECT_TRUE(t.IsActive());
    EXPECT_EQ(completions, 0);
    Run(1);
    EXPECT_EQ(value, 11.f);
    EXPECT_EQ(completions, 1);
    EXPECT_FALSE(t.IsActive());
    // Further frames after the end show that the completion step does not run again for a finished
    // tween.
    Run(4);
    EXPECT_EQ(completions, 1);
    EXPECT_EQ(tweens.activeCount(), 0);
}

TEST_F(TweenManagerTest, DefaultEaseIsOutQuad) {
    FloatTo(1.f, 1.f);
    // Half way through, OutQuad gives 1 - (1 - 0.5)^2 = 0.75, which a linear or InQuad default
    // would miss.
    Run(2);
    EXPECT_FLOAT_EQ(value, 0.75f);
}

TEST_F(TweenManagerTest, ExcessPastTheEndIsDroppedForTheNextTween) {
    float second = 0.f;
    LinearTo(10.f, 1.f).OnComplete([&] { FloatTo(8.f, 1.f, &second).SetEase(Ease::Linear); });
    // The first tween needs 1 s of this 1.75 s frame. The 0.75 s left over must not reach the
    // tween its completion starts, or second would already be at 6.
    tweens.Update(1.75f, 1.75f);
    EXPECT_EQ(value, 10.f);
    EXPECT_EQ(second, 0.f) << "a tween started in a completion step waits for the next Update";
    Run(1);
    EXPECT_FLOAT_EQ(second, 2.f);
}

TEST_F(TweenManagerTest, DelayCountsDownFirstAndCarriesItsRemainder) {
    // After one 0.25 s frame 0.125 s of the delay remains. The second frame uses that up and
    // spends its other 0.125 s on the tween, hence 10 * 0.125 = 1.25.
    Tween t = LinearTo(10.f, 1.f).SetDelay(0.375f).SetId("d").OnComplete([this] { ++completions; });
    Run(1);
    EXPECT_EQ(value, 0.f);
    EXPECT_TRUE(tweens.IsTweening("d")) << "a tween waiting out its delay is active";
    EXPECT_TRUE(t.IsActive());
    EXPECT_FALSE(t.IsPlaying());
    Run(1);  // 0.125 s of the frame is left after the delay
    EXPECT_FLOAT_EQ(value, 1.25f);
    EXPECT_TRUE(t.IsPlaying());
    // Five frames make 1.25 s, still short of the 1.375 s total, so the completion must not have
    // run yet.
    Run(3);
    EXPECT_EQ(completions, 0);
    Run(1);  // delay + duration = 1.375 s, reached in the sixth frame
    EXPECT_EQ(completions, 1);
    EXPECT_EQ(value, 10.f);
}

TEST_F(TweenManagerTest, DelaySetAfterTheStartIsIgnored) {
    Tween t = LinearTo(4.f, 1.f);
    Run(1);
    // If this delay took effect, the tween would stay at 1 in the next frame instead of reaching
    // 2.
    t.SetDelay(5.f);
    Run(1);
    EXPECT_FLOAT_EQ(value, 2.f);
}

// One row of the loop table. The same rows are run through a setter and through a float written in
// place, so both ways of stepping must agree on every expected value.
struct LoopCase {
    LoopType type;
    int loops;
    int frames;  // of 0.25 s, linear 0 -> 10 over 1 s
    float expected;
    bool finished;
};

class TweenLoopTest : public TweenManagerTest, public ::testing::WithParamInterface<LoopCase> {};

TEST_P(TweenLoopTest, ValueAfterFrames) {
    const LoopCase c = GetParam();
    Tween t = LinearTo(10.f, 1.f).SetLoops(c.loops, c.type).OnComplete([this] { ++completions; });
    Run(c.frames);
    EXPECT_FLOAT_EQ(value, c.expected);
    // An endless or unfinished row must leave the handle active with no completion. A finished row
    // runs the completion once for the whole tween, not once per pass.
    EXPECT_EQ(t.IsActive(), !c.finished);
    EXPECT_EQ(completions, c.finished ? 1 : 0);
}

// Five frames are 1.25 s, a quarter into the second pass: Restart gives 2.5, Yoyo runs back to
// 7.5, and Incremental adds to the first pass for 12.5. With 4003 frames, 1000 passes are over and
// the next runs forward to 7.5; with 4007, 1001 are over, so Yoyo runs backward to 2.5. Zero loops
// behaves as a single pass, and a negative count never ends.
const LoopCase kLoopCases[] = {
    {LoopType::Restart, 3, 5, 2.5f, false},      {LoopType::Yoyo, 3, 5, 7.5f, false},
    {LoopType::Incremental, 3, 5, 12.5f, false}, {LoopType::Restart, 2, 8, 10.f, true},
    {LoopType::Yoyo, 2, 8, 0.f, true},           {LoopType::Incremental, 2, 8, 20.f, true},
    {LoopType::Yoyo, 3, 12, 10.f, true},         {LoopType::Incremental, 3, 12, 30.f, true},
    {LoopType::Yoyo, -1, 4003, 7.5f, false},     {LoopType::Yoyo, -1, 4007, 2.5f, false},
    {LoopType::Incremental, -1, 41, 102.5f, false}, {LoopType::Restart, 0, 4, 10.f, true},
    {LoopType::Restart, -1, 4003, 7.5f, false},
};

INSTANTIATE_TEST_SUITE_P(Loops, TweenLoopTest, ::testing::ValuesIn(kLoopCases));

// A plain float target is written in place rather than through a setter: the same passes.
class FloatTargetLoopTest : public TweenLoopTest {};

// Deriving from the other loop suite brings in its fixture and parameter type but not its tests,
// so the body is written out again here and the suite needs its own instantiation.
TEST_P(FloatTargetLoopTest, ValueAfterFrames) {
    const LoopCase c = GetParam();
    Tween t = tweens.ToFloat(&value, 10.f, 1.f)
                  .SetEase(Ease::Linear)
                  .SetLoops(c.loops, c.type)
                  .OnComplete([this] { ++completions; });
    Run(c.frames);
    EXPECT_FLOAT_EQ(value, c.expected);
    EXPECT_EQ(t.IsActive(), !c.finished);
    EXPECT_EQ(completions, c.finished ? 1 : 0);
}

INSTANTIATE_TEST_SUITE_P(Loops, FloatTargetLoopTest, ::testing::ValuesIn(kLoopCases));

TEST_F(TweenManagerTest, LongFrameCrossesSeveralPasses) {
    LinearTo(10.f, 1.f).SetLoops(-1, LoopType::Yoyo);
    // One step of 3.25 s has to count three whole passes, not just one. The fourth pass runs
    // backward, and a quarter into it the value is 10 - 2.5 = 7.5.
    tweens.Update(3.25f, 3.25f);
    EXPECT_FLOAT_EQ(value, 7.5f);
}

// An endless tween has no last pass to jump to, so Complete takes it to the end of the pass it is
// in. That end depends on the loop type and on how many passes are already over.
struct EndlessCase {
    LoopType type;
    int frames;
    float expected;  // after Complete
};

class EndlessCompleteTest : public TweenManagerTest, public ::testing::WithParamInterface<EndlessCase> {};

TEST_P(EndlessCompleteTest, CompleteEndsThePassInProgress) {
    const EndlessCase c = GetParam();
    Tween t = LinearTo(10.f, 1.f).SetLoops(-1, c.type).OnComplete([this] { ++completions; });
    Run(c.frames);
    EXPECT_EQ(completions, 0);
    t.Complete();
    EXPECT_FLOAT_EQ(value, c.expected);
    EXPECT_EQ(completions, 1);
    EXPECT_FALSE(t.IsActive());
}

// Nine frames are 2.25 s, in the third pass, which runs forward and ends at 10 for Restart and
// Yoyo. Five frames fall in Yoyo's second, backward pass, which ends at 0. Ten frames are 2.5 s,
// and Incremental's third pass ends at 3 * 10 = 30.
INSTANTIATE_TEST_SUITE_P(Endless, EndlessCompleteTest,
                         ::testing::Values(EndlessCase{LoopType::Restart, 9, 10.f},
                                           EndlessCase{LoopType::Yoyo, 5, 0.f},
                                           EndlessCase{LoopType::Yoyo, 9, 10.f},
                                           EndlessCase{LoopType::Incremental, 10, 30.f}));

TEST_F(TweenManagerTest, KillLeavesTheValueAndNeverCompletes) {
    Tween t = LinearTo(10.f, 1.f).SetId("k").OnComplete([this] { ++completions; });
    Run(1);
    EXPECT_EQ(tweens.Kill("k"), 1);
    EXPECT_FALSE(t.IsActive());
    EXPECT_FALSE(tweens.IsTweening("k"));
    Run(8);
    // The value stays where the single step left it, at a quarter of 10; killing neither finishes
    // the move nor restores the start.
    EXPECT_FLOAT_EQ(value, 2.5f);
    EXPECT_EQ(completions, 0);
    t.Complete();  // the handle is inert now
    EXPECT_EQ(completions, 0);
    EXPECT_FLOAT_EQ(value, 2.5f);
}

TEST_F(TweenManagerTest, CompleteJumpsToTheEndAndRunsTheStepOnce) {
    float other = 0.f;
    // Complete has to account for all the passes not yet run: three increments of 10 end at 30,
    // although only a quarter of the first pass has been played.
    LinearTo(10.f, 1.f).SetId("c").SetLoops(3, LoopType::Incremental).OnComplete([this] { ++completions; });
    FloatTo(5.f, 1.f, &other).SetId("c").SetDelay(2.f).OnComplete([this] { ++completions; });
    Run(1);
    EXPECT_EQ(tweens.Complete("c"), 2);
    EXPECT_FLOAT_EQ(value, 30.f);
    EXPECT_EQ(other, 5.f) << "a tween still in its delay completes too";
    EXPECT_EQ(completions, 2);
    // Completed tweens no longer match their id, so a second call finds nothing and returns 0.
    EXPECT_EQ(tweens.Complete("c"), 0);
    Run(8);
    EXPECT_EQ(completions, 2);
}

TEST_F(TweenManagerTest, KillWithCompleteCompletes) {
    LinearTo(10.f, 1.f).SetId(7).OnComplete([this] { ++completions; });
    // The second argument turns the kill into a completion: the end value is applied and the
    // completion step runs, even though no update has happened yet.
    EXPECT_EQ(tweens.Kill(7, true), 1);
    EXPECT_EQ(value, 10.f);
    EXPECT_EQ(completions, 1);
}

TEST_F(TweenManagerTest, CompleteBeforeTheFirstStepReadsTheStartThen) {
    value = 2.f;
    Tween t = LinearTo(4.f, 1.f).SetLoops(2, LoopType::Incremental);
    // Complete reads the start at 3, so each pass adds 4 - 3 = 1 and two passes end at 5. A start
    // read at creation as 2 would add 2 per pass and end at 6.
    value = 3.f;
    t.Complete();
    EXPECT_FLOAT_EQ(value, 5.f);
}

TEST_F(TweenManagerTest, IntAndTextIdsAreDistinct) {
    LinearTo(1.f, 1.f).SetId(42);
    EXPECT_TRUE(tweens.IsTweening(42));
    EXPECT_FALSE(tweens.IsTweening("42"));
    EXPECT_EQ(tweens.Kill("42"), 0);
    EXPECT_FALSE(tweens.IsTweening(43));
    EXPECT_FALSE(tweens.IsTweening(eng::TweenId())) << "tweens without an id match no query";
    EXPECT_EQ(tweens.Kill(42), 1);
    EXPECT_FALSE(tweens.IsTweening(42));
}

TEST_F(TweenManagerTest, LongTextIdsMatchByText) {
    const std::string key = "-2147483648_AVeryLongComponentNameThatDoesNotFitInline";
    // Guards the premise of the test: if the inline limit grew past this key, the path for long
    // text would no longer be exercised.
    ASSERT_GT(key.size(), eng::TweenId::kInlineText);
    LinearTo(1.f, 1.f).SetId(key);
    // A separate copy of the string must match, so the comparison cannot rest on the address of
    // the text. The query one character shorter must fail, so sharing a long prefix is not enough.
    EXPECT_TRUE(tweens.IsTweening(std::string(key)));
    EXPECT_FALSE(tweens.IsTweening(key.substr(0, key.size() - 1)));
    EXPECT_EQ(eng::TweenId(key).text(), key);
}

TEST_F(TweenManagerTest, StaleHandleDoesNotReachTheSlotsNextTween) {
    Tween first = LinearTo(1.f, 0.25f);
    Run(2);  // finished and reclaimed
    const size_t capacity = tweens.capacity();
    float other = 0.f;
    Tween second = FloatTo(1.f, 1.f, &other).SetEase(Ease::Linear);
    // An unchanged capacity shows that the second tween was placed without growing the pool, which
    // is the situation in which an old handle could reach it.
    EXPECT_EQ(tweens.capacity(), capacity);
    first.Kill();
    // Setters on a dead handle still chain but change nothing. Had InQuad reached the second
    // tween, a quarter of its time would give 0.0625 instead of 0.25.
    first.SetLoops(-1).SetEase(Ease::InQuad);
    EXPECT_FALSE(first.IsActive());
    EXPECT_TRUE(second.IsActive());
    Run(1);
    EXPECT_FLOAT_EQ(other, 0.25f);
}

TEST_F(TweenManagerTest, ScaledTweensStopWhenScaledTimeStops) {
    float unscaled = 0.f;
    Tween scaled = LinearTo(1.f, 1.f);
    FloatTo(1.f, 1.f, &unscaled).SetEase(Ease::Linear).SetUnscaledTime();
    // The first argument is scaled time and the second unscaled, so this is a paused game: the
    // scaled tween holds at 0 but stays active while the other advances by 0.25 per frame.
    for (int i = 0; i < 3; ++i) tweens.Update(0.f, 0.25f);
    EXPECT_EQ(value, 0.f);
    EXPECT_FLOAT_EQ(unscaled, 0.75f);
    EXPECT_TRUE(scaled.IsActive());
    tweens.Update(0.5f, 0.25f);
    EXPECT_FLOAT_EQ(value, 0.5f);
}

TEST_F(TweenManagerTest, NegativeOrBrokenFrameTimesDoNotMoveTweens) {
    LinearTo(1.f, 1.f);
    Run(1);
    tweens.Update(-1.f, -1.f);
    tweens.Update(std::numeric_limits<float>::quiet_NaN(), std::numeric_limits<float>::infinity());
    EXPECT_FLOAT_EQ(value, 0.25f);
}

TEST_F(TweenManagerTest, IntTweenRoundsAsItMoves) {
    int n = 0;
    std::vector<int> seen;
    tweens.ToInt([&] { return n; }, [&](int x) { n = x; seen.push_back(x); }, -10, 1.f).SetEase(Ease::Linear);
    Run(4);
    // The exact values are -2.5, -5, -7.5 and -10. Halves round away from zero, giving -3 and -8,
    // where truncation would give -2 and -7.
    EXPECT_EQ(seen, (std::vector<int>{-3, -5, -8, -10}));

    int big = 0;
    // Near two billion, neighbouring floats are 128 apart, so this end value cannot be held in a
    // float. The exact final result shows that the last step does not go through one.
    tweens.ToInt([&] { return big; }, [&](int x) { big = x; }, 2000000001, 1.f);
    tweens.Update(0.5f, 0.5f);
    EXPECT_GT(big, 1000000000);
    tweens.Update(0.5f, 0.5f);
    EXPECT_EQ(big, 2000000001) << "integers beyond float precision end exactly";
}

TEST_F(TweenManagerTest, VectorAndColourTweensMoveEveryComponent) {
    glm::vec2 v2(0.f);
    glm::vec3 v3(1.f, 2.f, 3.f);
    eng::Color c = eng::Color::Clear();
    tweens.ToVec2([&] { return v2; }, [&](glm::vec2 x) { v2 = x; }, glm::vec2(2.f, -4.f), 1.f).SetEase(Ease::Linear);
    tweens.ToVec3([&] { return v3; }, [&](glm::vec3 x) { v3 = x; }, glm::vec3(3.f, 2.f, 1.f), 1.f).SetEase(Ease::Linear);
    tweens.ToColor([&] { return c; }, [&](eng::Color x) { c = x; }, eng::Color{1.f, 0.5f, 0.25f, 1.f}, 1.f)
        .SetEase(Ease::Linear);
    // At the half-way point opposite directions must both be right: v3.x rises from 1 to 2 while
    // v3.z falls from 3 to 2. The colour's alpha moves along with its other channels.
    Run(2);
    EXPECT_FLOAT_EQ(v2.x, 1.f);
    EXPECT_FLOAT_EQ(v2.y, -2.f);
    EXPECT_FLOAT_EQ(v3.x, 2.f);
    EXPECT_FLOAT_EQ(v3.z, 2.f);
    EXPECT_EQ(c, (eng::Color{0.5f, 0.25f, 0.125f, 0.5f}));
    Run(2);
    EXPECT_EQ(c, (eng::Color{1.f, 0.5f, 0.25f, 1.f}));
    EXPECT_EQ(v3, glm::vec3(3.f, 2.f, 1.f));
}

TEST_F(TweenManagerTest, CurveEaseIsEvaluatedOverThePassIncludingItsEnd) {
    LinearTo(10.f, 1.f).SetEase(AnimationCurve::EaseInOut(0, 0, 1, 1));
    Run(1);
    // With flat ends the curve is 3t^2 - 2t^3. At t = 0.25 that is 0.1875 - 0.03125 = 0.15625,
    // times 10.
    EXPECT_FLOAT_EQ(value, 1.5625f);

    float bump = 0.f;
    const AnimationCurve upAndBack{{0.f, 0.f, 0.f, 0.f}, {0.5f, 1.f, 0.f, 0.f}, {1.f, 0.f, 0.f, 0.f}};
    // The curve peaks at 1 in the middle and returns to 0, so the tween touches its target of 4 at
    // half time. The final value must come from the curve at its end; writing the target there
    // would leave 4.
    FloatTo(4.f, 1.f, &bump).SetEase(upAndBack);
    Run(2);
    EXPECT_FLOAT_EQ(bump, 4.f);
    Run(2);
    EXPECT_FLOAT_EQ(bump, 0.f) << "a curve that ends at 0 brings the value back to its start";
}

TEST_F(TweenManagerTest, LinkedObjectDeathKillsSilently) {
    auto owner = std::make_unique<eng::Transform>();
    int sets = 0;
    Tween t = tweens.ToFloat([] { return 0.f; }, [&](float) { ++sets; }, 1.f, 1.f)
                  .SetId("linked")
                  .SetLink(owner.get())
                  .OnComplete([this] { ++completions; });
    Run(1);
    EXPECT_EQ(sets, 1);
    // The checks below run before any further Update, so queries and the handle have to notice the
    // dead owner by themselves rather than wait for the next step to clear the tween away.
    owner.reset();
    EXPECT_FALSE(tweens.IsTweening("linked"));
    EXPECT_FALSE(t.IsActive());
    EXPECT_EQ(tweens.Complete("linked"), 0);
    Run(8);
    EXPECT_EQ(sets, 1);
    EXPECT_EQ(completions, 0);
}

// ---- a running tween changed between its steps -------------------------------------------

// An endless OutQuad tween 0 -> 10 over 1 s, one 0.25 s step in (4.375), is changed through
// its handle; the following steps must follow the change, whether the tween writes a float
// in place or calls a setter.
struct ChangeCase {
    const char* name;
    // Plain function pointers suffice because the changes capture nothing. The owner is passed in
    // so that one case can link to it and then destroy it.
    void (*change)(Tween& t, std::unique_ptr<eng::Transform>& owner);
    float scaledDt;  // of the frames after the change; unscaled time always moves by 0.25 s
    int frames;
    float expected;
    bool active;
    int completions;
};
// GoogleTest finds this overload by argument lookup and prints the case name in failure messages
// instead of the raw bytes of the struct.
void PrintTo(const ChangeCase& c, std::ostream* os) { *os << c.name; }

class TweenChangeTest : public TweenManagerTest,
                        public ::testing::WithParamInterface<std::tuple<ChangeCase, bool>> {};

TEST_P(TweenChangeTest, NextStepsFollowTheChange) {
    // The flag picks the path: true writes the float in place, false goes through the getter and
    // setter of FloatTo. Both start with the default OutQuad ease.
    const auto& [c, inPlace] = GetParam();
    auto owner = std::make_unique<eng::Transform>();
    Tween t = (inPlace ? tweens.ToFloat(&value, 10.f, 1.f) : FloatTo(10.f, 1.f)).SetLoops(-1).OnComplete([this] {
        ++completions;
    });
    Run(2);  // the first step starts it, the second is an ordinary one
    // After 0.5 s OutQuad stands at 0.75, so each case makes its change at 7.5 and counts its
    // expected value from there.
    ASSERT_FLOAT_EQ(value, 7.5f);
    c.change(t, owner);
    for (int i = 0; i < c.frames; ++i) tweens.Update(c.scaledDt, 0.25f);
    EXPECT_FLOAT_EQ(value, c.expected);
    EXPECT_EQ(t.IsActive(), c.active);
    EXPECT_EQ(completions, c.completions);
}

const ChangeCase kChangeCases[] = {
    {"Ease", [](Tween& t, auto&) { t.SetEase(Ease::InQuad); }, 0.25f, 1, 5.625f, true, 0},
    {"UnscaledTime", [](Tween& t, auto&) { t.SetUnscaledTime(); }, 0.f, 1, 9.375f, true, 0},
    {"StillScaled", [](Tween&, auto&) {}, 0.f, 1, 7.5f, true, 0},
    {"FiniteLoops", [](Tween& t, auto&) { t.SetLoops(1); }, 0.25f, 2, 10.f, false, 1},
    {"Yoyo", [](Tween& t, auto&) { t.SetLoops(-1, LoopType::Yoyo); }, 0.25f, 3, 9.375f, true, 0},
    {"Link", [](Tween& t, auto& owner) {
         // The owner dies right after the link is made, so the very next step must already see it
         // and leave the value at 7.5 without a completion.
         t.SetLink(owner.get());
         owner.reset();
     }, 0.25f, 2, 7.5f, false, 0},
    {"Kill", [](Tween& t, auto&) { t.Kill(); }, 0.25f, 2, 7.5f, false, 0},
    {"Complete", [](Tween& t, auto&) { t.Complete(); }, 0.25f, 2, 10.f, false, 1},
};

INSTANTIATE_TEST_SUITE_P(Changes, TweenChangeTest,
                         ::testing::Combine(::testing::ValuesIn(kChangeCases), ::testing::Bool()));

TEST_F(TweenManagerTest, AnotherTweensSetterMayKillARunningOne) {
    float target = 0.f;
    Tween victim;
    int sets = 0;
    // This tween is started first and so steps before its victim, which is assigned below and
    // captured by reference. Its third call comes in the third frame, when the victim has made two
    // steps of 2.5.
    tweens.ToFloat([] { return 0.f; }, [&](float) {
        if (++sets == 3) victim.Kill();
    }, 1.f, 2.f);
    victim = tweens.ToFloat(&target, 10.f, 1.f).SetEase(Ease::Linear);
    Run(2);
    EXPECT_FLOAT_EQ(target, 5.f);
    Run(2);  // killed in the third frame before its own step
    EXPECT_FLOAT_EQ(target, 5.f);
    EXPECT_FALSE(victim.IsActive());
    // The tween that did the killing lasts 2 s and is only half done, so it alone remains.
    EXPECT_EQ(tweens.activeCount(), 1);
}

// A setter capturing one owning pointer is kept beside the step's data; it must be destroyed
// exactly once, whether its tween ends, is killed or outlives the manager.
TEST_F(TweenManagerTest, SmallSetterCapturesAreDestroyedOnce) {
    // Counts only the destruction of the last owner: moving clears the source's pointer, so
    // moved-from shells add nothing. With copying deleted, the setter can only be moved into the
    // manager.
    struct Token {
        int* destroyed;
        explicit Token(int* d) : destroyed(d) {}
        Token(Token&& other) noexcept : destroyed(std::exchange(other.destroyed, nullptr)) {}
        Token(const Token&) = delete;
        ~Token() {
            if (destroyed) ++*destroyed;
        }
    };
    // The capture must stay exactly one pointer wide, or the setter would no longer be of the
    // small kind this test is about.
    static_assert(sizeof(Token) == sizeof(void*));
    int ended = 0, killed = 0, leftRunning = 0;
    {
        TweenManager local;
        local.ToFloat([] { return 0.f; }, [token = Token(&ended)](float) {}, 1.f, 0.5f);
        Tween k = local.ToFloat([] { return 0.f; }, [token = Token(&killed)](float) {}, 1.f, 1.f);
        local.ToFloat([] { return 0.f; }, [token = Token(&leftRunning)](float) {}, 1.f, 1.f).SetLoops(-1);
        local.Update(0.25f, 0.25f);
        k.Kill();
        local.Update(0.25f, 0.25f);
        local.Update(0.25f, 0.25f);
        EXPECT_EQ(ended, 1);
        EXPECT_EQ(killed, 1);
        EXPECT_EQ(leftRunning, 0);
    }
    // An endless tween still holds its capture when the manager goes out of scope, so the
    // manager's destructor has to destroy it.
    EXPECT_EQ(leftRunning, 1);
}

// Queries by id against a plain model: hundreds of tweens whose ids share buckets (more than
// fit in one query's inline gather), ids given late, changed, cleared, tweens killed, finished
// and their slots reused. Complete must visit in start order, active and pending alike.
TEST_F(TweenManagerTest, QueriesByIdMatchAModelThroughChurn) {
    // The model's record of one tween. Entries are appended and never removed, so an entry's index
    // gives its start order and also picks its float in values.
    struct Entry {
        Tween handle;
        int id = -1;  // -1: none
        bool live = true;
    };
    std::vector<Entry> model;
    std::vector<int> completed;
    uint32_t seed = 12345;
    // A small generator with a fixed seed, so each run replays the same operations and a failing
    // round can be reproduced. The low 8 bits are dropped because they repeat with short periods;
    // n must not be 0.
    const auto next = [&](uint32_t n) {
        seed = seed * 1664525u + 1013904223u;
        return (seed >> 8) % n;
    };
    // Ids whose hashes agree in their low 16 bits share a bucket however an index divides them.
    std::vector<int> ids{0};
    // Tries integers upward until twelve ids agree with id 0 in the low 16 bits of their hashes.
    for (int v = 1; ids.size() < 12; ++v)
        if ((eng::TweenId(v).hash() & 0xffffu) == (eng::TweenId(0).hash() & 0xffffu)) ids.push_back(v);
    // Most tweens carry the first id, so some queries meet more tweens than one gathers inline.
    const auto pickId = [&] { return ids[next(4) == 0 ? next(12) : 0]; };
    // At most one tween starts per round, so 900 rounds cannot outgrow these 2000 floats, and the
    // pointers given to the manager stay valid.
    std::vector<float> values(2000, 0.f);
    const auto start = [&] {
        const int index = static_cast<int>(model.size());
        // Durations run from 0.25 s to 40 s, so some tweens end at once while others live through
        // much of the run and pile up under the common id.
        Tween t = tweens.ToFloat(&values[static_cast<size_t>(index)], 1.f, 0.25f * static_cast<float>(1 + next(160)));
        t.OnComplete([&completed, index] { completed.push_back(index); });
        model.push_back({t});
        if (next(4) != 0) {
            model.back().id = pickId();
            t.SetId(model.back().id);
        }
    };
    // Walks the model in index order, so the result lists live tweens in the order they were
    // started. Complete's visiting order is compared with exactly this list.
    const auto liveWith = [&](int id) {
        std::vector<int> out;
        for (size_t i = 0; i < model.size(); ++i)
            if (model[i].live && model[i].id == id) out.push_back(static_cast<int>(i));
        return out;
    };
    size_t maxLive = 0;
    for (int round = 0; round < 900; ++round) {
        // Of the 20 values, ten start a tween, two change an id, one kills through a handle, one
        // completes by id, one kills by id and five step time. An empty model always starts one,
        // since the picks below would otherwise take a remainder by zero.
        const uint32_t op = next(20);
        if (op < 10 || model.empty()) {
            start();
        } else if (op < 12) {
            Entry& e = model[next(static_cast<uint32_t>(model.size()))];
            e.id = next(5) == 0 ? -1 : pickId();
            // The model's -1 has to become an empty id here; passed on as a number it would be an
            // ordinary integer id.
            e.handle.SetId(e.id < 0 ? eng::TweenId() : eng::TweenId(e.id));
            // Setting an id on a dead handle has no effect, so the model drops the id as well.
            if (!e.live) e.id = -1;
        } else if (op == 12) {
            Entry& e = model[next(static_cast<uint32_t>(model.size()))];
            e.handle.Kill();
            e.live = false;
        } else if (op == 13) {
            const int id = ids[next(12)];
            const std::vector<int> expected = liveWith(id);
            maxLive = std::max(maxLive, expected.size());
            // Emptied first, so that afterwards it holds just the tweens completed by this call,
            // in the order their completion steps ran.
            completed.clear();
            ASSERT_EQ(tweens.Complete(id), static_cast<int>(expected.size())) << "round " << round;
            EXPECT_EQ(completed, expected) << "round " << round << ": completion order";
            for (int i : expected) model[static_cast<size_t>(i)].live = false;
        } else if (op == 14) {
            const int id = ids[next(12)];
            const std::vector<int> expected = liveWith(id);
            maxLive = std::max(maxLive, expected.size());
            ASSERT_EQ(tweens.Kill(id), static_cast<int>(expected.size())) << "round " << round;
            for (int i : expected) model[static_cast<size_t>(i)].live = false;
        } else {
            completed.clear();
            tweens.Update(0.25f, 0.25f);
            // Tweens that ended by themselves report their index through their completion step,
            // which is how the model learns of them.
            for (int i : completed) model[static_cast<size_t>(i)].live = false;
        }
        for (int id : ids)
            ASSERT_EQ(tweens.IsTweening(id), !liveWith(id).empty()) << "round " << round << ", id " << id;
        // Checks every handle ever returned, so a reused slot that brought an old handle back to
        // life would show up in the same round.
        for (const Entry& e : model) ASSERT_EQ(e.handle.IsActive(), e.live) << "round " << round;
    }
    // Guards the strength of the test: if no Complete or Kill by id ever met more than 32 live
    // tweens, the case beyond the inline gather would go untested.
    EXPECT_GT(maxLive, 32u) << "no query met more tweens than it gathers inline";
}

// ---- re-entrant completion steps and setters ---------------------------------------------

TEST_F(TweenManagerTest, CompletionStartingTheSameIdKeepsTheNewTween) {
    int rounds = 0;
    // A std::function held by reference lets the step name itself when it starts the next tween.
    // The counter is raised first, so the targets run 20, then 30, and the third call starts
    // nothing.
    std::function<void()> again = [&] {
        if (++rounds < 3) LinearTo(10.f * static_cast<float>(rounds + 1), 0.5f).SetId("chain").OnComplete(again);
    };
    LinearTo(10.f, 0.5f).SetId("chain").OnComplete(again);
    Run(2);
    EXPECT_EQ(rounds, 1);
    EXPECT_TRUE(tweens.IsTweening("chain"));

    // The completion step starts a tween with the same id while this call is running. If that one
    // were completed too, the chain would run to its end here, with three rounds and a value of
    // 30.
    EXPECT_EQ(tweens.Complete("chain"), 1) << "only the tween present at the call";
    EXPECT_EQ(rounds, 2);
    EXPECT_EQ(value, 20.f);
    EXPECT_TRUE(tweens.IsTweening("chain")) << "the tween its completion step started is running";
    Run(1);
    EXPECT_FLOAT_EQ(value, 25.f);
    Run(1);
    EXPECT_EQ(rounds, 3);
    EXPECT_EQ(value, 30.f);
    EXPECT_FALSE(tweens.IsTweening("chain"));
}

TEST_F(TweenManagerTest, CompletionKillingAndCompletingOthersInTheSamePass) {
    float later = 0.f, finished = 0.f;
    int laterDone = 0, finishedDone = 0;
    LinearTo(1.f, 0.25f).OnComplete([&] {
        // This tween was started first, so its completion runs before the other two have stepped
        // in this frame. Both must then be skipped when the pass reaches them, or the completed
        // one could finish twice.
        tweens.Kill("later");
        tweens.Complete("finished");
        tweens.Kill("first");  // its own id: already finished, nothing happens
    }).SetId("first");
    FloatTo(8.f, 1.f, &later).SetEase(Ease::Linear).SetId("later").OnComplete([&] { ++laterDone; });
    FloatTo(8.f, 1.f, &finished).SetEase(Ease::Linear).SetId("finished").OnComplete([&] { ++finishedDone; });
    Run(1);
    EXPECT_EQ(later, 0.f) << "killed before its step in the same pass";
    EXPECT_EQ(finished, 8.f);
    EXPECT_EQ(finishedDone, 1);
    Run(8);
    EXPECT_EQ(laterDone, 0);
    EXPECT_EQ(finishedDone, 1);
    EXPECT_EQ(later, 0.f);
}

TEST_F(TweenManagerTest, SetterMayKillOrCompleteItsOwnTween) {
    Tween self;
    int sets = 0;
    // The setter captures self by reference and is first called from an update, by which time the
    // handle has been assigned.
    self = tweens.ToFloat([] { return 0.f; }, [&](float) {
                               if (++sets == 2) self.Kill();
                           }, 1.f, 1.f)
               .OnComplete([this] { ++completions; });
    Run(6);
    EXPECT_EQ(sets, 2);
    EXPECT_EQ(completions, 0);

    int completeSets = 0;
    tweens.ToFloat([] { return 0.f; }, [&](float) {
                       ++completeSets;
                       // Complete calls this setter again with the end value. That inner call asks
                       // to complete the id once more and must find nothing, otherwise the two
                       // would recurse without end.
                       tweens.Complete("own");
                   }, 1.f, 1.f)
        .SetId("own")
        .OnComplete([this] { ++completions; });
    Run(1);
    EXPECT_EQ(completeSets, 2) << "the step's value, then the end value";
    EXPECT_EQ(completions, 1);
}

TEST_F(TweenManagerTest, ManyTweensStartedDuringAPassAreSafe) {
    std::vector<float> values(3000, 0.f);
    LinearTo(1.f, 0.25f).OnComplete([&] {
        for (float& v : values) FloatTo(1.f, 0.5f, &v).SetEase(Ease::Linear);
        // If the nested call did advance time, the new 0.5 s tweens would finish inside it, and
        // the checks for 0 and for 3000 active tweens would fail.
        tweens.Update(1.f, 1.f);  // nested: does nothing
    });
    Run(1);
    EXPECT_EQ(values.front(), 0.f);
    EXPECT_EQ(tweens.activeCount(), 3000);
    Run(1);
    EXPECT_FLOAT_EQ(values.front(), 0.5f);
    EXPECT_FLOAT_EQ(values.back(), 0.5f);
    Run(1);
    EXPECT_EQ(tweens.activeCount(), 0);
}

// A completion step, or a float setter in the middle of its pass, starts enough tweens in
// the middle of a frame to add blocks; the floats written in place after it in the same
// frame still step, through the new blocks, whether or not an earlier tween has already
// finished in that frame.
TEST_F(TweenManagerTest, InPlaceTweensAfterAStepThatAddsBlocksStillStep) {
    for (const bool bySetter : {false, true}) {
        for (const bool earlierEnds : {false, true}) {
            SCOPED_TRACE(std::string(bySetter ? "a setter" : "a completion") +
                         (earlierEnds ? ", an earlier tween ends" : ", first to end"));
            // A new manager for each combination starts with an ungrown pool, so the large batch
            // really has to add blocks. The fixture's manager is not used here.
            TweenManager manager;
            float early = 0.f;
            value = 0.f;
            if (earlierEnds) manager.ToFloat(&early, 1.f, 0.5f);
            std::vector<float> before(300, 0.f), after(300, 0.f), started(3000, 0.f);
            const auto startMany = [&] {
                for (float& v : started) manager.ToFloat(&v, 1.f, 1.f);
            };
            for (float& v : before) manager.ToFloat(&v, 1.f, 1.f).SetEase(Ease::Linear).SetLoops(-1);
            int sets = 0;
            std::function<void()> onSet = [&] {
                // The second call falls in the second frame, the same frame in which the
                // completion variant ends its 0.5 s tween, so both variants start the batch at the
                // same moment.
                if (++sets == 2) startMany();
            };
            if (bySetter) {
                // One captured pointer, so the setter is called with the float in the sweep.
                manager.ToFloat([] { return 0.f; }, [s = &onSet](float) { (*s)(); }, 1.f, 1.f).SetLoops(-1);
            } else {
                manager.ToFloat(&value, 1.f, 0.5f).OnComplete(startMany);
            }
            // Started after the tween that triggers the growth, so these are still waiting for
            // their step when the blocks are added. The earlier group has already stepped by then.
            for (float& v : after) manager.ToFloat(&v, 1.f, 1.f).SetEase(Ease::Linear).SetLoops(-1);
            for (int i = 0; i < 2; ++i) manager.Update(0.25f, 0.25f);
            if (bySetter) {
                EXPECT_EQ(sets, 2);
            } else {
                EXPECT_EQ(value, 1.f);
            }
            for (const auto* values : {&before, &after})
                for (float v : *values) ASSERT_EQ(v, 0.5f);
            EXPECT_EQ(started.front(), 0.f);
            // The two groups of 300 and the batch of 3000 make 3600. The setter variant has its
            // own endless tween on top, while the tweens of 0.5 s have ended.
            EXPECT_EQ(manager.activeCount(), bySetter ? 3601 : 3600);
            manager.Update(0.25f, 0.25f);
            EXPECT_EQ(before.back(), 0.75f);
            EXPECT_EQ(after.back(), 0.75f);
            EXPECT_GT(started.back(), 0.f);
        }
    }
}

// The setter is copied in and handed the value converted to its own parameter type, on
// every pass of an endless tween.
TEST_F(TweenManagerTest, SetterTakingADoubleFollowsAnEndlessTween) {
    struct Store {
        double* out;
        void operator()(double x) const { *out = x; }
    };
    double got = -1.0;
    const Store store{&got};
    tweens.ToFloat([] { return 0.f; }, store, 8.f, 1.f).SetEase(Ease::Linear).SetLoops(-1);
    // The counts are further frames, not totals: after 1, 2, 5 and 7 frames the tween is at 0.25,
    // 0.5, 0.25 and 0.75 of a pass from 0 to 8, which gives 2, 4, 2 and 6.
    const std::pair<int, double> frames[] = {{1, 2.0}, {1, 4.0}, {3, 2.0}, {2, 6.0}};
    for (const auto& [count, expected] : frames) {
        Run(count);
        EXPECT_DOUBLE_EQ(got, expected);
    }
}

TEST_F(TweenManagerTest, KillAllRunsNoCompletion) {
    LinearTo(1.f, 1.f).OnComplete([this] { ++completions; });
    LinearTo(1.f, 1.f).SetDelay(1.f).OnComplete([this] { ++completions; });
    Run(1);
    // One tween is running and the other has just used 0.25 s of its delay, so both states are
    // covered. The ten frames that follow would have been enough for either to complete.
    tweens.KillAll();
    Run(10);
    EXPECT_EQ(completions, 0);
    EXPECT_EQ(tweens.activeCount(), 0);
}

TEST_F(TweenManagerTest, ReleasesCapturesWhenFinished) {
    auto token = std::make_shared<int>(1);
    LinearTo(1.f, 0.25f).OnComplete([token] {});
    Tween killed = LinearTo(1.f, 1.f).OnComplete([token] {});
    // One reference here and one in each stored completion step; a higher count would mean that a
    // step keeps spare copies of its capture.
    EXPECT_EQ(token.use_count(), 3);
    killed.Kill();
    // One tween ends by itself and the other was killed before any step; within these two updates
    // both must let go of their captures, while the manager itself lives on.
    Run(2);
    EXPECT_EQ(token.use_count(), 1);
}

}  // namespace

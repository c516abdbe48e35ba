/*
 * Holds easing functions and keyframe curves to values that can be worked out by hand. The ease
 * tests cover properties shared across the enum (both ends, In/Out symmetry), then single known
 * points, then an in-place sine measured against double precision. The curve tests sample small
 * curves between, on and outside their keys, and settle key order, copying and the refusal of
 * non-finite keys. Tolerances stand where rounding is expected, and exact comparison where a
 * result has to be exact.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <numbers>
#include <string>

#include "platform/tween/AnimationCurve.h"
#include "platform/tween/Ease.h"

namespace {

using eng::AnimationCurve;
using eng::Ease;
using eng::EaseValue;
using eng::Keyframe;

// The loops below index eases by number, which needs the enumerators to run from 0 to kEaseCount -
// 1 without gaps.
Ease EaseAt(int i) { return static_cast<Ease>(i); }

TEST(EaseTest, EveryEaseStartsAtZeroAndEndsAtOne) {
    for (int i = 0; i < eng::kEaseCount; ++i) {
        SCOPED_TRACE(eng::EaseName(EaseAt(i)));
        EXPECT_NEAR(EaseValue(EaseAt(i), 0.f), 0.f, 1e-6f);
        EXPECT_NEAR(EaseValue(EaseAt(i), 1.f), 1.f, 1e-6f);
    }
}

TEST(EaseTest, KnownMidpoints) {
    const float pi = std::numbers::pi_v<float>;
    struct Case {
        Ease ease;
        float t;
        float expected;
    };
    // The numbers follow from the formulas: InOutQuad at 0.25 is 2 * 0.25^2 = 0.125, InExpo at 0.5
    // is 2^(-5) = 0.03125, and InBounce at 0.5 is 1 - OutBounce(0.5) = 1 - 0.765625 = 0.234375.
    const Case cases[] = {
        {Ease::Linear, 0.3f, 0.3f},
        {Ease::InQuad, 0.5f, 0.25f},
        {Ease::OutQuad, 0.5f, 0.75f},
        {Ease::InOutQuad, 0.25f, 0.125f},
        {Ease::InOutQuad, 0.75f, 0.875f},
        {Ease::InCubic, 0.5f, 0.125f},
        {Ease::OutCubic, 0.5f, 0.875f},
        {Ease::InOutCubic, 0.25f, 0.0625f},
        {Ease::InQuart, 0.5f, 0.0625f},
        {Ease::InOutQuart, 0.25f, 0.03125f},
        {Ease::InQuint, 0.5f, 0.03125f},
        {Ease::OutQuint, 0.5f, 0.96875f},
        {Ease::InSine, 0.5f, 1.f - std::cos(pi / 4.f)},
        {Ease::OutSine, 0.5f, std::sin(pi / 4.f)},
        {Ease::InExpo, 0.5f, 0.03125f},
        {Ease::OutExpo, 0.5f, 0.96875f},
        {Ease::InCirc, 0.5f, 1.f - std::sqrt(0.75f)},
        {Ease::OutCirc, 0.5f, std::sqrt(0.75f)},
        {Ease::InBack, 0.5f, -0.0876975f},   // dips below the start
        {Ease::OutBack, 0.5f, 1.0876975f},   // overshoots the end
        {Ease::OutBounce, 0.5f, 0.765625f},
        {Ease::InBounce, 0.5f, 0.234375f},
        {Ease::OutElastic, 0.1f, 1.25f},     // first swing past the end
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(eng::EaseName(c.ease)) + " at " + std::to_string(c.t));
        EXPECT_NEAR(EaseValue(c.ease, c.t), c.expected, 1e-5f);
    }
}

// Every family: In mirrors Out (In(t) = 1 - Out(1 - t)) and InOut passes through the middle.
TEST(EaseTest, InMirrorsOutAndInOutCrossesTheMiddle) {
    // Steps by whole families, so from InSine on the enum must stay in groups of three ordered In,
    // Out, InOut. An ease inserted out of that order would pair unrelated curves.
    for (int family = static_cast<int>(Ease::InSine); family < eng::kEaseCount; family += 3) {
        const Ease in = EaseAt(family), out = EaseAt(family + 1), inOut = EaseAt(family + 2);
        SCOPED_TRACE(eng::EaseName(in));
        for (float t : {0.1f, 0.3f, 0.6f, 0.85f})
            EXPECT_NEAR(EaseValue(in, t), 1.f - EaseValue(out, 1.f - t), 2e-5f) << "t = " << t;
        EXPECT_NEAR(EaseValue(inOut, 0.5f), 0.5f, 1e-5f);
        for (float t : {0.2f, 0.4f})
            EXPECT_NEAR(EaseValue(inOut, t), 1.f - EaseValue(inOut, 1.f - t), 2e-5f) << "t = " << t;
    }
}

// The in-place sine of the per-frame eases and punches: within a float step or two of the true
// value over the arguments tweens pass (punches reach a few dozen half-turns), exact at whole
// and half arguments, and the sine ease exact at both ends, worked out in place or not.
TEST(EaseTest, InPlaceSinesFollowTheTrueValuesAndAreExactAtWholeArguments) {
    using eng::ease_detail::SinPi;
    double worst = 0.0;
    for (int i = -400000; i <= 400000; ++i) {
        // Covers about -40.5 to 40.5, with the factor moving samples off the plain grid of
        // ten-thousandths. The reference starts from the already rounded x, so only the error of
        // SinPi itself is measured.
        const float x = static_cast<float>(i) * 1e-4f * 1.0123f;
        worst = std::max(worst, std::abs(SinPi(x) - std::sin(std::numbers::pi * static_cast<double>(x))));
    }
    EXPECT_LT(worst, 2.5e-7);
    for (int k = -64; k <= 64; ++k) {
        SCOPED_TRACE(k);
        const float x = static_cast<float>(k);
        EXPECT_EQ(SinPi(x), 0.f);
        // The sign alternates with k: SinPi(2.5) is 1 and SinPi(3.5) is -1. For negative odd k the
        // remainder is -1, not 1, hence the comparison with 0.
        EXPECT_EQ(SinPi(x + 0.5f), k % 2 == 0 ? 1.f : -1.f);
    }
    EXPECT_EQ(EaseValue(Ease::InOutSine, 0.f), 0.f);
    EXPECT_EQ(EaseValue(Ease::InOutSine, 1.f), 1.f);
    for (int i = 0; i <= 1000; ++i) {
        const float t = static_cast<float>(i) / 1000.f;
        ASSERT_EQ(eng::InlineEase(Ease::InOutSine, t), EaseValue(Ease::InOutSine, t)) << t;
    }
}

TEST(AnimationCurveTest, HermiteBetweenKeysAndFlatOutside) {
    const AnimationCurve straight = AnimationCurve::Linear(0, 0, 1, 2);
    EXPECT_FLOAT_EQ(straight.Evaluate(0.25f), 0.5f);
    EXPECT_FLOAT_EQ(straight.Evaluate(0.8f), 1.6f);

    const AnimationCurve smooth = AnimationCurve::EaseInOut(0, 0, 1, 1);  // flat tangents: smoothstep
    // Smoothstep is 3t^2 - 2t^3, so 0.25 gives 0.1875 - 0.03125 = 0.15625.
    EXPECT_FLOAT_EQ(smooth.Evaluate(0.25f), 0.15625f);
    EXPECT_FLOAT_EQ(smooth.Evaluate(0.5f), 0.5f);
    EXPECT_FLOAT_EQ(smooth.Evaluate(-1.f), 0.f);
    EXPECT_FLOAT_EQ(smooth.Evaluate(2.f), 1.f);

    // Tangents scale with the segment's length: slope 2 over a segment 0.5 long.
    const AnimationCurve sloped{{0.5f, 1.f, 0.f, 2.f}, {1.f, 2.f, 2.f, 0.f}};
    EXPECT_FLOAT_EQ(sloped.Evaluate(0.75f), 1.5f);
    // Time 0 lies before the first key at 0.5, so that key's value 1 is held and its slope is not
    // extended backwards.
    EXPECT_FLOAT_EQ(sloped.Evaluate(0.f), 1.f);
}

TEST(AnimationCurveTest, KeysAreSortedAndAnInfiniteTangentHolds) {
    const float inf = std::numeric_limits<float>::infinity();
    // Given in the order 1, 0, 0.5. The infinite tangents are the ones facing each other across
    // the segment from 0 to 0.5.
    const AnimationCurve curve{{1.f, 4.f, 0, 0}, {0.f, 2.f, 0, inf}, {0.5f, 3.f, inf, 0}};
    ASSERT_EQ(curve.length(), 3);
    EXPECT_FLOAT_EQ(curve.keys()[0].time, 0.f);
    EXPECT_FLOAT_EQ(curve.keys()[2].time, 1.f);
    EXPECT_FLOAT_EQ(curve.Evaluate(0.4f), 2.f);  // step: holds the left key
    // The step happens on the right key itself, which already yields its own value.
    EXPECT_FLOAT_EQ(curve.Evaluate(0.5f), 3.f);
}

TEST(AnimationCurveTest, AddKeyLeavesCopiesAlone) {
    AnimationCurve a = AnimationCurve::Linear(0, 0, 1, 1);
    const AnimationCurve b = a;
    // The returned index is the place after sorting: 0.5 falls between the keys at 0 and 1.
    EXPECT_EQ(a.AddKey({0.5f, 5.f, 0, 0}), 1);
    EXPECT_FLOAT_EQ(a.Evaluate(0.5f), 5.f);
    EXPECT_FLOAT_EQ(b.Evaluate(0.5f), 0.5f);
    EXPECT_EQ(b.length(), 2);
}

TEST(AnimationCurveTest, EmptyCurveIsZero) { EXPECT_FLOAT_EQ(AnimationCurve().Evaluate(0.5f), 0.f); }

TEST(AnimationCurveTest, NonFiniteKeyIsRefusedByIndex) {
    const float nan = std::numeric_limits<float>::quiet_NaN();
    // Caught by hand because the message matters too: it must name the offending key by its index
    // in the list.
    try {
        AnimationCurve c{{0, 0, 0, 0}, {nan, 1, 0, 0}};
        FAIL() << "accepted a key without a time";
    } catch (const std::invalid_argument& e) {
        EXPECT_NE(std::string(e.what()).find("key 1"), std::string::npos) << e.what();
    }
    AnimationCurve c;
    EXPECT_THROW(c.AddKey({0.f, std::numeric_limits<float>::infinity(), 0, 0}), std::invalid_argument);
    // A refused key leaves the curve as it was.
    EXPECT_TRUE(c.empty());
}

}  // namespace

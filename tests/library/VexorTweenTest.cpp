/*
 * Drives the tween components and the slider through simulated time and checks what they leave on
 * transforms, graphics, texts and callbacks. A test builds objects in the fixture's own world,
 * fills in a component's fields, starts it and advances the world in steps of a sixtieth of a
 * second, so nothing waits on real time and a result can be checked just before and just after an
 * end. Fields are set ahead of the call or the enabling that starts the tween. The number tests
 * extend the fixture: they swap the process-wide sound hooks for recorders and reset them
 * afterwards.
 */
#include <gtest/gtest.h>

#include <glm/gtx/norm.hpp>

#include "library/SoundHooks.h"
#include "library/VexorSlider.h"
#include "library/VexorTweenColor.h"
#include "library/VexorTweenNumberText.h"
#include "library/VexorTweenPosition.h"
#include "library/VexorTweenPunchPosition.h"
#include "library/VexorTweenPunchScale.h"
#include "library/VexorTweenRotation.h"
#include "library/VexorTweenScale.h"
#include "platform/Log.h"

namespace {

// Ends are tested with a margin of several steps rather than on an exact frame, because the summed
// steps carry float rounding.
constexpr float kDt = 1.f / 60.f;

// GoogleTest constructs a new fixture object for each test, so no object or running tween carries
// over through the world.
class TweenComponents : public ::testing::Test {
protected:
    template <class T>
    T* Make(const char* name = "obj") {
        return world.CreateGameObject(name)->AddComponent<T>();
    }
    eng::World world;
};

// A key is built from the component's own instance id, not the object's, so two tweens of the same
// class on one object would still get different keys. All the components here share one object to
// show that.
TEST_F(TweenComponents, KeysNameTheInstanceAndTheMember) {
    auto* go = world.CreateGameObject("o");
    const struct {
        VexorTweenBase* c;
        const char* member;
    } cases[] = {{go->AddComponent<VexorTweenPosition>(), "VexorTweenPosition"},
                 {go->AddComponent<VexorTweenRotation>(), "VexorTweenRotation"},
                 {go->AddComponent<VexorTweenScale>(), "VexorTweenScale"},
                 {go->AddComponent<VexorTweenColor>(), "VexorTweenColor"},
                 {go->AddComponent<VexorTweenPunchPosition>(), "VexorTweenPunchPosition"},
                 {go->AddComponent<VexorTweenPunchScale>(), "VexorTweenPunchScale"}};
    for (const auto& c : cases)
        EXPECT_EQ(c.c->TweenKey(), std::to_string(c.c->GetInstanceID()) + "_" + c.member);
    auto* n = go->AddComponent<VexorTweenNumberText>();
    EXPECT_EQ(n->TweenKey(), std::to_string(n->GetInstanceID()) + "_VexorTweenNumberText");
}

TEST_F(TweenComponents, RunTweenRestartsFromTheStartAndOnlyAFinishedRunCallsBack) {
    auto* pos = Make<VexorTweenPosition>();
    pos->IsLocal = true;
    pos->StartPosition = {0, 0, 0};
    pos->EndPosition = {10, 0, 0};
    pos->Loop = 1;
    pos->Delay = 0.5f;
    pos->Duration = 1.f;
    int first = 0, second = 0;
    pos->RunTween([&] { ++first; });
    // One second in, the first run has used its 0.5 s delay and half of its 1 s duration, so x has
    // left 0 and the restart has something to undo.
    world.RunFor(1.0f, kDt);
    pos->RunTween([&] { ++second; });
    EXPECT_FLOAT_EQ(pos->transform()->localPosition().x, 0.f) << "start value in place during the delay";
    // The second run ends 0.5 + 1 = 1.5 s after its own start. At 1.45 s it must still be silent,
    // and at 1.55 s it must have called back once. The first callback stays at 0 because its run
    // was replaced before it finished.
    world.RunFor(1.45f, kDt);
    EXPECT_EQ(second, 0);
    world.RunFor(0.1f, kDt);
    EXPECT_EQ(first, 0);
    EXPECT_EQ(second, 1);
    EXPECT_FLOAT_EQ(pos->transform()->localPosition().x, 10.f);

    // Ten seconds cover several passes of the 1 s tween, so a callback made at the end of a pass
    // would raise the count above 1.
    pos->Loop = -1;
    pos->RunTween([&] { ++second; });
    world.RunFor(10.f, kDt);
    EXPECT_EQ(second, 1) << "an endless tween never calls back";
}

TEST_F(TweenComponents, LocalPositionOnAUiObjectMovesOnlyTheAnchoredXY) {
    auto* go = world.CreateGameObject("ui");
    auto* rect = go->AddComponent<eng::RectTransform>();
    auto* pos = go->AddComponent<VexorTweenPosition>();
    pos->StartPosition = {1, 2, 3};
    // The z of 99 is there to be ignored: an anchored position has two components, and the
    // transform's local position, z included, must stay at zero.
    pos->EndPosition = {5, 6, 99};
    pos->Loop = 1;
    pos->Duration = 0.5f;
    pos->RunTween();
    world.RunFor(0.6f, kDt);
    EXPECT_EQ(rect->anchoredPosition, glm::vec2(5, 6));
    EXPECT_EQ(go->transform()->localPosition(), glm::vec3(0.f));
}

TEST_F(TweenComponents, AlwaysPlayStartsOnEnableAndDisableKillsWithoutCompleting) {
    VexorTweenScale* scale;
    {
        // The component's fields are filled in while the scope is open, so they are in place when
        // it starts by itself. No RunTween call follows; the tween must be running once the scope
        // has closed.
        eng::World::ConstructionScope scope(world);
        scale = Make<VexorTweenScale>();
        scale->IsAlwaysPlay = true;
        scale->StartScale = glm::vec3(1.f);
        scale->EndScale = glm::vec3(2.f);
        scale->Duration = 1.f;
    }
    EXPECT_TRUE(scale->IsTweening());
    world.RunFor(0.5f, kDt);
    // The value is read before the object is switched off and compared afterwards, which rules out
    // both a jump to the end scale of 2 and a return to the start scale of 1.
    const float mid = scale->transform()->localScale().x;
    EXPECT_GT(mid, 1.1f);
    scale->gameObject()->SetActive(false);
    EXPECT_FALSE(scale->IsTweening());
    EXPECT_FLOAT_EQ(scale->transform()->localScale().x, mid) << "a killed tween stays where it is";
}

// The two punches run on one object but on different properties, so one stop of each kind can be
// compared within the same frame.
TEST_F(TweenComponents, PunchScaleReturnsToStartWhenStoppedPunchPositionStaysPut) {
    auto* go = world.CreateGameObject("tile");
    auto* ps = go->AddComponent<VexorTweenPunchScale>();
    auto* pp = go->AddComponent<VexorTweenPunchPosition>();
    ps->StartScale = glm::vec3(1.f);
    ps->Punch = glm::vec3(0.5f);
    ps->Duration = 1.f;
    pp->StartPosition = {0, 0, 0};
    pp->Punch = {0, 1, 0};
    pp->Duration = 1.f;
    ps->RunTween();
    pp->RunTween();
    // Eight frames in: mid-swing (ten swings a second cross the start every 0.05 s).
    world.RunFor(0.125f, kDt);
    const glm::vec3 posMid = go->transform()->localPosition();
    EXPECT_NE(go->transform()->localScale(), glm::vec3(1.f));
    // Disabling the components, not the object, is what stops them here. No step runs before the
    // checks, so the scale has to be put back within the call itself.
    ps->setEnabled(false);
    pp->setEnabled(false);
    EXPECT_EQ(go->transform()->localScale(), glm::vec3(1.f));
    EXPECT_EQ(go->transform()->localPosition(), posMid);
}

TEST_F(TweenComponents, ColorAnimatesOnlyTheTextWhenBothGraphicsArePresent) {
    auto* go = world.CreateGameObject("label");
    auto* img = go->AddComponent<eng::Image>();
    auto* txt = go->AddComponent<eng::Text>();
    auto* color = go->AddComponent<VexorTweenColor>();
    color->StartColor = {1, 1, 1, 1};
    color->EndColor = {1, 1, 1, 0};
    color->Loop = 1;
    color->Duration = 0.5f;
    color->RunTween();
    // The run is past its 0.5 s end, so a tween still working on the image would have brought its
    // alpha to 0 as well. The untouched 1 shows that the text alone was animated.
    world.RunFor(0.6f, kDt);
    EXPECT_FLOAT_EQ(txt->color.a, 0.f);
    EXPECT_FLOAT_EQ(img->color.a, 1.f) << "the image's tween was stopped by the text's start";
}

TEST_F(TweenComponents, RotationReachesItsEndAngle) {
    auto* rot = Make<VexorTweenRotation>();
    rot->StartAngle = {0, 180, -45};
    rot->EndAngle = {0, 180, 45};
    rot->Loop = 1;
    rot->Duration = 0.8f;
    rot->RunTween();
    EXPECT_TRUE(rot->IsTweening());
    world.RunFor(0.9f, kDt);
    // The angle is read back from the transform, so a small tolerance allows for conversion error.
    // X and y are the same at both ends, which leaves z as the one angle that turns, from -45 to
    // 45.
    const float z = rot->transform()->localEulerAngles().z;
    EXPECT_NEAR(z, 45.f, 1e-2f);
    EXPECT_FALSE(rot->IsTweening());
}

// The sound hooks are global, so this fixture has to install them before each test and clear them
// after it.
class NumberTextTest : public TweenComponents {
protected:
    void SetUp() override {
        auto* go = world.CreateGameObject("gold");
        text = go->AddComponent<eng::Text>();
        number = go->AddComponent<VexorTweenNumberText>();
        number->TxtValue = text;
        // The hooks capture nothing and reach their list through the static Played(), so they hold
        // no pointer to a fixture that is later destroyed.
        lib::Sounds().play = [](int id, float) { Played().push_back("play " + std::to_string(id)); };
        lib::Sounds().stop = [](int id) { Played().push_back("stop " + std::to_string(id)); };
        // The list is static and outlives the fixture, so entries from an earlier test have to be
        // dropped here.
        Played().clear();
    }
    void TearDown() override { lib::Sounds() = {}; }
    static std::vector<std::string>& Played() {
        static std::vector<std::string> p;
        return p;
    }
    eng::Text* text = nullptr;
    VexorTweenNumberText* number = nullptr;
};

// With nothing to count, the end callback comes within the call, without a step of the world. The
// text keeps the earlier 7 rather than becoming 5, and no sound plays although the last argument
// asks for it.
TEST_F(NumberTextTest, EqualStartAndTargetOnlyCallsTheEndStep) {
    number->SetValueText(7);
    int ends = 0;
    number->TweenValueChange(5, 5, 1.f, 0.f, nullptr, [&] { ++ends; }, true);
    EXPECT_EQ(ends, 1);
    EXPECT_EQ(text->text, "7");
    EXPECT_TRUE(Played().empty());
}

TEST_F(NumberTextTest, CountsWithGroupedDigitsAndTheCountingSound) {
    number->InitStrFormat("+{0} ");
    int ends = 0, starts = 0;
    number->TweenValueChange(0, 1234, 1.f, 0.f, [&] { ++starts; }, [&] { ++ends; }, true);
    // The start value is written by the call itself, through the format set above; the start
    // callback and the sound are checked after the first step.
    EXPECT_EQ(text->text, "+0 ");
    world.Step(kDt);
    EXPECT_EQ(starts, 1);
    EXPECT_EQ(Played(), (std::vector<std::string>{"play 9"}));
    world.RunFor(0.5f, kDt);
    EXPECT_GT(number->GetValue(), 0);
    EXPECT_LT(number->GetValue(), 1234);
    // The steps now add up to a little over 1.1 s, past the 1 s count. The sound is stopped once,
    // with the same id it was started with.
    world.RunFor(0.6f, kDt);
    EXPECT_EQ(text->text, "+1,234 ");
    EXPECT_EQ(ends, 1);
    EXPECT_EQ(Played(), (std::vector<std::string>{"play 9", "stop 9"}));
}

TEST_F(NumberTextTest, ASecondCountKillsTheFirstOnesSteps) {
    int firstEnds = 0, secondEnds = 0;
    number->TweenValueChange(0, 100, 1.f, 0.f, nullptr, [&] { ++firstEnds; });
    world.RunFor(0.3f, kDt);
    number->TweenValueChange(50, 60, 0.5f, 0.f, nullptr, [&] { ++secondEnds; });
    // The first count had 0.7 s left when it was replaced. Running 1.5 s passes the point where it
    // would have ended, so a surviving end step would show in firstEnds, and a surviving count
    // would pull the value away from 60.
    world.RunFor(1.5f, kDt);
    EXPECT_EQ(firstEnds, 0);
    EXPECT_EQ(secondEnds, 1);
    EXPECT_EQ(number->GetValue(), 60);
}

TEST_F(TweenComponents, SliderRefusesZeroMaxAndFollowsItsValue) {
    auto* go = world.CreateGameObject("bar");
    auto* instant = world.CreateGameObject("i", go->transform())->AddComponent<eng::Image>();
    auto* follow = world.CreateGameObject("f", go->transform())->AddComponent<eng::Image>();
    auto* label = world.CreateGameObject("t", go->transform())->AddComponent<eng::Text>();
    auto* slider = go->AddComponent<VexorSlider>();
    slider->ImgFillInstant = instant;
    slider->ImgFillTween = follow;
    slider->TxtProgress = label;
    // Init sets both fills at once, 25 / 100 = 0.25, with no step in between; the gradual fill is
    // seen with SetValue below.
    slider->Init(25, 100);
    EXPECT_EQ(label->text, "25/100");
    EXPECT_FLOAT_EQ(instant->fillAmount, 0.25f);
    EXPECT_FLOAT_EQ(follow->fillAmount, 0.25f);

    std::vector<std::string> log;
    // Log lines go into the vector until Capture(nullptr), which has to come before the vector
    // goes out of scope.
    eng::Log::Capture(&log);
    slider->Init(3, 0);
    eng::Log::Capture(nullptr);
    EXPECT_EQ(log, (std::vector<std::string>{"max value can't be zero!!"}));
    // A refused Init leaves the earlier maximum in force, which is why 50 below still gives a fill
    // of 0.5.
    EXPECT_FLOAT_EQ(slider->Max, 100.f);

    slider->SetValue(50);
    EXPECT_FLOAT_EQ(instant->fillAmount, 0.5f);
    // The second fill is still on its way from 0.25 after 0.2 s and has arrived after 0.5 s, while
    // the first one jumped at once.
    world.RunFor(0.2f, kDt);
    EXPECT_LT(follow->fillAmount, 0.5f);
    world.RunFor(0.3f, kDt);
    EXPECT_FLOAT_EQ(follow->fillAmount, 0.5f);
    EXPECT_EQ(label->text, "50/100");
    // Both numbers are exact halves: 2.5 becomes 2 and 10.5 becomes 10. Rounding halves upwards
    // would give 3/11.
    EXPECT_EQ(slider->TextFor(2.5f, 10.5f), "2/10") << "halves round to the even neighbour";
}

}  // namespace

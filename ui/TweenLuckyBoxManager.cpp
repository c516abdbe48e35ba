/*
 * Plays the lucky box as a chain in which the end of one tween starts the next step: Run slides
 * the title in, OpenBox grows and shakes the box, and FadeOut shrinks it and calls EndCallback.
 * Since only these completions move it on, both TransTitle and TransBox must be set for the
 * callback to be reached.
 */
#include "ui/TweenLuckyBoxManager.h"

#include "platform/tween/TransformTweens.h"

namespace {
constexpr glm::vec3 kTitleFrom{-1200.f, 378.5f, 0.f};
constexpr glm::vec3 kTitleShown{0.f, 700.f, 0.f};
constexpr glm::vec3 kTitleGone{1200.f, 1021.5f, 0.f};
constexpr float kBoxDelay = 1.f;
constexpr glm::vec3 kShakeDegrees{20.f, 20.f, 20.f};
}  // namespace

// With the default durations the callback comes after about 4.5 s: title 0.5, wait 1, growth 0.5,
// shaking 2, exit 0.5.
void TweenLuckyBoxManager::Run(Method::FunctionVoid endCallback) {
    EndCallback = std::move(endCallback);
    eng::Ref<TweenLuckyBoxManager> self(this);
    if (eng::Transform* title = TransTitle.get()) {
        title->setLocalPosition(kTitleFrom);
        eng::LocalMove(title, kTitleShown, FadeInOutDuration).SetEase(eng::Ease::OutBack).OnComplete([self] {
            if (TweenLuckyBoxManager* m = self.get()) m->OpenBox();
        });
    }
    // Keeps the box invisible until OpenBox grows it from zero.
    if (eng::Transform* box = TransBox.get()) box->setLocalScale(glm::vec3(0.f));
}

void TweenLuckyBoxManager::OpenBox() {
    eng::Transform* box = TransBox.get();
    if (!box) return;
    eng::Ref<TweenLuckyBoxManager> self(this);
    eng::ScaleTo(box, LuckyBoxTargetScale, FadeInOutDuration)
        .SetEase(CurveBoxFadeIn)
        .SetDelay(kBoxDelay)
        .OnComplete([self] {
            TweenLuckyBoxManager* m = self.get();
            eng::Transform* b = m ? m->TransBox.get() : nullptr;
            if (!b) return;
            eng::Random& random = m->world().random();
            // Both shakes last equally long, but only the scale shake carries a completion, so
            // FadeOut starts once.
            eng::ShakeRotation(b, m->LuckyBoxOpenDuration, kShakeDegrees, 10, 90.f, true, random.NextU32())
                .SetEase(eng::Ease::Linear);
            eng::ShakeScale(b, m->LuckyBoxOpenDuration, 0.8f, 7, 60.f, true, random.NextU32())
                .SetEase(eng::Ease::Linear)
                .OnComplete([self] {
                    if (TweenLuckyBoxManager* mm = self.get()) mm->FadeOut();
                });
        });
}

void TweenLuckyBoxManager::FadeOut() {
    if (eng::Transform* title = TransTitle.get())
        eng::LocalMove(title, kTitleGone, FadeInOutDuration).SetEase(eng::Ease::InBack);
    eng::Transform* box = TransBox.get();
    if (!box) return;
    eng::Ref<TweenLuckyBoxManager> self(this);
    eng::ScaleTo(box, 0.f, FadeInOutDuration).SetEase(eng::Ease::InBack).OnComplete([self] {
        TweenLuckyBoxManager* m = self.get();
        if (!m) return;
        if (eng::Transform* b = m->TransBox.get()) b->setLocalScale(glm::vec3(0.f));
        // Moved out and cleared before the call, so a callback that starts Run again does not have
        // its new callback wiped.
        Method::FunctionVoid done = std::move(m->EndCallback);
        m->EndCallback = nullptr;
        if (done) done();
    });
}

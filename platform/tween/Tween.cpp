/*
 * Applies handle calls to the manager's slot, after resolving the handle by slot and generation so
 * that a stale one changes nothing. Settings that Promote copies into the fast stepping data go
 * through ResolveToChange; the id, delay and completion step are not among them and use Resolve.
 */
#include "platform/tween/Tween.h"

#include <algorithm>
#include <cmath>

#include "platform/tween/TweenManager.h"

namespace eng {

Tween Tween::SetId(const TweenId& id) const {
    if (auto* h = manager_ ? manager_->Resolve(*this) : nullptr) manager_->SetId(slot_, *h, id);
    return *this;
}

Tween Tween::SetEase(Ease ease) const {
    if (auto* h = manager_ ? manager_->ResolveToChange(*this) : nullptr) {
        h->ease = ease;
        // A curve takes precedence over the standard ease, so it must go. It is emptied along with
        // its flag because Clear resets the curve only while the flag is set.
        if (h->flags & TweenManager::kCurve) {
            h->flags &= static_cast<uint8_t>(~TweenManager::kCurve);
            manager_->ColdAt(slot_).curve = AnimationCurve();
        }
    }
    return *this;
}

Tween Tween::SetEase(const AnimationCurve& curve) const {
    if (curve.empty()) return *this;
    if (auto* h = manager_ ? manager_->ResolveToChange(*this) : nullptr) {
        h->flags |= TweenManager::kCurve;
        manager_->ColdAt(slot_).curve = curve;
    }
    return *this;
}

Tween Tween::SetLoops(int loops, LoopType type) const {
    if (auto* h = manager_ ? manager_->ResolveToChange(*this) : nullptr) {
        h->loops = loops < 0 ? -1 : std::max(loops, 1);
        h->loopType = type;
    }
    return *this;
}

Tween Tween::SetDelay(float seconds) const {
    // A delay is stored as negative time, which Step counts up to zero. With 0.2 s, a first step
    // of 0.25 s starts the tween 0.05 s in.
    if (auto* h = manager_ ? manager_->Resolve(*this) : nullptr)
        if (!(h->flags & TweenManager::kStarted))
            manager_->RunAt(slot_).time = std::isfinite(seconds) && seconds > 0.f ? -seconds : 0.f;
    return *this;
}

Tween Tween::SetLink(Ref<Object> target) const {
    if (auto* h = manager_ ? manager_->ResolveToChange(*this) : nullptr) {
        const bool linked = static_cast<bool>(target);
        manager_->ColdAt(slot_).link = target;
        // A target that tests false removes the link.
        if (linked) {
            h->flags |= TweenManager::kLinked;
        } else {
            h->flags &= static_cast<uint8_t>(~TweenManager::kLinked);
        }
    }
    return *this;
}

Tween Tween::SetUnscaledTime(bool unscaled) const {
    if (auto* h = manager_ ? manager_->ResolveToChange(*this) : nullptr) {
        if (unscaled) {
            h->flags |= TweenManager::kUnscaled;
        } else {
            h->flags &= static_cast<uint8_t>(~TweenManager::kUnscaled);
        }
    }
    return *this;
}

Tween Tween::SetOnComplete(TweenCallback step) const {
    if (auto* h = manager_ ? manager_->Resolve(*this) : nullptr) {
        manager_->ColdAt(slot_).complete = std::move(step);
        h->flags |= TweenManager::kHasComplete;
    }
    return *this;
}

bool Tween::IsActive() const {
    const auto* h = manager_ ? manager_->Resolve(*this) : nullptr;
    // A destroyed link target is noticed only at a step or visit, so it is checked here too.
    return h && manager_->LinkAlive(slot_, *h);
}

bool Tween::IsPlaying() const {
    const auto* h = manager_ ? manager_->Resolve(*this) : nullptr;
    return h && manager_->LinkAlive(slot_, *h) && manager_->RunAt(slot_).time >= 0.f;
}

void Tween::Kill() const {
    // The slot is not freed here but by a later Update or the destructor, so a step may kill
    // tweens during the sweep.
    if (auto* h = manager_ ? manager_->Resolve(*this) : nullptr) manager_->MarkDone(slot_, *h);
}

void Tween::Complete() const {
    if (auto* h = manager_ ? manager_->Resolve(*this) : nullptr) {
        // While busy, Update returns at once, so a completion step that calls it cannot clear this
        // slot under Finish.
        TweenManager::BusyScope busy(manager_->busy_);
        manager_->Finish(slot_, *h);
    }
}

}  // namespace eng

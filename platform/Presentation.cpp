/*
 * Keeps the timed playback state of audio, particles and animators, and answers camera, animator
 * and button requests. A component enters through Presentation::Register, which files it in typed
 * lists. Starting a source or particle system also puts it on a list of playing ones, guarded by
 * its listed_ flag so that it appears there once. Each Presentation::Advance moves those playing
 * lists and the animators forward and drops what has stopped. Compact removes dead components from
 * every list, and has to run while their memory can still be read.
 */
#include "platform/Presentation.h"

#include <algorithm>
#include <cmath>

#include "platform/GameObject.h"
#include "platform/Transform.h"
#include "platform/World.h"

namespace eng {

GameObject* CreateUiNode(World& world, const std::string& name, Transform* parent, glm::vec2 anchoredPosition,
                         glm::vec2 size) {
    GameObject* go = world.CreateGameObject(name, parent);
    auto* rect = go->AddComponent<RectTransform>();
    rect->anchoredPosition = anchoredPosition;
    rect->sizeDelta = size;
    // The position is copied once, with z at 0; a later change to anchoredPosition does not move
    // the transform through this function.
    go->transform()->setLocalPosition({anchoredPosition.x, anchoredPosition.y, 0.f});
    return go;
}

namespace {
struct MainCameraCache {
    Ref<Camera> camera;
};
}  // namespace

Camera* Camera::main() {
    World* w = World::CurrentOrNull();
    if (!w) return nullptr;
    auto& cache = w->Statics<MainCameraCache>();
    // The cached camera is checked again on each call, because it may since have been disabled or
    // retagged. While it still qualifies it stays the main one, and no search is made.
    if (Camera* c = cache.camera.get(); c && c->isActiveAndEnabled() && c->CompareTag("MainCamera")) return c;
    std::vector<Camera*> cams;
    w->FindObjectsOfType<Camera>(cams);
    for (Camera* c : cams)
        if (c->CompareTag("MainCamera")) {
            cache.camera = c;
            return c;
        }
    return nullptr;
}

float Camera::aspect() const {
    const Input& in = world().input();
    // A screen height of 0 gives a square aspect instead of a division by zero.
    return in.screenHeight() > 0 ? static_cast<float>(in.screenWidth()) / static_cast<float>(in.screenHeight()) : 1.f;
}

glm::vec3 Camera::WorldToScreenPoint(glm::vec3 p) const {
    const Input& in = world().input();
    const Transform* t = transform();
    // Undoing the camera's position and rotation gives camera space; the transform's scale plays
    // no part.
    const glm::vec3 local = glm::inverse(t->rotation()) * (p - t->position());
    const float halfH = orthographicSize, halfW = orthographicSize * aspect();
    // Maps -half..+half to 0..pixels. With orthographicSize 5 on an 800x600 screen, local.y 2.5
    // gives (0.5 + 1) * 0.5 * 600 = 450.
    return {(local.x / halfW + 1.f) * 0.5f * static_cast<float>(in.screenWidth()),
            (local.y / halfH + 1.f) * 0.5f * static_cast<float>(in.screenHeight()), local.z};
}

// The inverse of WorldToScreenPoint, in reverse order: pixels to camera space, then rotation, then
// position. On that 800x600 screen, y 450 returns to local.y 2.5.
glm::vec3 Camera::ScreenToWorldPoint(glm::vec3 s) const {
    const Input& in = world().input();
    const Transform* t = transform();
    const float halfH = orthographicSize, halfW = orthographicSize * aspect();
    const glm::vec3 local{(s.x / static_cast<float>(in.screenWidth()) * 2.f - 1.f) * halfW,
                          (s.y / static_cast<float>(in.screenHeight()) * 2.f - 1.f) * halfH, s.z};
    return t->position() + t->rotation() * local;
}

// Restarts a source that is already playing, and counts that as another play. A negative delay
// counts as none.
void AudioSource::PlayDelayed(float delaySeconds) {
    playing_ = true;
    delay_ = std::max(0.f, delaySeconds);
    time_ = 0.f;
    ++playCount_;
    // A source stopped and replayed before the next Advance is still on the list, so the flag
    // prevents a second entry that would advance it twice per frame.
    if (!listed_) {
        listed_ = true;
        world().presentation().playingAudio_.push_back(this);
    }
}

// The list entry and listed_ stay as they are; the next Presentation::Advance removes the entry.
void AudioSource::Stop() {
    playing_ = false;
    delay_ = 0.f;
    time_ = 0.f;
}

void AudioSource::Advance(float dt) {
    if (!playing_) return;
    if (delay_ > 0.f) {
        delay_ -= dt;
        if (delay_ > 0.f) return;
        // The part of the step beyond the delay counts as playback: with 0.1 s of delay left and a
        // dt of 0.25, time_ moves by 0.15.
        dt = -delay_;
        delay_ = 0.f;
    }
    time_ += dt;
    const float length = clip ? clip->length : 0.f;
    // Without a clip the length is 0, so a non-looping source stops on the first step that gets
    // past its delay.
    if (!loop && time_ >= length) Stop();
    // Subtracting keeps the overshoot: a 2 s loop at 4.5 s continues from 0.5. The length check
    // keeps a zero-length clip from looping here forever.
    if (loop && length > 0.f)
        while (time_ >= length) time_ -= length;
}

void ParticleSystem::Play() {
    // Unlike an audio source, a playing system is not restarted, and playCount_ counts real starts
    // only.
    if (playing_) return;
    playing_ = true;
    time_ = 0.f;
    ++playCount_;
    if (!listed_) {
        listed_ = true;
        world().presentation().playing_.push_back(this);
    }
}

void ParticleSystem::Stop() {
    playing_ = false;
    time_ = 0.f;
}

void ParticleSystem::Advance(float dt) {
    if (!playing_) return;
    time_ += dt;
    if (!looping && time_ >= duration) Stop();
}

int Animator::stateCount() const {
    return static_cast<int>(controller ? controller->clips.size() : states.size());
}

const std::string& Animator::stateName(int index) const {
    // An index out of range throws std::out_of_range, from either list.
    return controller ? controller->clips.at(static_cast<size_t>(index)).name : states.at(static_cast<size_t>(index));
}

bool Animator::HasState(const std::string& state) const {
    for (int i = 0; i < stateCount(); ++i)
        if (stateName(i) == state) return true;
    return false;
}

float Animator::stateLength(const std::string& state) const {
    if (!controller) return 0.f;
    for (const AnimationClip& clip : controller->clips)
        if (clip.name == state) return clip.length;
    return 0.f;
}

float Animator::longestStateLength() const {
    float longest = 0.f;
    if (controller)
        for (const AnimationClip& clip : controller->clips) longest = std::max(longest, clip.length);
    return longest;
}

bool Animator::Play(const std::string& state, float normalizedTime) {
    if (!std::isfinite(normalizedTime) || normalizedTime < 0.f || !HasState(state)) return false;
    current_ = state;
    // A 2 s state with normalizedTime 0.25 starts at 0.5 s. Values above 1 are accepted and start
    // past the end. Without a controller the length is 0, so the time is always 0.
    time_ = normalizedTime * stateLength(state);
    return true;
}

bool Button::Click() {
    if (!interactable || !isActiveAndEnabled()) return false;
    for (size_t i = 0; i < onClick.size(); ++i)
        if (onClick[i]) onClick[i]();
    return true;
}

namespace {
// One bit per list, so a type's memberships combine in a single byte.
enum PresentationList : uint8_t {
    kAudioList = 1,
    kParticleList = 2,
    kAnimatorList = 4,
    kMeshList = 8,
    kCameraList = 16,
    kGraphicList = 32,
    kLightList = 64,
};
}  // namespace

uint8_t Presentation::ListsOf(Component* c) {
    // Gives the most derived type only once the object is fully constructed, so registration has
    // to come after the constructor.
    const std::type_info& type = typeid(*c);
    // By address, since comparing type_info objects compares their names; a type with a
    // second type_info (from another shared library) just gets a second entry.
    for (const TypeLists& known : typeLists_)
        if (known.type == &type) return known.lists;
    uint8_t lists = 0;
    if (dynamic_cast<AudioSource*>(c)) lists |= kAudioList;
    if (dynamic_cast<ParticleSystem*>(c)) lists |= kParticleList;
    if (dynamic_cast<Animator*>(c)) lists |= kAnimatorList;
    // These four are tried only when no timed list matched, and the first match wins.
    if (lists == 0) {
        if (dynamic_cast<MeshRenderer*>(c)) lists = kMeshList;
        else if (dynamic_cast<Camera*>(c)) lists = kCameraList;
        else if (dynamic_cast<Graphic*>(c)) lists = kGraphicList;
        else if (dynamic_cast<Light*>(c)) lists = kLightList;
    }
    // Types that join no list are remembered too, with 0, which spares them the casts next time.
    typeLists_.push_back({&type, lists});
    return lists;
}

void Presentation::Register(Component* c) {
    const uint8_t lists = ListsOf(c);
    if (lists == 0) return;
    if (lists & kAudioList) {
        audio_.push_back(static_cast<AudioSource*>(c));
        ++version_;
        // Room for every registered source is made here, so starting one need not reallocate.
        // Doubling spreads the cost: a fifth source with capacity 4 reserves 10.
        if (playingAudio_.capacity() < audio_.size()) playingAudio_.reserve(2 * audio_.size());
    }
    if (lists & kParticleList) {
        particles_.push_back(static_cast<ParticleSystem*>(c));
        ++version_;
        if (playing_.capacity() < particles_.size()) playing_.reserve(2 * particles_.size());
    }
    if (lists & kAnimatorList) animators_.push_back(static_cast<Animator*>(c)), ++version_;
    if (lists & kMeshList) meshes_.push_back(static_cast<MeshRenderer*>(c)), ++version_;
    if (lists & kCameraList) cameras_.push_back(static_cast<Camera*>(c)), ++version_;
    if (lists & kGraphicList) graphics_.push_back(static_cast<Graphic*>(c)), ++version_;
    if (lists & kLightList) lights_.push_back(static_cast<Light*>(c)), ++version_;
}

void Presentation::Advance(float scaledDt, float unscaledDt) {
    // Only playing sources and systems advance: the stopped ones (most of a pool) are not visited.
    size_t kept = 0;
    // Advancing stops a source or a system at most; it never destroys one.
    for (size_t i = 0; i < playingAudio_.size(); ++i) {
        AudioSource* a = playingAudio_[i];
        if (a->IsAlive()) {
            a->Advance(unscaledDt);
            if (a->isPlaying()) {
                // Survivors move down in place and keep their order: if B stops in A, B, C, then A
                // and C remain and kept is 2.
                playingAudio_[kept++] = a;
                continue;
            }
        }
        // Clearing the flag lets the next play put the source back on the list.
        a->listed_ = false;
    }
    playingAudio_.resize(kept);
    kept = 0;
    for (size_t i = 0; i < playing_.size(); ++i) {
        ParticleSystem* p = playing_[i];
        if (p->IsAlive() && p->isPlaying()) {
            // A playing system on an inactive object keeps its place and its time, but does not
            // advance.
            if (p->gameObject()->activeInHierarchy()) p->Advance(scaledDt);
            if (p->isPlaying()) {
                playing_[kept++] = p;
                continue;
            }
        }
        p->listed_ = false;
    }
    playing_.resize(kept);
    for (Animator* m : animators_)
        if (m->IsAlive() && m->enabled() && m->gameObject()->activeInHierarchy()) m->Advance(scaledDt);
}

void Presentation::Compact() {
    auto dead = [](const Component* c) { return !c->IsAlive(); };
    auto sweep = [&](auto& list) {
        const size_t before = list.size();
        list.erase(std::remove_if(list.begin(), list.end(), dead), list.end());
        // The version changes only when something was removed, so readers need not refresh after
        // an empty sweep.
        if (list.size() != before) ++version_;
    };
    sweep(audio_);
    // The playing lists are not exposed to readers, so they are cleared without touching version_.
    playingAudio_.erase(std::remove_if(playingAudio_.begin(), playingAudio_.end(), dead), playingAudio_.end());
    sweep(particles_);
    playing_.erase(std::remove_if(playing_.begin(), playing_.end(), dead), playing_.end());
    sweep(animators_);
    sweep(meshes_);
    sweep(cameras_);
    sweep(graphics_);
    sweep(lights_);
}

}  // namespace eng

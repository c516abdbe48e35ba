#include "presentation/GameCameraManager.h"

#include <algorithm>
#include <cmath>
#include <cstring>

#include "library/GameUtility.h"
#include "platform/tween/TransformTweens.h"
#include "presentation/ResourceManager.h"

namespace {

constexpr int kBgPieceCount = 3;

glm::vec3 Lerp(glm::vec3 from, glm::vec3 to, float k) { return from + (to - from) * k; }

// Bit for bit, so that +0 and -0 (which the trigonometry tells apart) are different inputs.
template <class V>
bool SameBits(const V& a, const V& b) {
    // A byte comparison also treats a NaN as equal to the same NaN, which operator== would not.
    return std::memcmp(&a, &b, sizeof(V)) == 0;
}

// Null stands for a theme without an entry, and the caller then leaves the renderer's present
// material alone.
template <class List>
eng::Material* MaterialAt(const List& list, int index) {
    if (GameUtility::OutOfRange(index, list)) return nullptr;
    return list[static_cast<size_t>(index)];
}

}  // namespace

void GameCameraManager::Awake() {
    Cam = GetComponent<eng::Camera>();
    eng::Transform* t = transform();
    // No target is needed here: with the default offset the camera starts at (0, 1.25, -2), a
    // quarter unit above the lobby framing of a target at the origin.
    t->setPosition(LobbyTargetPosition + glm::vec3(0.f, 0.25f, 0.f));
    t->setEulerAngles(LobbyTargetEulerAngle);
    if (eng::Camera* cam = Cam.get()) cam->orthographicSize = LobbyOrthographCamSize;
    // The lobby screen puts the camera into lobby framing before the first frame.
    IsLobbyMode_ = false;
}

void GameCameraManager::Start() { ScrollBackground(); }

glm::vec3 GameCameraManager::GetTargetPosition(bool isLobby) const {
    const glm::vec3 target = Target ? Target->position() : glm::vec3(0.f);
    return target + (isLobby ? LobbyTargetPosition : InGameTargetPosition);
}

void GameCameraManager::LateUpdate() {
    // Last frame's tremor comes off first, so the follow eases from the true pose.
    if (shakeApplied_ != glm::vec3(0.f)) {
        transform()->setPosition(transform()->position() - shakeApplied_);
        shakeApplied_ = glm::vec3(0.f);
    }
    Follow();
    if (IsShaking()) ApplyShake(world().time().deltaTime);
}

void GameCameraManager::Shake(float duration, float strength) {
    shakeTime_ = 0.f;
    shakeDuration_ = std::max(0.f, duration);
    shakeStrength_ = strength;
}

void GameCameraManager::ApplyShake(float dt) {
    shakeTime_ += dt;
    if (!IsShaking()) return;
    // Two incommensurate wobbles across and up the view, fading with the square of the
    // time left: a jolt that settles rather than a regular swing.
    const float left = 1.f - shakeTime_ / shakeDuration_;
    const float amount = shakeStrength_ * left * left;
    constexpr float kTau = 6.2831853f;
    // Scaled so that the two together never reach farther than the strength.
    const glm::vec3 local =
        glm::vec3(std::sin(shakeTime_ * kTau * 17.f), std::sin(shakeTime_ * kTau * 13.f + 1.f), 0.f) * 0.7071f;
    shakeApplied_ = transform()->rotation() * (local * amount);
    transform()->setPosition(transform()->position() + shakeApplied_);
}

void GameCameraManager::Follow() {
    eng::Camera* cam = Cam.get();
    if (!cam || !Target) return;
    // At three frames a second or fewer the framing is reached in one frame.
    const float k = std::min(1.f, 3.f * world().time().deltaTime);
    const float size = IsLobbyMode_ ? LobbyOrthographCamSize : InGameOrthographCamSize;
    const glm::vec3 euler = IsLobbyMode_ ? LobbyTargetEulerAngle : InGameTargetEulerAngle;
    eng::Transform* t = transform();
    cam->orthographicSize += (size - cam->orthographicSize) * k;
    // A root camera's world pose is its local one; reading that spares rebuilding the world
    // matrix that this frame's own move has just made stale, which nothing else reads.
    const bool root = t->parent() == nullptr;
    const glm::vec3 from = root ? t->localPosition() : t->position();
    const glm::quat rotation = root ? t->localRotation() : t->rotation();
    t->setPosition(Lerp(from, GetTargetPosition(IsLobbyMode_), k));
    t->setRotation(RotationOf(Lerp(EulerOf(rotation), euler, k)));
}

glm::vec3 GameCameraManager::EulerOf(const glm::quat& rotation) {
    if (!readBack_.valid || !SameBits(readBack_.rotation, rotation))
        readBack_ = {rotation, eng::QuatToEuler(rotation), true};
    return readBack_.euler;
}

// Keyed the other way round from EulerOf: here euler is the input and rotation the result, so the
// two memos cannot share one entry.
glm::quat GameCameraManager::RotationOf(glm::vec3 euler) {
    if (!built_.valid || !SameBits(built_.euler, euler)) built_ = {eng::EulerToQuat(euler), euler, true};
    return built_.rotation;
}

void GameCameraManager::SetCamMode(bool isLobbyMode) {
    IsLobbyMode_ = isLobbyMode;
    if (shakeApplied_ != glm::vec3(0.f)) transform()->setPosition(transform()->position() - shakeApplied_);
    shakeApplied_ = glm::vec3(0.f);
    shakeDuration_ = 0.f;
    if (eng::GameObject* img = GoBgImg.get()) img->SetActive(!isLobbyMode);
    if (!Target) return;
    if (eng::Camera* cam = Cam.get())
        cam->orthographicSize = isLobbyMode ? LobbyOrthographCamSize : InGameOrthographCamSize;
    transform()->setPosition(GetTargetPosition(isLobbyMode));
    transform()->setEulerAngles(isLobbyMode ? LobbyTargetEulerAngle : InGameTargetEulerAngle);
}

void GameCameraManager::SetTheme(int theme) {
    const int index = theme - 1;
    ResourceManager* res = ResourceManager::Instance();
    if (!res) return;
    if (eng::Renderer* gradient = RenderBgGradient.get())
        if (eng::Material* m = MaterialAt(res->MatBgGradientList, index)) {
            gradient->setSharedMaterial(m);
            // The clear colour, and with it the haze and the ambient light, take the sky's.
            if (eng::Camera* cam = Cam.get()) cam->backgroundColor = m->color();
        }
    eng::Material* img = MaterialAt(res->MatBgImgList, index);
    if (!img) return;
    for (const auto& pieceRef : TransBgList) {
        eng::Transform* piece = pieceRef.get();
        if (!piece) continue;
        if (auto* own = piece->GetComponent<eng::Renderer>()) own->setSharedMaterial(img);
        std::vector<eng::Renderer*> renderers;
        piece->gameObject()->GetComponentsInChildren<eng::Renderer>(renderers, true);
        for (eng::Renderer* r : renderers) r->setSharedMaterial(img);
    }
}

void GameCameraManager::ScrollBackground() {
    const float step = kBgPieceLength;
    // Set once a live piece has taken the completion callback. A callback on each piece would
    // rotate the list and start new tweens several times per round.
    bool carried = false;
    for (size_t i = 0; i < TransBgList.size(); ++i) {
        eng::Transform* piece = TransBgList[i].get();
        if (!piece) continue;
        eng::Tween tween = eng::LocalMoveZ(world().tweens(), piece, piece->localPosition().z - step, BgTweenDuration)
                               .SetEase(eng::Ease::Linear);
        if (carried) continue;
        // The first piece closes the cycle: the rearmost piece jumps ahead of the other two.
        carried = true;
        // The callback runs a whole tween later, so it holds a Ref and an index and tests both
        // again: the manager may be gone or the list shorter by then.
        tween.OnComplete([self = eng::Ref<GameCameraManager>(this), i] {
            GameCameraManager* mng = self.get();
            if (!mng || i >= mng->TransBgList.size()) return;
            // Copied before the erase below, which destroys the list's own entry.
            eng::Ref<eng::Transform> front = mng->TransBgList[i];
            // Pieces that began at z 0, 21.95 and 43.9 now stand at -21.95, 0 and 21.95; adding
            // 65.85 puts the first at 43.9, one length beyond the last.
            if (eng::Transform* p = front.get())
                p->setLocalPosition(p->localPosition() + glm::vec3(0.f, 0.f, kBgPieceLength * kBgPieceCount));
            mng->TransBgList.erase(mng->TransBgList.begin() + static_cast<std::ptrdiff_t>(i));
            mng->TransBgList.push_back(front);
            mng->ScrollBackground();
        });
    }
}

#pragma once
// The orthographic main camera: eases after its target with a lobby and an in-game
// framing, scrolls the background pieces and dresses them with the theme's materials.
#include <glm/glm.hpp>
#include <vector>

#include "platform/Presentation.h"
#include "platform/World.h"

class GameCameraManager : public eng::Behaviour {
public:
    float InGameOrthographCamSize = 6.f;
    glm::vec3 InGameTargetPosition{0.f, 10.f, -7.5f};
    glm::vec3 InGameTargetEulerAngle{40.f, 0.f, 0.f};
    float LobbyOrthographCamSize = 2.2f;
    glm::vec3 LobbyTargetPosition{0.f, 1.f, -2.f};
    glm::vec3 LobbyTargetEulerAngle{25.f, 0.f, 0.f};
    eng::Ref<eng::GameObject> GoBgGradient;
    eng::Ref<eng::GameObject> GoBgImg;
    float BgTweenDuration = 60.f;
    std::vector<eng::Ref<eng::Transform>> TransBgList;
    eng::Ref<eng::Renderer> RenderBgGradient;

    static constexpr float kBgPieceLength = 21.95f;

    void SetTarget(eng::Transform* target) { Target = target; }
    eng::Transform* GetTarget() const { return Target.get(); }
    void SetCamMode(bool isLobbyMode);
    // Also gives the camera the gradient's colour as its background, so the haze and the
    // ambient light that follow the background match the theme's sky.
    void SetTheme(int theme);
    glm::vec3 GetTargetPosition(bool isLobby) const;
    // A short tremor over whatever the camera does (following or frozen), fading out over
    // `duration` seconds; afterwards the camera stands exactly where it would have without.
    // A framing switch ends it at once.
    void Shake(float duration, float strength);
    bool IsShaking() const { return shakeTime_ < shakeDuration_; }
    bool IsLobbyMode() const { return IsLobbyMode_; }

    // What the camera follows; none freezes the camera. Callers may also assign it directly.
    eng::Ref<eng::Transform> Target;

protected:
    void Awake() override;
    void Start() override;
    void LateUpdate() override;

private:
    void ScrollBackground();
    void Follow();
    void ApplyShake(float dt);
    glm::vec3 EulerOf(const glm::quat& rotation);
    glm::quat RotationOf(glm::vec3 euler);
    eng::Ref<eng::Camera> Cam;
    // The last Euler read-back and the last rotation built from Euler angles, by their exact
    // inputs: a settled camera converts the same values every frame, and both conversions
    // are pure, so a repeat is answered without the trigonometry.
    struct EulerMemo {
        glm::quat rotation{1.f, 0.f, 0.f, 0.f};
        glm::vec3 euler{0.f};
        bool valid = false;
    };
    EulerMemo readBack_;
    EulerMemo built_;
    bool IsLobbyMode_ = true;
    float shakeTime_ = 0.f;
    float shakeDuration_ = 0.f;
    float shakeStrength_ = 0.f;
    glm::vec3 shakeApplied_{0.f};  // the offset this frame's shake added to the position
};

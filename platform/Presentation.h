#pragma once
// Presentation state as data: renderers, cameras, audio sources, particle effects,
// animators and UI. The headless backend keeps the timed parts honest in step 8 of the
// world frame: an audio source stops after its clip unless it loops (audio runs on
// unscaled time, as sound does not slow down with the game), a particle effect plays for
// its duration (scaled time), an animator's state time advances by its speed. A drawing or
// sound backend reads the same state; game code never talks to a backend.
#include <cstdint>
#include <functional>
#include <glm/glm.hpp>
#include <string>
#include <typeinfo>
#include <vector>

#include "platform/Component.h"
#include "platform/Resources.h"

namespace eng {

class World;

// ---- Rendering -------------------------------------------------------------------------

// A simple shape as a renderer can draw it: a unit shape scaled by the object's transform
// and by size, tinted by the shared material's "_Color".
enum class MeshShape { Box, Sphere, Cylinder, Cone, Quad, Plane, Capsule };

class Renderer : public Behaviour {
public:
    Material* sharedMaterial() const { return sharedMaterial_; }
    void setSharedMaterial(Material* m) { sharedMaterial_ = m; }
    // The draw order among renderers (lower first); -1 keeps the material's own order.
    int renderQueue = -1;

private:
    Material* sharedMaterial_ = nullptr;
};

class MeshRenderer : public Renderer {
public:
    MeshShape shape = MeshShape::Box;
    glm::vec3 size{1.f};
    glm::vec3 offset{0.f};
};

class Camera : public Behaviour {
public:
    bool orthographic = true;
    float orthographicSize = 5.f;
    float nearClip = 0.1f, farClip = 200.f;
    Color backgroundColor{0.4f, 0.6f, 0.9f, 1.f};
    // The first enabled camera tagged "MainCamera" in the current world.
    static Camera* main();
    // Screen points are in pixels from the bottom-left corner; z is the distance along
    // the camera's forward axis.
    glm::vec3 WorldToScreenPoint(glm::vec3 world) const;
    glm::vec3 ScreenToWorldPoint(glm::vec3 screen) const;
    float aspect() const;
};

// A directional light, the scene's sun: it shines along its transform's forward axis (+z),
// so turning its object aims it. A drawing backend lights the scene by the first active one;
// without one the scene has only the ambient light of its sky.
class Light : public Behaviour {
public:
    Color color{1.f, 1.f, 1.f, 1.f};
    float intensity = 1.f;
};

// ---- Audio -----------------------------------------------------------------------------

struct AudioClip {
    std::string name;
    float length = 1.f;  // seconds
};

class AudioSource : public Behaviour {
public:
    const AudioClip* clip = nullptr;
    bool loop = false;
    float volume = 1.f;
    bool mute = false;
    // When voices run short, a lower value keeps its voice: 0 most important, 256 least.
    int priority = 128;

    void Play() { PlayDelayed(0.f); }
    // Playing (isPlaying) from the call; audible once the delay has passed.
    void PlayDelayed(float delaySeconds);
    void Stop();
    bool isPlaying() const { return playing_; }
    bool audible() const { return playing_ && delay_ <= 0.f && !mute; }
    float playbackTime() const { return time_; }
    int playCount() const { return playCount_; }
    // Seconds left before a delayed start is heard; 0 once it sounds or when stopped.
    float delayRemaining() const { return delay_; }

    void Advance(float unscaledDt);
    void OnDisable() override { Stop(); }

private:
    friend class Presentation;
    bool playing_ = false;
    bool listed_ = false;  // in the presentation's list of playing sources
    float delay_ = 0.f;
    float time_ = 0.f;
    int playCount_ = 0;
};

// ---- Particles -------------------------------------------------------------------------

class ParticleSystem : public Behaviour {
public:
    // How long the system emits from Play (seconds); the clockwork stops a non-looping
    // system once this has passed.
    float duration = 1.f;
    // What each particle is given when emitted: it appears startDelay after Play and lives
    // startLifetime. Together they say how long an effect's particles take to show and
    // fade, which is what a caller waits for before reusing the effect.
    float startDelay = 0.f;
    float startLifetime = 1.f;
    bool looping = false;
    bool playOnAwake = false;
    float emissionRate = 10.f;
    Color startColor = Color::White();

    // Starts playing unless it already plays.
    void Play();
    void Stop();
    bool isPlaying() const { return playing_; }
    float playbackTime() const { return time_; }
    int playCount() const { return playCount_; }

    void Advance(float scaledDt);
    void OnEnable() override {
        if (playOnAwake) Play();
    }
    void OnDisable() override { Stop(); }

private:
    friend class Presentation;
    bool playing_ = false;
    bool listed_ = false;  // on the presentation's list of playing systems
    float time_ = 0.f;
    int playCount_ = 0;
};

// ---- Animation -------------------------------------------------------------------------

// One motion an animator can play: the state's name and how long one pass of it lasts.
struct AnimationClip {
    std::string name;
    float length = 0.f;  // seconds
};

// A set of clips that animators play from. Several animators may point at one controller,
// and an animator may be switched to another; whoever makes a controller keeps it alive
// for as long as an animator points at it.
struct AnimatorController {
    std::string name;
    std::vector<AnimationClip> clips;
};

class Animator : public Behaviour {
public:
    float speed = 1.f;
    // The state names of an animator without a controller; such states have no known length.
    std::vector<std::string> states{"Idle"};
    // When set, its clips are the animator's states (in order, with their lengths) and
    // `states` is not read.
    const AnimatorController* controller = nullptr;

    // The states it can play, by position in the controller's clips or in `states`.
    int stateCount() const;
    const std::string& stateName(int index) const;
    // One pass of the state in seconds; 0 without a controller or for an unknown name.
    float stateLength(const std::string& state) const;
    // The longest of its states; 0 without a controller.
    float longestStateLength() const;
    bool HasState(const std::string& state) const;

    // Plays a state by name from its start; an unknown name is ignored.
    void Play(const std::string& state) { Play(state, 0.f); }
    // Plays a known state from a point of its pass: 0 its start, 1 its end (the state's
    // length times normalizedTime in). False, and nothing changes, for an unknown state or
    // a negative or non-finite time.
    bool Play(const std::string& state, float normalizedTime);
    const std::string& currentState() const { return current_; }
    float stateTime() const { return time_; }
    void Advance(float scaledDt) { time_ += scaledDt * speed; }

private:
    std::string current_ = "Idle";
    float time_ = 0.f;
};

// ---- UI --------------------------------------------------------------------------------

class RectTransform : public Component {
public:
    glm::vec2 anchoredPosition{0.f};
    glm::vec2 sizeDelta{100.f, 100.f};
    glm::vec2 anchor{0.5f, 0.5f};
};

class Graphic : public Behaviour {
public:
    Color color = Color::White();
    // Whether the pointer stops at this graphic where it is drawn. A picture that catches
    // it presses its button (its own, or the nearest one above it) and otherwise blocks
    // what lies under it; one that does not (a mark, a glow, a dial drawn over a control)
    // lets a click through to whatever lies below, so a decoration never leaves a dead
    // spot on a control.
    bool raycastTarget = true;
};

// The plain UI text.
class Text : public Graphic {
public:
    std::string text;
    int fontSize = 36;
};

// The rich-text UI text kind (markup allowed in its text).
class RichText : public Graphic {
public:
    std::string text;
    int fontSize = 36;
};

class Image : public Graphic {
public:
    enum class Type { Simple, Sliced, Filled };
    const Sprite* sprite = nullptr;
    Type type = Type::Simple;
    float fillAmount = 1.f;
};

class Button : public Behaviour {
public:
    bool interactable = true;
    // The control a keyboard or pad chooses first on its screen, before any larger one.
    bool preferredFocus = false;
    std::vector<std::function<void()>> onClick;
    // Presses the button as a click on it would: only when active, enabled and interactable.
    bool Click();
};

// A new UI object under parent: a rect at the anchored position with the size, its
// transform placed to match so that world-space readers agree with the canvas.
GameObject* CreateUiNode(World& world, const std::string& name, Transform* parent, glm::vec2 anchoredPosition,
                         glm::vec2 size);

// ---- The headless backend's clockwork --------------------------------------------------

class Presentation {
public:
    void Register(Component* c);
    void Advance(float scaledDt, float unscaledDt);
    void Compact();

    // What a drawing or sound backend reads, in the order the components were added
    // (inactive and disabled ones included). Entries stay valid until the end-of-frame
    // reclaim; version() changes whenever a list does.
    const std::vector<AudioSource*>& audioSources() const { return audio_; }
    const std::vector<ParticleSystem*>& particleSystems() const { return particles_; }
    const std::vector<Animator*>& animators() const { return animators_; }
    const std::vector<MeshRenderer*>& meshRenderers() const { return meshes_; }
    const std::vector<Camera*>& cameras() const { return cameras_; }
    const std::vector<Light*>& lights() const { return lights_; }
    const std::vector<Graphic*>& graphics() const { return graphics_; }
    uint64_t version() const { return version_; }

private:
    std::vector<AudioSource*> audio_;
    std::vector<AudioSource*> playingAudio_;  // those playing, each once
    friend class AudioSource;
    std::vector<ParticleSystem*> particles_;
    std::vector<ParticleSystem*> playing_;  // those playing, in the order they started
    friend class ParticleSystem;
    std::vector<Animator*> animators_;
    std::vector<MeshRenderer*> meshes_;
    std::vector<Camera*> cameras_;
    std::vector<Light*> lights_;
    std::vector<Graphic*> graphics_;
    uint64_t version_ = 0;
    // Which lists a component type joins, found once per type: the casts that find it
    // compare type names up the class hierarchy, and a scene adds hundreds of components
    // of a few dozen types.
    struct TypeLists {
        const std::type_info* type;
        uint8_t lists;
    };
    std::vector<TypeLists> typeLists_;
    uint8_t ListsOf(Component* c);
};

}  // namespace eng

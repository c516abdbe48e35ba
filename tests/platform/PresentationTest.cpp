/*
 * Drives the engine's audio, particle, animator, camera, link and component list code through a
 * small eng::World and checks what can be read back from outside. Each test builds its own World,
 * and the timed ones advance it by hand in 0.1 s frames, so expected times follow from counting
 * frames rather than from a clock. The opener test is different: it starts real processes, polls
 * /proc through Children() and changes PATH and the log capture for the whole process, so it puts
 * both back before it ends.
 */
#include <gtest/gtest.h>
#include <unistd.h>

#include <chrono>
#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <thread>
#include <type_traits>
#include <vector>

#include "platform/Log.h"
#include "platform/Presentation.h"
#include "platform/World.h"
#include "tests/support/TempPath.h"

namespace {

TEST(Audio, StopsAfterItsClipUnlessLoopingAndCountsDelaysOnRealTime) {
    eng::World world;
    const eng::AudioClip clip{"click", 0.3f};
    auto* once = world.CreateGameObject("once")->AddComponent<eng::AudioSource>();
    auto* looping = world.CreateGameObject("loop")->AddComponent<eng::AudioSource>();
    once->clip = looping->clip = &clip;
    looping->loop = true;
    // The delay comes before the 0.3 s clip, so this source needs 0.5 s in all. After 0.1 s it is
    // playing but silent, after 0.4 s it is 0.2 s into the clip, and after 0.7 s it has ended. The
    // checks stay clear of the exact boundaries, where float rounding could decide the result.
    once->PlayDelayed(0.2f);
    looping->Play();
    world.time().timeScale = 0.f;  // sound keeps going while the game is paused
    world.Step(0.1f);
    EXPECT_TRUE(once->isPlaying());
    EXPECT_FALSE(once->audible());
    world.RunFrames(3, 0.1f);
    EXPECT_TRUE(once->audible());
    world.RunFrames(3, 0.1f);
    EXPECT_FALSE(once->isPlaying());
    EXPECT_TRUE(looping->isPlaying());
    looping->mute = true;
    EXPECT_TRUE(looping->isPlaying()) << "muting silences without stopping";
    // Deactivating the object stops even a looping source, and at once: no frame runs between this
    // call and the check.
    looping->gameObject()->SetActive(false);
    EXPECT_FALSE(looping->isPlaying());
}

// Only playing sources are visited each frame: one played again while playing, one stopped
// and played again within a frame, one that finished and plays again later and one destroyed
// while playing must each keep their own time.
TEST(Audio, ReplayedFinishedAndDestroyedSourcesKeepTheirTimes) {
    eng::World world;
    const eng::AudioClip clip{"click", 1.f};
    auto make = [&](const char* name) {
        auto* a = world.CreateGameObject(name)->AddComponent<eng::AudioSource>();
        a->clip = &clip;
        return a;
    };
    auto* replayed = make("replayed");
    auto* restarted = make("restarted");
    auto* doomed = make("doomed");
    // All three start together and run 0.3 s, so a source that wrongly kept its old time would
    // later read 0.5 instead of 0.2.
    for (auto* a : {replayed, restarted, doomed}) a->Play();
    world.RunFrames(3, 0.1f);
    // Play on a playing source starts it over, unlike Play on a particle system, which leaves a
    // running effect alone.
    replayed->Play();
    restarted->Stop();
    restarted->Play();
    // The pointer must not be used after this. What is tested is that the following frames run
    // without the destroyed source and leave the other two with correct times.
    world.Destroy(doomed->gameObject());
    world.RunFrames(2, 0.1f);
    EXPECT_NEAR(replayed->playbackTime(), 0.2f, 1e-5f) << "advanced once a frame, not once per Play";
    EXPECT_NEAR(restarted->playbackTime(), 0.2f, 1e-5f);
    // Nine more frames bring both sources to 1.1 s, past the 1 s clip, so they finish by
    // themselves rather than through Stop.
    world.RunFrames(9, 0.1f);
    EXPECT_FALSE(replayed->isPlaying());
    replayed->PlayDelayed(0.15f);
    // Two frames give 0.2 s, of which the delay uses 0.15, leaving 0.05 s of playback. The delay
    // ends in the middle of a frame, and the rest of that frame has to count towards the clip.
    world.RunFrames(2, 0.1f);
    EXPECT_TRUE(replayed->audible());
    EXPECT_NEAR(replayed->playbackTime(), 0.05f, 1e-5f) << "a finished source plays again when asked";
}

TEST(Particles, PlayForTheirDurationOnScaledTime) {
    eng::World world;
    auto* fx = world.CreateGameObject("fx")->AddComponent<eng::ParticleSystem>();
    fx->duration = 0.5f;
    fx->Play();
    fx->Play();
    EXPECT_EQ(fx->playCount(), 1) << "Play on a playing effect does not restart it";
    // 0.4 s is inside the 0.5 s duration, and the two frames after it reach 0.6 s, so neither
    // check lands on the end itself.
    world.RunFrames(4, 0.1f);
    EXPECT_TRUE(fx->isPlaying());
    world.RunFrames(2, 0.1f);
    EXPECT_FALSE(fx->isPlaying());
}

// Only playing systems are visited each frame; one stopped and played again, one held by an
// inactive object and one destroyed while playing must each still keep its own time.
TEST(Particles, RestartedHeldAndDestroyedSystemsKeepTheirTimes) {
    eng::World world;
    auto make = [&](const char* name) {
        auto* fx = world.CreateGameObject(name)->AddComponent<eng::ParticleSystem>();
        fx->duration = 1.f;
        return fx;
    };
    auto* restarted = make("restarted");
    auto* held = make("held");
    auto* doomed = make("doomed");
    for (auto* fx : {restarted, held, doomed}) fx->Play();
    world.RunFrames(3, 0.1f);
    restarted->Stop();
    restarted->Play();  // within one frame: still listed once, from zero
    // Switching off and on within one frame must still stop the system. If it had merely paused,
    // the Play below would be ignored and the time would read 0.5 s instead of 0.2.
    held->gameObject()->SetActive(false);
    held->gameObject()->SetActive(true);
    held->Play();
    world.Destroy(doomed->gameObject());
    world.RunFrames(2, 0.1f);
    EXPECT_NEAR(restarted->playbackTime(), 0.2f, 1e-5f);
    // The first Play and the one after Stop each count, since the system was not playing at either
    // call.
    EXPECT_EQ(restarted->playCount(), 2);
    EXPECT_NEAR(held->playbackTime(), 0.2f, 1e-5f) << "deactivation stopped it; it played again";
    world.RunFrames(9, 0.1f);
    EXPECT_FALSE(restarted->isPlaying());
    EXPECT_FALSE(held->isPlaying());
    restarted->Play();
    world.Step(0.1f);
    EXPECT_NEAR(restarted->playbackTime(), 0.1f, 1e-5f) << "a finished system plays again when asked";
}

TEST(AnimatorState, PlaysKnownStatesOnly) {
    eng::World world;
    auto* anim = world.CreateGameObject("a")->AddComponent<eng::Animator>();
    anim->states = {"Idle", "hello", "falling"};
    anim->Play("hello");
    // The name is not among the states, so the call changes nothing and "hello" stays current.
    anim->Play("dance");
    EXPECT_EQ(anim->currentState(), "hello");
    // At speed zero the state's time stands still while frames go by.
    anim->speed = 0.f;
    world.RunFrames(3, 0.1f);
    EXPECT_FLOAT_EQ(anim->stateTime(), 0.f);
}

// A controller's clips replace the animator's own state names and bring their lengths,
// which is what playing from a point of a pass is measured against.
TEST(AnimatorState, ControllerClipsAreTheStatesAndTimeTheirPasses) {
    eng::World world;
    auto* anim = world.CreateGameObject("a")->AddComponent<eng::Animator>();
    anim->states = {"Idle", "hello"};
    EXPECT_TRUE(anim->Play("hello", 0.5f));
    EXPECT_FLOAT_EQ(anim->stateTime(), 0.f) << "a state without a clip has no length to go into";
    EXPECT_EQ(anim->longestStateLength(), 0.f);

    const eng::AnimatorController hops{"hops", {{"Idle", 1.f}, {"jump", 0.4f}, {"land", 2.f}}};
    anim->controller = &hops;
    // An ASSERT, because the lookup by index below makes sense only if the controller's three
    // clips are in place.
    ASSERT_EQ(anim->stateCount(), 3);
    EXPECT_EQ(anim->stateName(1), "jump");
    EXPECT_FALSE(anim->HasState("hello")) << "the animator's own names are not read under a controller";
    EXPECT_FLOAT_EQ(anim->stateLength("land"), 2.f);
    EXPECT_EQ(anim->stateLength("hello"), 0.f);
    EXPECT_FLOAT_EQ(anim->longestStateLength(), 2.f);

    // The start point is a fraction of the clip's length: 0.25 of the 2 s "land" clip is 0.5 s.
    EXPECT_TRUE(anim->Play("land", 0.25f));
    EXPECT_FLOAT_EQ(anim->stateTime(), 0.5f);
    const struct {
        const char* state;
        // The refused values cover an unknown name, a negative fraction, NaN and infinity. The
        // last three use a known state, so only the time can be the cause.
        float normalizedTime;
    } refused[] = {{"hello", 0.f}, {"land", -0.1f}, {"land", std::nanf("")}, {"land", INFINITY}};
    for (const auto& c : refused) {
        EXPECT_FALSE(anim->Play(c.state, c.normalizedTime)) << c.state << " at " << c.normalizedTime;
        EXPECT_EQ(anim->currentState(), "land");
        EXPECT_FLOAT_EQ(anim->stateTime(), 0.5f) << "a refused play leaves the state as it was";
    }
    anim->Play("jump");
    world.RunFrames(2, 0.1f);
    EXPECT_NEAR(anim->stateTime(), 0.2f, 1e-5f) << "the pass starts from zero by name alone";
}

TEST(CameraPoints, OrthographicWorldAndScreenPointsRoundTrip) {
    eng::World world({.seed = 1, .screenWidth = 1000, .screenHeight = 2000});
    auto* go = world.CreateGameObject("cam");
    // Camera::main() is expected to return the camera on the object with this tag.
    go->setTag("MainCamera");
    auto* cam = go->AddComponent<eng::Camera>();
    cam->orthographicSize = 6.f;
    go->transform()->setPosition({0, 10, -7.5f});
    go->transform()->setEulerAngles({40, 0, 0});
    EXPECT_EQ(eng::Camera::main(), cam);
    // A point straight ahead of the camera lands in the middle of the 1000 by 2000 screen, at
    // (500, 1000), whatever the tilt. Its z is the distance along the view direction, here 5.
    const glm::vec3 centre = cam->WorldToScreenPoint(go->transform()->position() + go->transform()->forward() * 5.f);
    EXPECT_NEAR(centre.x, 500.f, 1e-3f);
    EXPECT_NEAR(centre.y, 1000.f, 1e-3f);
    EXPECT_NEAR(centre.z, 5.f, 1e-4f);
    const glm::vec3 p{1.5f, 2.f, 3.f};
    // The way back needs the z from the first conversion: x and y alone fix a line of points, not
    // one.
    const glm::vec3 back = cam->ScreenToWorldPoint(cam->WorldToScreenPoint(p));
    EXPECT_LT(glm::length(back - p), 1e-3f);
}

TEST(Links, OnlyWebAndMarketLinksReachTheOpener) {
    eng::World world;
    std::vector<std::string> opened;
    // Replaces the system opener with a recorder, so no program is started and the test can see
    // which links got through.
    world.application().setUrlOpener([&](const std::string& u) {
        opened.push_back(u);
        return true;
    });
    // Accepted are http and https, with the scheme in either case, and market. Refused are other
    // schemes, a space or a quote in the link, an empty string and a scheme with nothing after it.
    const struct {
        const char* url;
        bool ok;
    } cases[] = {{"https://example.org/app", true}, {"HTTP://example.org", true},
                 {"market://details?id=x", true},   {"file:///etc/passwd", false},
                 {"https://a b", false},             {"javascript:alert(1)", false},
                 {"https://x\";rm -rf ~", false},    {"", false},
                 {"https://", false}};
    for (const auto& c : cases) EXPECT_EQ(world.application().OpenURL(c.url), c.ok) << c.url;
    // Matches the three accepted rows, so a refused link is stopped before the opener and not
    // merely reported as false.
    EXPECT_EQ(opened.size(), 3u);
}

// Children of this process, running or ended and not reaped.
int Children() {
    int count = 0;
    for (const auto& e : std::filesystem::directory_iterator("/proc")) {
        std::ifstream stat(e.path() / "stat");
        std::string text;
        // Skips entries that are not processes, and processes that ended between the listing and
        // the read.
        if (!stat || !std::getline(stat, text)) continue;
        // pid (comm) state ppid ...: the name may hold spaces, so read after its last ')'.
        std::istringstream rest(text.substr(text.rfind(')') + 1));
        char state = 0;
        long ppid = 0;
        // For "42 (my prog) S 7 ..." this reads S and then 7, the parent's id. An ended child
        // keeps its entry until it is waited for, so it still counts here.
        if (rest >> state >> ppid && ppid == ::getpid()) ++count;
    }
    return count;
}

// Each click starts the desktop's opener; it is reaped once it ends, without the caller
// waiting for it, and a refused link is logged once.
TEST(Links, TheOpenerIsReapedAndARefusalIsLoggedOnce) {
    const std::string bin = TempPath("stairhop_opener");
    std::filesystem::create_directories(bin);
    // The temporary stream closes at the end of this statement, so the script is fully written
    // before anything runs it.
    std::ofstream(bin + "/xdg-open") << "#!/bin/sh\nexit 0\n";
    std::filesystem::permissions(bin + "/xdg-open", std::filesystem::perms::owner_all);
    // Copied into a string because setenv may invalidate the pointer getenv returned. The copy is
    // also what restores PATH later.
    const std::string path = std::getenv("PATH") ? std::getenv("PATH") : "";
    ::setenv("PATH", (bin + ":" + path).c_str(), 1);
    eng::World world;
    for (int click = 0; click < 3; ++click) EXPECT_TRUE(world.application().OpenURL("https://example.org/app"));
    bool reaped = false;
    // Waits up to about 2 s and stops as soon as no child is left. The loop makes no calls into
    // the world, so the reaping must happen without the caller's help. It also relies on this
    // process having no other children.
    for (int i = 0; i < 200 && !reaped; ++i) {
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
        reaped = Children() == 0;
    }
    ::setenv("PATH", path.c_str(), 1);
    EXPECT_TRUE(reaped) << Children() << " openers left unreaped";

    std::vector<std::string> lines;
    // Capture begins after the clicks, so only lines from the refused link are counted.
    eng::Log::Capture(&lines);
    EXPECT_FALSE(world.application().OpenURL("javascript:alert(1)"));
    // Ends the capture before the local vector goes out of scope.
    eng::Log::Capture(nullptr);
    EXPECT_EQ(lines.size(), 1u);
}

// With the recording opener a market link is accepted, so the refusal here depends on which opener
// is in use. The second spelling checks that the scheme is matched without regard to case.
TEST(Links, TheDesktopOpenerRefusesStoreAppLinksItCannotShow) {
    eng::World world;  // the system opener: no store app behind it
    for (const char* url : {"market://details?id=x", "Market://details?id=x"})
        EXPECT_FALSE(world.application().OpenURL(url)) << url;
}

// Adds nothing of its own, yet must be listed among the mesh renderers through its base.
struct TintedMesh : eng::MeshRenderer {};
// Belongs to none of the lists checked below, so it must not turn up in any of them.
struct Spinner : eng::Behaviour {};

TEST(PresentationLists, EachComponentJoinsTheListsOfItsOwnTypeInCreationOrder) {
    // Types interleave and repeat, and a type derived from a listed one comes between two
    // of its base, so a list choice remembered for the wrong type shows in the lists.
    eng::World world;
    // The tag carries the component type as a value, since a lambda with an auto parameter cannot
    // be given the type directly. It is taken by value because ::type cannot be read from a
    // reference type.
    auto add = [&](auto tag) {
        using T = typename decltype(tag)::type;
        return world.CreateGameObject("part")->AddComponent<T>();
    };
    auto* mesh1 = add(std::type_identity<eng::MeshRenderer>{});
    auto* image = add(std::type_identity<eng::Image>{});
    auto* tinted = add(std::type_identity<TintedMesh>{});
    add(std::type_identity<Spinner>{});
    auto* camera = add(std::type_identity<eng::Camera>{});
    auto* text = add(std::type_identity<eng::Text>{});
    auto* mesh2 = add(std::type_identity<eng::MeshRenderer>{});
    auto* audio = add(std::type_identity<eng::AudioSource>{});
    auto* fx = add(std::type_identity<eng::ParticleSystem>{});
    auto* animator = add(std::type_identity<eng::Animator>{});
    add(std::type_identity<Spinner>{});
    auto* image2 = add(std::type_identity<eng::Image>{});

    const eng::Presentation& p = world.presentation();
    // Whole vectors are compared, so a missing, extra, repeated or misplaced entry fails. The
    // outer parentheses keep the commas inside the braces from splitting the macro's arguments.
    EXPECT_EQ(p.meshRenderers(), (std::vector<eng::MeshRenderer*>{mesh1, tinted, mesh2}));
    // Images and texts share one list, in the order they were created rather than grouped by type.
    EXPECT_EQ(p.graphics(), (std::vector<eng::Graphic*>{image, text, image2}));
    EXPECT_EQ(p.cameras(), std::vector<eng::Camera*>{camera});
    EXPECT_EQ(p.audioSources(), std::vector<eng::AudioSource*>{audio});
    EXPECT_EQ(p.particleSystems(), std::vector<eng::ParticleSystem*>{fx});
    EXPECT_EQ(p.animators(), std::vector<eng::Animator*>{animator});
}

}  // namespace

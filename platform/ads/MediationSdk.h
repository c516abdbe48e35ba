#pragma once
// The game's ad-mediation SDK: initialisation with a key, per-kind load, ready query and
// show of full-screen adverts, banner and medium-rectangle views, and per-kind events.
// Networks derive from MediationSdk; one is installed per world and lives on an object of
// its own. Events are delivered from the SDK's own frame step on the main thread, never
// from inside the call that caused them, and the SDK keeps real (unscaled) time: pausing
// the game for an advert does not pause the advert.
#include <array>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/Component.h"
#include "platform/Resources.h"

namespace eng {
class Transform;
class World;
}

namespace eng::ads {

enum class AdKind : uint8_t { Interstitial, Rewarded, RewardedInterstitial, Banner, MRec };
inline constexpr size_t kAdKindCount = 5;

enum class ErrorCode : int {
    Unspecified = -1,
    NoFill = 204,
    NetworkError = -1000,
    NetworkTimeout = -1001,
    AdLoadFailed = -5001,
    AdDisplayFailed = -4205,
    NotReady = -24,
};
const char* ErrorCodeName(ErrorCode code);

struct AdInfo {
    std::string adUnitId;
    std::string networkName;
    std::string creative;  // what the advert showed
};
struct ErrorInfo {
    ErrorCode code = ErrorCode::Unspecified;
    std::string message;
};
struct Reward {
    std::string label;
    int amount = 0;
};
struct SdkConfiguration {
    std::string networkName;
    bool initialized = false;
};

// Handlers of one advert kind; unset ones are skipped.
struct AdEvents {
    std::function<void(const std::string& adUnitId, const AdInfo&)> onLoaded;
    std::function<void(const std::string& adUnitId, const ErrorInfo&)> onLoadFailed;
    std::function<void(const std::string& adUnitId, const ErrorInfo&, const AdInfo&)> onDisplayFailed;
    std::function<void(const std::string& adUnitId, const AdInfo&)> onDisplayed;
    std::function<void(const std::string& adUnitId, const AdInfo&)> onClicked;
    std::function<void(const std::string& adUnitId, const AdInfo&)> onHidden;
    std::function<void(const std::string& adUnitId, const AdInfo&)> onRevenuePaid;
    std::function<void(const std::string& adUnitId, const Reward&, const AdInfo&)> onReceivedReward;
};

enum class ScreenPosition { TopCenter, BottomCenter };

class MediationSdk : public Behaviour {
public:
    void SetSdkKey(const std::string& key) { sdkKey_ = key; }
    // Reports through onInitialized at the SDK's next frame step.
    void InitializeSdk(std::function<void(const SdkConfiguration&)> onInitialized);
    bool IsInitialized() const { return initialized_; }
    AdEvents& Events(AdKind kind) { return events_[static_cast<size_t>(kind)]; }
    SdkConfiguration GetConfiguration() const { return {NetworkName(), initialized_}; }
    virtual const char* NetworkName() const = 0;

    // Full-screen kinds (interstitial, rewarded, rewarded interstitial).
    virtual void Load(AdKind kind, const std::string& adUnitId) = 0;
    virtual bool IsReady(AdKind kind, const std::string& adUnitId) const = 0;
    virtual void Show(AdKind kind, const std::string& adUnitId) = 0;

    // View kinds (banner, MRec): created hidden.
    virtual void CreateBanner(AdKind kind, const std::string& adUnitId, ScreenPosition position) = 0;
    virtual void SetBannerBackgroundColor(AdKind kind, Color color) { (void)kind, (void)color; }
    virtual void ShowBanner(AdKind kind) = 0;
    virtual void HideBanner(AdKind kind) = 0;

protected:
    // Runs `call` once `seconds` of real time have passed, from the SDK's frame step.
    void After(float seconds, std::function<void()> call);
    void Update() override;
    double Now() const;
    std::string sdkKey_;

private:
    struct Pending {
        double due;
        std::function<void()> call;
    };
    std::vector<Pending> pending_;
    std::vector<Pending> running_;
    std::array<AdEvents, kAdKindCount> events_;
    bool initialized_ = false;
};

// The networks this build carries: the house network shows the game's own adverts; the
// scripted one answers as a test or bot tells it to.
enum class NetworkKind { House, Scripted };
std::optional<NetworkKind> ParseNetworkKind(std::string_view name);
const char* NetworkKindName(NetworkKind kind);

// One advert of the house network: what it promotes and the sprite it shows.
struct HousePromo {
    std::string title;
    std::string caption;
    std::string spritePath;  // a resource path; an unregistered one shows a plain panel
};

// Per-world SDK set-up, made before the advert layer starts.
struct SdkSetup {
    // A network chosen outside the settings asset (command line, environment); wins over it.
    std::optional<NetworkKind> overrideKind;
    // The UI canvas the house network puts its panels on (the scene's, in front of it all).
    Ref<Transform> canvas;
    std::vector<HousePromo> promos;
};
SdkSetup& Setup(World& world);

// The installed SDK of the world, or none.
MediationSdk* InstalledSdk(World& world);
// Makes the network's object (replacing an installed one) and returns it.
MediationSdk* InstallNetwork(World& world, NetworkKind kind);

}  // namespace eng::ads

/*
 * Delivers the SDK's callbacks from its own frame step, turns network names into kinds and back,
 * and installs one network per world. Work handed to After waits in pending_ until Update finds it
 * due, and this is the path by which initialisation is reported. The set-up and the installed SDK
 * share one per-world slot, so Setup, InstalledSdk and InstallNetwork see the same state.
 */
#include "platform/ads/MediationSdk.h"

#include "platform/World.h"
#include "platform/ads/HouseNetwork.h"
#include "platform/ads/ScriptedNetwork.h"

namespace eng::ads {

const char* ErrorCodeName(ErrorCode code) {
    switch (code) {
        case ErrorCode::NoFill: return "NoFill";
        case ErrorCode::NetworkError: return "NetworkError";
        case ErrorCode::NetworkTimeout: return "NetworkTimeout";
        case ErrorCode::AdLoadFailed: return "AdLoadFailed";
        case ErrorCode::AdDisplayFailed: return "AdDisplayFailed";
        case ErrorCode::NotReady: return "NotReady";
        case ErrorCode::Unspecified: break;
    }
    return "Unspecified";
}

void MediationSdk::InitializeSdk(std::function<void(const SdkConfiguration&)> onInitialized) {
    // The flag is set before the callback runs, so the configuration it receives already says
    // initialized.
    After(0.f, [this, onInitialized = std::move(onInitialized)] {
        initialized_ = true;
        if (onInitialized) onInitialized(GetConfiguration());
    });
}

double MediationSdk::Now() const { return world().time().unscaledTime; }

void MediationSdk::After(float seconds, std::function<void()> call) {
    pending_.push_back({Now() + static_cast<double>(seconds), std::move(call)});
}

void MediationSdk::Update() {
    if (pending_.empty()) return;
    // Calls may queue further calls; those wait for a later frame.
    const double now = Now();
    running_.clear();
    // Due calls leave pending_ before any of them runs, so a call that uses After cannot disturb
    // this loop. They run in queue order, not by due time: if one long frame covers waits of 0.5
    // and then 0.25 seconds, the 0.5 call still runs first.
    for (size_t i = 0; i < pending_.size();) {
        if (pending_[i].due <= now) {
            running_.push_back(std::move(pending_[i]));
            pending_.erase(pending_.begin() + static_cast<std::ptrdiff_t>(i));
        } else {
            ++i;
        }
    }
    for (Pending& p : running_) p.call();
    running_.clear();
}

std::optional<NetworkKind> ParseNetworkKind(std::string_view name) {
    if (name == "house") return NetworkKind::House;
    if (name == "scripted") return NetworkKind::Scripted;
    return std::nullopt;
}

const char* NetworkKindName(NetworkKind kind) { return kind == NetworkKind::House ? "house" : "scripted"; }

namespace {
struct SdkSlot {
    SdkSetup setup;
    Ref<MediationSdk> sdk;
};
}  // namespace

SdkSetup& Setup(World& world) { return world.Statics<SdkSlot>().setup; }

MediationSdk* InstalledSdk(World& world) { return world.Statics<SdkSlot>().sdk.get(); }

MediationSdk* InstallNetwork(World& world, NetworkKind kind) {
    SdkSlot& slot = world.Statics<SdkSlot>();
    // The old network goes first, and its waiting calls, which capture its this pointer, go with
    // its queue.
    if (MediationSdk* old = slot.sdk.get()) world.DestroyImmediate(old->gameObject());
    GameObject* go = world.CreateGameObject(std::string("AdMediationSdk (") + NetworkKindName(kind) + ")");
    world.DontDestroyOnLoad(go);
    MediationSdk* sdk = nullptr;
    if (kind == NetworkKind::House) {
        sdk = go->AddComponent<HouseNetwork>();
    } else {
        sdk = go->AddComponent<ScriptedNetwork>();
    }
    slot.sdk = sdk;
    return sdk;
}

}  // namespace eng::ads

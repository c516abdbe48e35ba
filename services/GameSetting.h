#pragma once
// The settings asset (assets/data/GameSetting.json, edited by designers): build target,
// the advert network this build shows, and the shared store, key and advert data.
//
// Keys and ids in the asset are identifiers an SDK needs, not secrets; a secret would be
// supplied at build time and never committed.
#include <optional>
#include <string>
#include <string_view>

#include "services/GameSettingSharedInfo.h"

namespace VexorLab {

class GameSetting {
public:
    enum class Target : int32_t { DEV = 1, PRODUCTION = 10 };

    Target BuildTarget = Target::DEV;
    // "house" or "scripted": which of this build's networks serves the adverts.
    std::string AdNetwork = "house";
    std::optional<GameSettingSharedInfo> SharedInfo;

    // The first advert entry for the OS whose media name is contained (ignoring case) in
    // the requested one, or none.
    const ADS* GetAdData(std::string_view mediaName, OSType adOSType) const;
    std::string GetAdAppID(std::string_view mediaName, OSType adOSType) const;
    std::string GetAdAppID(std::string_view mediaName) const { return GetAdAppID(mediaName, OSType::AOS); }
    const std::vector<AdUnit>* GetAdPlacementIds(std::string_view mediaName, OSType adOSType) const;
    const std::vector<AdUnit>* GetAdPlacementIds(std::string_view mediaName) const {
        return GetAdPlacementIds(mediaName, OSType::AOS);
    }
    std::string GetAdPlacementId(std::string_view mediaName, ADTYPE adType) const;
    std::string StoreURL() const { return SharedInfo ? SharedInfo->playStoreURL : std::string(); }

    // Reads the asset's text; on a fault returns none and says what and where in *error.
    static std::optional<GameSetting> FromJson(std::string_view text, const std::string& source, std::string* error);
    // The asset built into the program, read once per process; none (with *error) when it
    // is missing or malformed.
    static const GameSetting* Shipped(std::string* error);
    static constexpr const char* kAssetFile = "GameSetting.json";
};

}  // namespace VexorLab

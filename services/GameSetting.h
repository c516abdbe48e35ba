#pragma once
// The settings asset: store links and service keys shared by the advert and analytics
// layers.
#include <string>

namespace VexorLab {

class GameSettingSharedInfo {
public:
    std::string playStoreCompanyURL;
    std::string playStoreURL;
    std::string itunesAppID;
    std::string itunesURL;
    std::string attributionDevKey;
};

class GameSetting {
public:
    enum class Target { DEV = 1, PRODUCTION = 10 };
    Target BuildTarget = Target::DEV;
    const GameSettingSharedInfo* SharedInfo = nullptr;
};

}  // namespace VexorLab

#pragma once
// Settings shared by every build: store links, service keys and the per-network advert data.
#include <string>
#include <vector>

#include "services/AdShowResult.h"

namespace VexorLab {

enum class OSType : int32_t { AOS = 0, IOS = 1 };

struct AdUnit {
    ADTYPE adType = ADTYPE::RewardedVidio;
    std::string placementID;  // the SDK's ad unit id
};

// One advert network on one OS.
struct ADS {
    std::string mediaName;
    OSType adOSType = OSType::AOS;
    std::string appID;  // for the mediation network, its SDK key
    std::vector<AdUnit> adPlacements;
    bool hasPlacements = false;  // the asset gave a placement array (possibly empty)
};

struct GameSettingSharedInfo {
    std::string DefaultIcon;  // sprite path
    std::string playStoreCompanyURL = "market://search?q=pub:VexorLab";
    std::string playStoreURL;
    std::string itunesAppID;
    std::string itunesURL;
    std::string attributionDevKey;
    std::vector<ADS> adsData;
    bool hasAdsData = false;

    // What a newly made asset holds: a video-ad network's entries for both OSes, without keys.
    static GameSettingSharedInfo NewAsset() {
        GameSettingSharedInfo info;
        info.hasAdsData = true;
        const std::pair<OSType, const char*> oses[] = {{OSType::AOS, "Android"}, {OSType::IOS, "iOS"}};
        for (const auto& [os, suffix] : oses) {
            ADS ads;
            ads.mediaName = "VideoAds";
            ads.adOSType = os;
            ads.hasPlacements = true;
            ads.adPlacements = {{ADTYPE::RewardedVidio, std::string("Rewarded_") + suffix},
                                {ADTYPE::InterstitialVidio, std::string("Interstitial_") + suffix},
                                {ADTYPE::Banner, std::string("Banner_") + suffix}};
            info.adsData.push_back(std::move(ads));
        }
        return info;
    }
};

}  // namespace VexorLab

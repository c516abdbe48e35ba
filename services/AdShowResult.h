#pragma once
// The outcomes and kinds shared by the whole advert layer.
#include <cstdint>

namespace VexorLab {

enum class AdShowResult : int32_t {
    Failed = 0,        // not shown, or ended without result
    Success = 1,       // watched: the reward is earned
    Skipped = 2,       // the player gave it up
    Cancel = 3,
    Close = 4,
    FailedToLoad = 5,  // nothing could be loaded, or nothing was ready when asked
    Loaded = 6,
    Opened = 7,
    Started = 8,
    EmptyAds = 9,      // every source is exhausted
    AdsAutoSkip = 10,
    Click = 11,
};

const char* AdShowResultName(AdShowResult result);

// The enumerator spelling is the settings asset's.
enum class ADTYPE : int32_t {
    RewardedVidio = 0,
    InterstitialVidio = 1,
    Banner = 2,
    RewardedInterstitialVidio = 3,
    MREC = 4,
};

const char* AdTypeName(ADTYPE type);

}  // namespace VexorLab

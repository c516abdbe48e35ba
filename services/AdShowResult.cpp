/*
 * Turns advert outcomes and kinds into fixed text, for example for log lines. The results are
 * string literals, so callers must not free them.
 */
#include "services/AdShowResult.h"

namespace VexorLab {

// The switch has no default, which lets a compiler warn when a new enumerator lacks a name. The
// final return serves values cast from integers outside the enum, such as 12.
const char* AdShowResultName(AdShowResult result) {
    switch (result) {
        case AdShowResult::Failed: return "Failed";
        case AdShowResult::Success: return "Success";
        case AdShowResult::Skipped: return "Skipped";
        case AdShowResult::Cancel: return "Cancel";
        case AdShowResult::Close: return "Close";
        case AdShowResult::FailedToLoad: return "FailedToLoad";
        case AdShowResult::Loaded: return "Loaded";
        case AdShowResult::Opened: return "Opened";
        case AdShowResult::Started: return "Started";
        case AdShowResult::EmptyAds: return "EmptyAds";
        case AdShowResult::AdsAutoSkip: return "AdsAutoSkip";
        case AdShowResult::Click: return "Click";
    }
    return "Unknown";
}

// The text matches the enumerators letter for letter, including their unusual spelling.
const char* AdTypeName(ADTYPE type) {
    switch (type) {
        case ADTYPE::RewardedVidio: return "RewardedVidio";
        case ADTYPE::InterstitialVidio: return "InterstitialVidio";
        case ADTYPE::Banner: return "Banner";
        case ADTYPE::RewardedInterstitialVidio: return "RewardedInterstitialVidio";
        case ADTYPE::MREC: return "MREC";
    }
    return "Unknown";
}

}  // namespace VexorLab

/*
 * Reads the settings JSON into plain structs and answers advert lookups on them. The readers walk
 * down the tree and throw Fault with the path of a bad value; FromJson turns that into an error
 * text, so a caller gets a whole setting or none. Missing and null keys take defaults, while
 * values of the wrong type are refused. Shipped does this once for the embedded asset and shares
 * the result.
 */
#include "services/GameSetting.h"

#include <algorithm>
#include <cctype>
#include <mutex>
#include <nlohmann/json.hpp>
#include <stdexcept>

#include "data/EmbeddedAssets.h"

namespace VexorLab {

namespace {

// The cast to unsigned char matters: tolower is undefined for negative values, which a plain char
// can hold for bytes above 127.
std::string Lower(std::string_view s) {
    std::string out(s);
    std::transform(out.begin(), out.end(), out.begin(), [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
    return out;
}

using Json = nlohmann::json;

// Thrown with the path of the value at fault.
struct Fault : std::runtime_error {
    using std::runtime_error::runtime_error;
};

// A missing or null key gives the fallback; an empty text counts as given and is returned as it
// is.
std::string Text(const Json& obj, const char* key, const std::string& where, std::string fallback = {}) {
    auto it = obj.find(key);
    if (it == obj.end() || it->is_null()) return fallback;
    if (!it->is_string()) throw Fault(where + "." + key + " must be a text");
    return it->get<std::string>();
}

// An enumeration given by name or by number.
template <class E, size_t N>
E Enum(const Json& obj, const char* key, const std::string& where, const std::pair<const char*, E> (&names)[N], E fallback) {
    auto it = obj.find(key);
    if (it == obj.end() || it->is_null()) return fallback;
    // Names must match exactly, including case. A number is accepted only if it equals a listed
    // value, so an unknown one cannot be cast into the enumeration.
    for (const auto& [name, value] : names) {
        if (it->is_string() && it->get<std::string>() == name) return value;
        if (it->is_number_integer() && it->get<long long>() == static_cast<long long>(value)) return value;
    }
    std::string allowed;
    for (const auto& [name, value] : names) allowed += (allowed.empty() ? "" : ", ") + std::string(name);
    // A BuildTarget of "LIVE" reads: GameSetting.BuildTarget is "LIVE"; expected one of DEV,
    // PRODUCTION.
    throw Fault(where + "." + key + " is " + it->dump() + "; expected one of " + allowed);
}

constexpr std::pair<const char*, ADTYPE> kAdTypes[] = {{"RewardedVidio", ADTYPE::RewardedVidio},
                                                       {"InterstitialVidio", ADTYPE::InterstitialVidio},
                                                       {"Banner", ADTYPE::Banner},
                                                       {"RewardedInterstitialVidio", ADTYPE::RewardedInterstitialVidio},
                                                       {"MREC", ADTYPE::MREC}};
constexpr std::pair<const char*, OSType> kOsTypes[] = {{"AOS", OSType::AOS}, {"IOS", OSType::IOS}};
constexpr std::pair<const char*, GameSetting::Target> kTargets[] = {{"DEV", GameSetting::Target::DEV},
                                                                    {"PRODUCTION", GameSetting::Target::PRODUCTION}};

ADS ReadAds(const Json& j, const std::string& where) {
    if (!j.is_object()) throw Fault(where + " must be an object");
    ADS ads;
    ads.mediaName = Text(j, "mediaName", where);
    ads.adOSType = Enum(j, "adOSType", where, kOsTypes, OSType::AOS);
    ads.appID = Text(j, "appID", where);
    auto it = j.find("adPlacements");
    if (it != j.end() && !it->is_null()) {
        if (!it->is_array()) throw Fault(where + ".adPlacements must be an array");
        // Set even for an empty array, so that GetAdPlacementIds can tell an empty list from a
        // missing or null one, for which it returns null.
        ads.hasPlacements = true;
        for (size_t i = 0; i < it->size(); ++i) {
            const Json& unit = (*it)[i];
            // The index goes into the path, so a fault names its exact unit, as in
            // GameSetting.SharedInfo.adsData[1].adPlacements[0].adType.
            const std::string at = where + ".adPlacements[" + std::to_string(i) + "]";
            if (!unit.is_object()) throw Fault(at + " must be an object");
            ads.adPlacements.push_back({Enum(unit, "adType", at, kAdTypes, ADTYPE::RewardedVidio), Text(unit, "placementID", at)});
        }
    }
    return ads;
}

GameSettingSharedInfo ReadShared(const Json& j, const std::string& where) {
    if (!j.is_object()) throw Fault(where + " must be an object");
    GameSettingSharedInfo info;
    info.DefaultIcon = Text(j, "DefaultIcon", where);
    // The struct's own initial value is the fallback, so the default is kept in one place.
    info.playStoreCompanyURL = Text(j, "playStoreCompanyURL", where, info.playStoreCompanyURL);
    info.playStoreURL = Text(j, "playStoreURL", where);
    info.itunesAppID = Text(j, "itunesAppID", where);
    info.itunesURL = Text(j, "itunesURL", where);
    info.attributionDevKey = Text(j, "attributionDevKey", where);
    auto it = j.find("adsData");
    if (it != j.end() && !it->is_null()) {
        if (!it->is_array()) throw Fault(where + ".adsData must be an array");
        info.hasAdsData = true;
        for (size_t i = 0; i < it->size(); ++i)
            info.adsData.push_back(ReadAds((*it)[i], where + ".adsData[" + std::to_string(i) + "]"));
    }
    return info;
}

}  // namespace

// The entry's name must occur within the requested name, ignoring case, not the other way round:
// "VexorLab.Mediation" finds an entry named "mediation", but "mediation" does not find
// "VexorLab.Mediation". The first match in asset order wins, so order matters when names overlap.
// The pointer leads into this object and is valid only as long as its adsData is unchanged.
const ADS* GameSetting::GetAdData(std::string_view mediaName, OSType adOSType) const {
    if (!SharedInfo || !SharedInfo->hasAdsData) return nullptr;
    const std::string wanted = Lower(mediaName);
    for (const ADS& ads : SharedInfo->adsData)
        if (ads.adOSType == adOSType && wanted.find(Lower(ads.mediaName)) != std::string::npos) return &ads;
    return nullptr;
}

std::string GameSetting::GetAdAppID(std::string_view mediaName, OSType adOSType) const {
    const ADS* ads = GetAdData(mediaName, adOSType);
    return ads ? ads->appID : std::string();
}

const std::vector<AdUnit>* GameSetting::GetAdPlacementIds(std::string_view mediaName, OSType adOSType) const {
    const ADS* ads = GetAdData(mediaName, adOSType);
    return ads && ads->hasPlacements ? &ads->adPlacements : nullptr;
}

// Searches the AOS entry only and returns the first unit of the kind. An empty result means no
// entry, no such unit or a unit without an ID.
std::string GameSetting::GetAdPlacementId(std::string_view mediaName, ADTYPE adType) const {
    if (const std::vector<AdUnit>* units = GetAdPlacementIds(mediaName, OSType::AOS))
        for (const AdUnit& unit : *units)
            if (unit.adType == adType) return unit.placementID;
    return {};
}

std::optional<GameSetting> GameSetting::FromJson(std::string_view text, const std::string& source, std::string* error) {
    // Exceptions are off for the parse, so malformed text is told apart here from well-formed JSON
    // with a bad value, which arrives below as a Fault.
    Json j = Json::parse(text.begin(), text.end(), nullptr, false);
    if (j.is_discarded()) {
        if (error) *error = source + ": not valid JSON";
        return std::nullopt;
    }
    try {
        if (!j.is_object()) throw Fault("the top level must be an object");
        GameSetting s;
        s.BuildTarget = Enum(j, "BuildTarget", "GameSetting", kTargets, Target::DEV);
        s.AdNetwork = Text(j, "AdNetwork", "GameSetting", s.AdNetwork);
        auto it = j.find("SharedInfo");
        if (it != j.end() && !it->is_null()) s.SharedInfo = ReadShared(*it, "GameSetting.SharedInfo");
        return s;
    } catch (const Fault& f) {
        // The error is written only on failure; after a success the caller's string keeps its old
        // content.
        if (error) *error = source + ": " + f.what();
        return std::nullopt;
    }
}

// The statics live until the program ends, so callers may keep the pointer. call_once makes
// threads that arrive together wait for a single parse.
const GameSetting* GameSetting::Shipped(std::string* error) {
    static std::once_flag once;
    static std::optional<GameSetting> shipped;
    static std::string fault;
    std::call_once(once, [] {
        for (const Vexor53::EmbeddedAsset& asset : Vexor53::EmbeddedAssets())
            if (std::string_view(asset.fileName) == kAssetFile) {
                // Returning once the file is found keeps a parse error in fault; falling through
                // would overwrite it with the message for a missing asset.
                shipped = FromJson(asset.text, std::string("assets/data/") + kAssetFile, &fault);
                return;
            }
        fault = std::string("assets/data/") + kAssetFile + ": the settings asset is missing from this build";
    });
    // The stored fault is copied out on each call, so later callers learn the reason too, though
    // the asset is read only once.
    if (!shipped && error) *error = fault;
    return shipped ? &*shipped : nullptr;
}

}  // namespace VexorLab

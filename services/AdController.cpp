/*
 * Derives a controller's settings key from its own runtime type name, loads its app id and
 * placements under that key, and reports outcomes. Initialization stores the handler and the
 * settings values before it calls the subclass's InitAds; ShowAdResult later logs an outcome and
 * passes it to that handler.
 */
#include "services/AdController.h"

#include <cxxabi.h>

#include <cstdlib>
#include <typeinfo>

#include "platform/Log.h"

namespace VexorLab {

// Since the class is polymorphic, typeid(*this) names the derived class even when called from this
// base. If demangling fails, the raw name is used.
std::string AdController::FullTypeName() const {
    int status = 0;
    char* raw = abi::__cxa_demangle(typeid(*this).name(), nullptr, nullptr, &status);
    const std::string mangled = status == 0 && raw ? raw : typeid(*this).name();
    // The demangler allocates this buffer with malloc, so it is freed here, after the copy; free
    // accepts null after a failure.
    std::free(raw);
    std::string name;
    name.reserve(mangled.size());
    for (size_t i = 0; i < mangled.size(); ++i) {
        if (mangled[i] == ':' && i + 1 < mangled.size() && mangled[i + 1] == ':') {
            name.push_back('.');
            ++i;
        } else {
            name.push_back(mangled[i]);
        }
    }
    return name;
}

// Every occurrence of the word is cut and the namespace stays: VexorLab.VideoAdsController becomes
// VexorLab.VideoAds. Renaming a subclass therefore changes the key it looks up.
std::string AdController::MediaName() const {
    std::string name = FullTypeName();
    const std::string word = "Controller";
    for (size_t p = name.find(word); p != std::string::npos; p = name.find(word, p)) name.erase(p, word.size());
    return name;
}

void AdController::Initialization(const GameSetting* settings, std::function<void(AdShowResult)> handle) {
    OnShowResult = std::move(handle);
    const std::string media = MediaName();
    appId = settings ? settings->GetAdAppID(media, OSType::AOS) : std::string();
    const std::vector<AdUnit>* units = settings ? settings->GetAdPlacementIds(media, OSType::AOS) : nullptr;
    placementIds_ = units ? *units : std::vector<AdUnit>{};
    // Runs last so the subclass can already read appId and placementIds_. It also runs with null
    // settings, when both are empty.
    InitAds(settings);
}

std::string AdController::ShowAdResultLine(AdShowResult result) const {
    const char* what = "알수 없는 에러";
    switch (result) {
        case AdShowResult::Failed: what = "광고 시청 실패"; break;
        case AdShowResult::Success: what = "광고 시청 완료"; break;
        case AdShowResult::Skipped: what = "광고 스킵(Skipped)"; break;
        case AdShowResult::Cancel: what = "광고 취소"; break;
        case AdShowResult::Close: what = "광고가 닫힘"; break;
        case AdShowResult::EmptyAds: what = "모든 광고 소진"; break;
        case AdShowResult::AdsAutoSkip: what = "광고 자동 스킵"; break;
        default: break;
    }
    std::string line = FullTypeName();
    line.append(" - ShowAdResult ").append(what).append(" ").append(AdShowResultName(result));
    return line;
}

void AdController::ShowAdResult(AdShowResult result) {
    eng::Log::Info(ShowAdResultLine(result));
    if (OnShowResult) OnShowResult(result);
}

}  // namespace VexorLab

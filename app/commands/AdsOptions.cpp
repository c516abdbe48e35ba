/*
 * Binds the two advert options to the caller's texts and later turns those texts into a plan.
 * AddAdsOptions runs before parsing, so the texts must outlive the parse; ResolveAdsPlan runs
 * after it.
 */
#include "app/commands/AdsOptions.h"

#include "app/commands/CliArgs.h"

void AddAdsOptions(CLI::App* command, AdsTexts& texts) {
    command->add_option("--ads", texts.network,
                        "Advert network: house (the game's own adverts) or scripted (always fills); default: "
                        "STAIRHOP_ADS, else the settings asset's")
        ->check(OneOf({"house", "scripted"}))
        ->type_name("NET");
    command->add_option("--ads-choice", texts.choice,
                        "Reward the bot takes: plain, or advert (the roulette bonus, and the skip after a "
                        "failure) (default plain)")
        ->check(OneOf({"plain", "advert"}))
        ->type_name("C");
}

bool ResolveAdsPlan(const AdsTexts& texts, const char* environment, AdsPlan* plan, std::string* error) {
    plan->choice = texts.choice == "advert" ? AdsChoice::Advert : AdsChoice::Plain;
    plan->network.reset();
    // The command line wins over the environment, and an empty environment value counts as unset,
    // which leaves the plan without a network.
    const std::string name = !texts.network.empty() ? texts.network : environment ? environment : "";
    if (name.empty()) return true;
    plan->network = eng::ads::ParseNetworkKind(name);
    // The error speaks only of the environment because OneOf has already checked a name given with
    // --ads.
    if (!plan->network) {
        *error = "STAIRHOP_ADS is \"" + name + "\"; expected house or scripted";
        return false;
    }
    return true;
}

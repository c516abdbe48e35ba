#pragma once
// The advert options of the headless commands: which network serves adverts (--ads, else
// the STAIRHOP_ADS environment variable, else the settings asset) and which reward the bot
// takes on the result screen (--ads-choice).
#include <string>

#include <CLI/CLI.hpp>

#include "app/commands/HeadlessGame.h"

struct AdsTexts {
    std::string network;
    std::string choice = "plain";
};

void AddAdsOptions(CLI::App* command, AdsTexts& texts);

// Fills *plan; false with *error when the environment names no network of this build.
bool ResolveAdsPlan(const AdsTexts& texts, const char* environment, AdsPlan* plan, std::string* error);

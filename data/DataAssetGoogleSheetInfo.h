#pragma once
// Where a data asset's source sheet lives when it is kept in an online spreadsheet. Only
// the editor tooling that fetches sheet text reads these; the game keeps the records.
#include <string>

namespace VexorLab {

struct DataAssetGoogleSheetInfo {
    std::string sheetID;
    std::string sheetApiKey;
};

struct DataAssetGoogleSheetInfoV4 {
    std::string credentialsJson;  // the text of the service credentials asset
    std::string applicationName = "Game G Sheet";
    std::string sheetID;
};

}  // namespace VexorLab

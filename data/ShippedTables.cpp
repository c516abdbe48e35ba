/*
 * Looks up embedded JSON by file name and parses each table on first use. Function-local statics
 * keep the result, so every later call returns the same object; a load that throws leaves its
 * static unset and the next call tries again.
 */
#include <string_view>

#include "data/EmbeddedAssets.h"
#include "data/TableAssets.h"

namespace Vexor53 {

namespace {

template <class Asset>
Asset Load(const char* fileName) {
    Asset asset;
    try {
        asset.LoadText(ShippedAssetText(fileName));
    } catch (eng::JsonMappingError& e) {
        // Caught by reference, so the bare throw passes on this same exception with the file name
        // added.
        e.Within(std::string("built-in ") + fileName);
        throw;
    }
    return asset;
}

}  // namespace

std::string ShippedAssetText(const std::string& fileName) {
    for (const EmbeddedAsset& asset : EmbeddedAssets())
        if (fileName == asset.fileName) return std::string(asset.text);
    return {};
}

const TableStageAsset& ShippedTableStageAsset() {
    static const TableStageAsset asset = Load<TableStageAsset>("TableStageAsset.json");
    return asset;
}

const TableCharacterAsset& ShippedTableCharacterAsset() {
    static const TableCharacterAsset asset = Load<TableCharacterAsset>("TableCharacterAsset.json");
    return asset;
}

const TableBuffAsset& ShippedTableBuffAsset() {
    static const TableBuffAsset asset = Load<TableBuffAsset>("TableBuffAsset.json");
    return asset;
}

}  // namespace Vexor53

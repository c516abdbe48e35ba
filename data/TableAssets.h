#pragma once
// The three table assets of the game, and the copies of them built into the program.
#include <string>

#include "data/DataAsset.h"
#include "data/TableBuff.h"
#include "data/TableCharacter.h"
#include "data/TableStage.h"

namespace Vexor53 {

class TableStageAsset : public VexorLab::DataAsset<TableStageJson> {};
class TableCharacterAsset : public VexorLab::DataAsset<TableCharacterJson> {};
class TableBuffAsset : public VexorLab::DataAsset<TableBuffJson> {};

// The assets shipped with the game (assets/data/*.json, built into the program), read
// once on first use. A built-in asset that does not read back is a build fault: the
// first access throws eng::JsonMappingError naming it.
const TableStageAsset& ShippedTableStageAsset();
const TableCharacterAsset& ShippedTableCharacterAsset();
const TableBuffAsset& ShippedTableBuffAsset();

// The saved text of a built-in asset by its file name ("TableStageAsset.json"); empty
// when there is no such asset.
std::string ShippedAssetText(const std::string& fileName);

}  // namespace Vexor53

/*
 * Binds the character row types and their int key to the AbstractDataManager template.
 */
#pragma once
#include "data/AbstractDataManager.h"
#include "data/TableCharacter.h"

namespace Vexor53 {

class TableCharacterManager
    : public VexorLab::AbstractDataManager<TableCharacterManager, TableCharacterJson, TableCharacter, int> {};

}  // namespace Vexor53

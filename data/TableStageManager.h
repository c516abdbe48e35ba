/*
 * Binds the generic data manager to stage rows with int keys.
 */
#pragma once
#include "data/AbstractDataManager.h"
#include "data/TableStage.h"

namespace Vexor53 {

class TableStageManager
    : public VexorLab::AbstractDataManager<TableStageManager, TableStageJson, TableStage, int> {};

}  // namespace Vexor53

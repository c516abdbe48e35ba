/*
 * Binds the buff row types and their int key to AbstractDataManager.
 */
#pragma once
#include "data/AbstractDataManager.h"
#include "data/TableBuff.h"

namespace Vexor53 {

class TableBuffManager
    : public VexorLab::AbstractDataManager<TableBuffManager, TableBuffJson, TableBuff, int> {};

}  // namespace Vexor53

/*
 * Keeps the hook table in a function-local static, built with null hooks on first call.
 */
#include "data/GameDataHooks.h"

GameDataHooks& DataHooks() {
    static GameDataHooks hooks;
    return hooks;
}

/*
 * Holds the one process-wide hook table, created on first call with both pointers null.
 */
#include "library/SoundHooks.h"

namespace lib {

SoundHooks& Sounds() {
    static SoundHooks hooks;
    return hooks;
}

}  // namespace lib

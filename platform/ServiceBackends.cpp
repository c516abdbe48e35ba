/*
 * Looks up the settings held by whichever world is current.
 */
#include "platform/ServiceBackends.h"

#include "platform/World.h"

namespace eng {

ServiceBackends& Services() { return World::Current().Statics<ServiceBackends>(); }

}  // namespace eng

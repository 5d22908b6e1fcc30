// Repeatable renders: seeding a plug-in's random numbers.
#pragma once

#include <cstdint>

#include "tools/render/PluginHost.h"

namespace vortan::render {

// Plug-ins that seed their random numbers from the clock when they are created
// (every Vortan build does) are seeded through it: from this call on,
// time() in this process reads `seconds` instead of the real clock. Only
// vortan-render itself exports its time(), so only there does a loaded
// plug-in see the fixed clock.
void fixClock(uint64_t seconds);

// Sends The Vortan's seed request (kVendorSeedRandom); true when the plug-in
// answered it.
bool seedPlugin(PluginHost& host, uint64_t seed);

}  // namespace vortan::render

// The seed request and the fixed clock.
#include "tools/render/RandomSeed.h"

#include <atomic>
#include <ctime>

#include "core/vst/VendorRequests.h"

namespace vortan::render {

namespace {
std::atomic<bool> clockFixed{false};
std::atomic<uint64_t> fixedSeconds{0};
}  // namespace

void fixClock(uint64_t seconds) {
    fixedSeconds.store(seconds, std::memory_order_relaxed);
    clockFixed.store(true, std::memory_order_release);
}

bool seedPlugin(PluginHost& host, uint64_t seed) {
    return host.dispatch(vst::effVendorSpecific, kUniqueId, kVendorSeedRandom, &seed) == 1;
}

}  // namespace vortan::render

// The C library's time(), overridden for this program. vortan-render exports
// it (see CMakeLists.txt), so a plug-in loaded into the process calls this one;
// until fixClock it reads the real clock.
extern "C" time_t time(time_t* result) noexcept {
    using namespace vortan::render;
    time_t now = 0;
    if (clockFixed.load(std::memory_order_acquire)) {
        now = static_cast<time_t>(fixedSeconds.load(std::memory_order_relaxed));
    } else {
        timespec clock{};
        clock_gettime(CLOCK_REALTIME, &clock);
        now = clock.tv_sec;
    }
    if (result != nullptr) *result = now;
    return now;
}

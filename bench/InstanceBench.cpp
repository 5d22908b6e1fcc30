// What one more plug-in instance costs a host: the time to build it and the
// memory it keeps resident while it sits idle, as a host loading a project
// with many instances sees them.
#include <time.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <memory>
#include <string>
#include <vector>

#include "bench/BenchPlugin.h"

namespace vortan::bench {
namespace {

constexpr int kInstances = 16;
constexpr double kBytesPerMegabyte = 1024.0 * 1024.0;
constexpr double kMillisecondsPerSecond = 1e3;
constexpr double kNanosecondsPerSecond = 1e9;

double wallSeconds() {
    timespec t{};
    clock_gettime(CLOCK_MONOTONIC, &t);
    return static_cast<double>(t.tv_sec) + static_cast<double>(t.tv_nsec) / kNanosecondsPerSecond;
}

// Resident set of this process in bytes (second field of /proc/self/statm).
double residentBytes() {
    std::ifstream statm("/proc/self/statm");
    long pages = 0;
    long resident = 0;
    statm >> pages >> resident;
    return static_cast<double>(resident) * static_cast<double>(sysconf(_SC_PAGESIZE));
}

double median(std::vector<double> v) {
    std::sort(v.begin(), v.end());
    return v[v.size() / 2];
}

}  // namespace
}  // namespace vortan::bench

int main() {
    using namespace vortan::bench;
    useScratchUserFolder();
    // The first build creates the user bank and warms what is built once per
    // process; it is not counted.
    auto first = std::make_unique<vortan::TarvexVst>(nullptr);

    std::vector<std::unique_ptr<vortan::TarvexVst>> instances;
    std::vector<double> buildSeconds;
    std::vector<double> growth;
    std::vector<double> builtGrowth;  // before the first block
    for (int n = 0; n < kInstances; ++n) {
        const double before = residentBytes();
        const double start = wallSeconds();
        instances.push_back(std::make_unique<vortan::TarvexVst>(nullptr));
        buildSeconds.push_back(wallSeconds() - start);
        builtGrowth.push_back(residentBytes() - before);
        // A host sets the rate and block size and renders idle blocks.
        vortan::TarvexVst& p = *instances.back();
        p.setSampleRate(static_cast<float>(kSampleRate));
        p.setBlockSize(kBlockFrames);
        std::vector<float> left(kBlockFrames), right(kBlockFrames);
        float* outputs[] = {left.data(), right.data()};
        for (int b = 0; b < 4; ++b) p.processReplacing(nullptr, outputs, kBlockFrames);
        growth.push_back(residentBytes() - before);
    }
    std::printf("instances: %d\n", kInstances);
    std::printf("construction: median %.2f ms, slowest %.2f ms\n", median(buildSeconds) * kMillisecondsPerSecond,
                *std::max_element(buildSeconds.begin(), buildSeconds.end()) * kMillisecondsPerSecond);
    std::printf("resident growth per instance: median %.2f MB, largest %.2f MB (%.2f MB before the first block)\n",
                median(growth) / kBytesPerMegabyte, *std::max_element(growth.begin(), growth.end()) / kBytesPerMegabyte,
                median(builtGrowth) / kBytesPerMegabyte);
    return 0;
}

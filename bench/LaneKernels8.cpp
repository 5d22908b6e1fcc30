// The lane kernels at width 8, for the benchmark.
#include "bench/LaneKernelsBody.h"

namespace vortan::bench {
VORTAN_LANE_RUNS_BODY(8)
}

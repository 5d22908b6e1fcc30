// The lane kernels at width 2, for the benchmark.
#include "bench/LaneKernelsBody.h"

namespace vortan::bench {
VORTAN_LANE_RUNS_BODY(2)
}

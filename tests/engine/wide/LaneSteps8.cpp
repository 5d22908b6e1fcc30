// The lane kernels at width 8, for the tests.
#include "engine/LaneStepsBody.h"

namespace vortan::lanes::testing {
VORTAN_LANE_STEPS_BODY(8)
}

#pragma once

#include <vector>

#include "jobs/optimiser_segment.h"

namespace mirtak {

// Orders the segments exactly as order_segments_reference does, entry for entry and in the same
// orientation, without its quadratic cost: the nearest remaining segment comes from a k-d tree over
// the end points, ties are broken by the places the reference's exchanges give, and each segment's
// orientation is worked out when it is taken, from the current points of the passes it lived
// through.
void order_segments(std::vector<Segment>& segments);

}  // namespace mirtak

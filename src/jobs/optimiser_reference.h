#pragma once

#include <vector>

#include "jobs/optimiser_segment.h"

namespace mirtak {

// The greedy nearest-neighbour ordering in its plain quadratic form, kept as the definition the
// fast ordering must match entry for entry. From the current point C = (0, 0), pass p = 0 .. M-2
// turns every remaining segment (places p .. M-1) round when its end is strictly nearer to C than
// its start (the turn persists whether or not it is chosen), picks the one nearest to C (place p
// wins at equal distance, then the lower place), exchanges it with place p and moves C to its end.
void order_segments_reference(std::vector<Segment>& segments);

}  // namespace mirtak

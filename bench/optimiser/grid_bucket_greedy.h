#pragma once

#include <vector>

#include "jobs/optimiser_segment.h"

// The plain nearest-neighbour greedy as one would write it in some fifty lines, the yardstick of
// the optimiser's own time: the end points in a uniform grid of buckets of about two points each,
// the nearest remaining end found ring by ring around the current point's bucket, segments taken
// dropped from a bucket when a search meets them. Its ties and so its order differ from the
// optimiser's; its travel is the same kind of greedy's.
std::vector<mirtak::Segment> grid_bucket_greedy(const std::vector<mirtak::Segment>& drawing);

#pragma once

#include <vector>

#include "jobs/optimiser_segment.h"

namespace mirtak {

// Shortens the pen-up travel of an ordered drawing (from the origin to the first start, then from
// each end to the next start) by 2-opt moves: a run of consecutive segments is taken in the
// opposite order, each of them turned round, wherever that shortens the travel, until no move
// between near neighbours does. Every segment stays in the drawing once with its two end points;
// only the order and the direction change, and the travel is never longer than it was.
//
// The moves looked at are those that join an end point to one of its NEIGHBOURS (8) nearest end
// points, and only while that join is shorter than the travel it replaces there, so each
// look-through costs O(1); a segment is looked at again only when a move changes the travel next
// to it. The drawing is held as a ring closed through the pen's start and end, so each move
// reverses the shorter side; a move that would reverse more than MAX_SPAN (25 000) segments is
// left out, and the moves together reverse at most WORK_PER_SEGMENT (3000) times the drawing's
// size. So the time is O(n log n) for the neighbour lists and O(n) beyond (a second or two for a
// million random strokes), and the memory O(n): some 130 bytes a segment besides the drawing.
void improve_by_two_opt(std::vector<Segment>& segments);

}  // namespace mirtak

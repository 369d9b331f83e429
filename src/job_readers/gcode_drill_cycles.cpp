#include <algorithm>
#include <cmath>

#include "job_readers/gcode_interpreter.h"

namespace mirtak {

namespace {

// After each peck of G83 the drill comes back down to this far above the depth already drilled,
// so that it meets the bottom again at the feed rate (a hundredth of an inch).
constexpr double kPeckClearance = 0.254;
// More pecks than this to one hole are a mistyped Q rather than a plan.
constexpr double kMaxPecks = 10000;

}  // namespace

// The cycle's words are kept while the cycle mode lasts, so that the lines after the first give
// only the next hole's position.
void GcodeInterpreter::take_cycle_words(Motion motion) {
    if (block_.has('R')) {
        cycle_r_ = length('R');
        cycle_has_r_ = true;
    }
    if (block_.has('Z')) {
        cycle_z_ = length('Z');
        cycle_has_z_ = true;
    }
    if (motion == Motion::drill_dwell && block_.has('P')) {
        if (block_.value('P') < 0) {
            fail(block_.word('P'), "время выдержки не бывает меньше нуля");
        }
        cycle_p_ = block_.value('P');
        cycle_has_p_ = true;
    }
    if (motion == Motion::peck && block_.has('Q')) {
        if (!(block_.value('Q') > 0)) {
            fail(block_.word('Q'), "шаг сверления Q должен быть больше нуля");
        }
        cycle_q_ = length('Q');
        cycle_has_q_ = true;
    }
}

// One hole, as the standard cycles make it: up to the R plane if the tool is below it, over to
// the hole at that height, down to R, the drilling at the feed rate, and back up to the initial
// level (G98: the higher of the Z the line started at and R) or to R (G99). In G91 the R word is
// the distance from the starting Z to the R plane and the Z word the distance from R to the
// bottom.
void GcodeInterpreter::drill_hole(Motion motion) {
    const std::string_view word = motion_word();
    if (plane_ != GcodePlane::xy) {
        fail(word, "циклы сверления — только в плоскости G17");
    }
    require_feed();
    if (!cycle_has_z_) {
        fail(word, "циклу сверления нужна глубина Z");
    }
    if (!cycle_has_r_) {
        fail(word, "циклу сверления нужна плоскость отвода R");
    }
    if (motion == Motion::drill_dwell && !cycle_has_p_) {
        fail(word, "циклу G82 нужна выдержка P");
    }
    if (motion == Motion::peck && !cycle_has_q_) {
        fail(word, "циклу G83 нужен шаг Q");
    }
    const double start_z = position_.z;
    const double r = incremental_ ? start_z + cycle_r_ : cycle_r_ + offset_.z;
    const double bottom = incremental_ ? r + cycle_z_ : cycle_z_ + offset_.z;
    if (bottom > r) {
        fail(block_.has('Z') ? block_.word('Z') : word, "дно отверстия выше плоскости отвода R");
    }
    if (motion == Motion::peck && (r - bottom) / cycle_q_ > kMaxPecks) {
        fail(block_.has('Q') ? block_.word('Q') : word,
             "шаг Q так мал, что на отверстие ушло бы больше 10000 заходов");
    }
    const double clear = retract_to_r_ ? r : std::max(start_z, r);
    if (start_z < r) {
        cycle_rapid_z(r);
    }
    GcodePoint above = target(false);
    above.z = position_.z;
    if (above.x != position_.x || above.y != position_.y) {
        rapid_to(above);
    }
    cycle_rapid_z(r);
    if (motion == Motion::peck) {
        peck(r, bottom);
    } else {
        if (bottom < r) {
            feed_to({position_.x, position_.y, bottom});
        }
        if (motion == Motion::drill_dwell) {
            sink_.dwell({line_, cycle_p_});
        }
    }
    cycle_rapid_z(clear);
}

void GcodeInterpreter::cycle_rapid_z(double z) {
    if (z != position_.z) {
        rapid_to({position_.x, position_.y, z});
    }
}

// G83: down by Q at the feed rate, out to R, back down to just above the depth reached, and so on
// to the bottom; the last peck ends at the bottom exactly.
void GcodeInterpreter::peck(double r, double bottom) {
    // A depth this close to the bottom is the bottom: the rounding of R − nQ must not add a peck.
    const double snap = 1e-9 * std::max(1.0, std::fabs(r - bottom));
    double depth = r;
    while (depth > bottom) {
        double next = depth - cycle_q_;
        if (next <= bottom + snap) {
            next = bottom;
        }
        if (depth < r) {
            cycle_rapid_z(r);
            cycle_rapid_z(std::min(r, depth + kPeckClearance));
        }
        feed_to({position_.x, position_.y, next});
        depth = next;
    }
}

}  // namespace mirtak

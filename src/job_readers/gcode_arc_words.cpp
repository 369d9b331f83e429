/*
 * Turns the centre or radius words of an arc line into a complete arc, passes it to the sink and
 * moves the current position to its end. The words only supply a centre or an R; the geometry and
 * its tolerances belong to arc_about_centre and arc_of_radius, whose fault is reported here
 * against the word that caused it. Every check comes before the sink and the position are touched,
 * and the code relies on fail not returning.
 */
#include <string>

#include "common/number_text.h"
#include "job_readers/gcode_arc.h"
#include "job_readers/gcode_interpreter.h"

namespace mirtak {

namespace {

std::string format_mm(double value) {
    return format_fixed4(value, locale_decimal_separator());
}

}  // namespace

// The arc of a G2 or G3 line to `to`: its centre from the plane's two offset words (relative to
// the start under G91.1, absolute under G90.1) or from R, checked as arc_about_centre and
// arc_of_radius check it; refused naming the word that fails.
void GcodeInterpreter::arc_to(const GcodePoint& to, bool clockwise) {
    GcodeArc arc;
    arc.line = line_;
    arc.from = position_;
    arc.to = to;
    arc.plane = plane_;
    arc.clockwise = clockwise;
    arc.feed = feed_;
    // The offset letters of the plane's first, second and third axes.
    static constexpr char kOffsets[3][3] = {{'I', 'J', 'K'}, {'K', 'I', 'J'}, {'J', 'K', 'I'}};
    // The plane's value is the row index, so the rows must follow the order of GcodePlane and
    // agree with to_plane: for zx the first axis is Z, hence K comes first.
    const char* letters = kOffsets[static_cast<int>(plane_)];
    const bool has_a = block_.has(letters[0]);
    const bool has_b = block_.has(letters[1]);
    ArcFault fault;
    std::string_view word;
    if (block_.has('R')) {
        word = block_.word('R');
        // Next to R even a centre letter with the value 0 is refused, unlike the third letter in
        // the centre form below, which is accepted when it is 0.
        for (char letter : {'I', 'J', 'K'}) {
            if (block_.has(letter)) {
                fail(block_.word(letter), "дуга задана и радиусом R, и центром");
            }
        }
        fault = arc_of_radius(arc, length('R'));
    } else {
        if (block_.has(letters[2]) && block_.value(letters[2]) != 0) {
            fail(block_.word(letters[2]), "эта буква центра не относится к плоскости дуги");
        }
        if (!has_a && !has_b) {
            fail(motion_word(), std::string("дуге нужен центр (") + letters[0] + ", " + letters[1] +
                                    ") или радиус R");
        }
        word = has_a ? block_.word(letters[0]) : block_.word(letters[1]);
        // Starting from the arc's start makes an absent incremental offset count as 0: in the XY
        // plane, a start at (10, 0) with only I-10 gives the centre (0, 0).
        PlanePoint centre = to_plane(arc.from, plane_);
        if (arc_incremental_) {
            centre.a += has_a ? length(letters[0]) : 0;
            centre.b += has_b ? length(letters[1]) : 0;
        } else {
            if (!has_a || !has_b) {
                fail(word, std::string("при G90.1 центру нужны обе координаты, ") + letters[0] +
                               " и " + letters[1]);
            }
            // Incremental words need no such shift, as they are added to the position itself. The
            // offset goes through to_plane so that its axes match the two letters.
            const PlanePoint offset = to_plane(offset_, plane_);
            centre.a = length(letters[0]) + offset.a;
            centre.b = length(letters[1]) + offset.b;
        }
        arc.centre = from_plane(centre, plane_);
        fault = arc_about_centre(arc);
    }
    switch (fault) {
        case ArcFault::none:
            break;
        case ArcFault::zero_radius:
            fail(word, "радиус дуги равен нулю");
        // Both radii are already set at this fault, because arc_about_centre stores them before it
        // compares them.
        case ArcFault::radius_mismatch:
            fail(word, "конец дуги не на её окружности: радиус в начале " + format_mm(arc.radius) +
                           " мм, в конце " + format_mm(arc.end_radius) + " мм");
        case ArcFault::radius_too_small:
            fail(word, "радиус меньше половины расстояния до конца дуги");
        case ArcFault::full_circle_by_radius:
            fail(word, "полную окружность радиусом R не задать: нужен центр");
    }
    // The position moves only after the sink has taken the arc, so an exception from the sink
    // leaves it at the arc's start.
    sink_.arc(arc);
    position_ = to;
}

}  // namespace mirtak

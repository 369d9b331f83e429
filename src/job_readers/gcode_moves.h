#pragma once

#include <cstddef>
#include <string>

namespace mirtak {

// The canonical moves a G-code program comes to, whatever its dialect and modes: every length in
// millimetres and every point in machine coordinates from the operator's zero (the program's own
// offsets, units and incremental words already applied), each with the line of the file it came
// from, counted from 1.

struct GcodePoint {
    double x = 0;
    double y = 0;
    double z = 0;

    bool operator==(const GcodePoint&) const = default;
};

// The plane of an arc, by the axes that span it: G17 (X, Y), G18 (Z, X), G19 (Y, Z). The first
// axis named is the plane's first coordinate and the second its second, so that an arc
// counterclockwise in those two coordinates turns about the positive third axis (Z, Y, X).
enum class GcodePlane { xy, zx, yz };

// G0: a straight move at the machine's travel speed.
struct GcodeRapid {
    std::size_t line = 0;
    GcodePoint from;
    GcodePoint to;
};

// G1: a straight move at `feed`, mm/min.
struct GcodeFeed {
    std::size_t line = 0;
    GcodePoint from;
    GcodePoint to;
    double feed = 0;
};

// G2, G3: an arc about `centre` in `plane`, at `feed`, mm/min. It starts `radius` from the centre
// and turns `sweep` radians (more than 0, 2π for a full circle) clockwise or counterclockwise as
// seen from the positive third axis of the plane; the third axis moves along in proportion to the
// angle (a helix when from and to differ in it). The end lies `end_radius` from the centre, which
// differs from `radius` by no more than the file's rounding; the path goes over from one to the
// other along the sweep. The centre's third coordinate is that of `from`.
struct GcodeArc {
    std::size_t line = 0;
    GcodePoint from;
    GcodePoint to;
    GcodePoint centre;
    GcodePlane plane = GcodePlane::xy;
    bool clockwise = false;
    double radius = 0;
    double end_radius = 0;
    double sweep = 0;
    double feed = 0;
};

// G4: the machine stands still for `seconds`.
struct GcodeDwell {
    std::size_t line = 0;
    double seconds = 0;
};

// M0 (and M1, `optional`): the program waits for the operator. `message` is the text of the last
// (MSG, ...) comment not yet shown by a pause, or else the comments of the pause's own line; empty
// when there is neither.
struct GcodePause {
    std::size_t line = 0;
    bool optional = false;
    std::string message;
};

// T n M6: the operator puts tool `tool` in; `comment` is the text of the line's comments.
struct GcodeToolChange {
    std::size_t line = 0;
    int tool = 0;
    std::string comment;
};

enum class GcodeSpindleState { off, clockwise, counterclockwise };

// M3, M4, M5, or a new S while the spindle turns. `speed` is the last S value of the program, as
// written (0 before any); it is kept also while the spindle is off.
struct GcodeSpindle {
    std::size_t line = 0;
    GcodeSpindleState state = GcodeSpindleState::off;
    double speed = 0;
};

// G28: the tool goes home, which the job does as a rise to the travel height and then a move to
// X 0, Y 0 of the operator's zero. `from` is where the tool stands (after G28's intermediate
// point, if the line named one); `to` is (0, 0, travel height), where the program goes on from.
struct GcodeHome {
    std::size_t line = 0;
    GcodePoint from;
    GcodePoint to;
};

enum class GcodeEndCause { m2, m30, percent, end_of_file };

// The program's end: M2, M30, the closing "%" line, or the end of the file without any of them.
// `note` is empty but for the end of the file, which it tells the operator about.
struct GcodeEnd {
    std::size_t line = 0;
    GcodeEndCause cause = GcodeEndCause::end_of_file;
    std::string note;
};

}  // namespace mirtak

#pragma once

#include <cstddef>
#include <string>
#include <string_view>

#include "job_readers/gcode_block.h"
#include "job_readers/gcode_moves.h"
#include "job_readers/gcode_sink.h"

namespace mirtak {

// What the program starts from, given by the job.
struct GcodeOptions {
    // Where the tool stands when the program starts, mm from the operator's zero.
    GcodePoint start;
    // The job's travel height: the Z at which G28's go-home leaves the tool, and so the Z the
    // program goes on from after it.
    double travel_height = 0;
};

// The modal interpreter of a G-code program, fed one line at a time; it turns the lines into
// canonical moves for its sink. The modes start as a program without a preamble expects them:
// millimetres (G21), absolute distances (G90), arc centres relative to the start (G91.1), the XY
// plane (G17), units per minute (G94), the initial level for drill cycles (G98), no motion mode
// (a coordinate before the first G0, G1, G2 or G3 is refused), no feed rate, the spindle off.
//
// Within a line the words act in the order of the standard interpreter: comments, units, F, S,
// T, M6, the spindle, G4, the plane and distance modes, the retract mode, G28 or G92, the motion,
// and last M0, M1, M2 or M30. A word that nothing on its line uses is refused, as is anything the
// system does not take; every refusal is a GcodeError naming the line and the word.
class GcodeInterpreter {
  public:
    explicit GcodeInterpreter(GcodeSink& sink, const GcodeOptions& options = {});

    // Interprets line `number` of the program. False once the program has ended (M2, M30, the
    // closing "%"); the lines after the end are not to be given.
    bool interpret(std::string_view line, std::size_t number);
    // The input is over after line `last_line` (0 for an empty file): unless the program ended,
    // it ends there with a note that the file has no end of program.
    void end_of_input(std::size_t last_line);

    bool ended() const { return ended_; }
    // Where the tool stands after the last move, mm from the operator's zero.
    const GcodePoint& position() const { return position_; }

  private:
    enum class Motion { none, rapid, feed, arc_cw, arc_ccw, drill, drill_dwell, peck };
    static Motion motion_of(int code);
    static bool is_cycle(Motion motion) { return motion >= Motion::drill; }

    void execute();
    bool plain_move();
    void take_feed();
    void set_motion(Motion motion);
    void check_words_used(Motion motion) const;
    void set_feed_spindle_tool();
    void set_modes();
    void move_or_set_offsets(Motion motion);
    void stop();

    [[noreturn]] void fail(std::string_view word, std::string_view reason) const;
    // The word that starts the line's motion: its motion code, or else its first coordinate.
    std::string_view motion_word() const;
    bool has_axis_words() const;
    double length(char letter) const { return block_.value(letter) * unit_; }
    // The point the line's X, Y, Z words name, in machine coordinates: each axis not named stays.
    GcodePoint target(bool with_z = true) const {
        GcodePoint to = position_;
        axis_target('X', to.x, offset_.x);
        axis_target('Y', to.y, offset_.y);
        if (with_z) {
            axis_target('Z', to.z, offset_.z);
        }
        return to;
    }
    void axis_target(char letter, double& coordinate, double offset) const {
        if (block_.has(letter)) {
            coordinate = incremental_ ? coordinate + length(letter) : length(letter) + offset;
        }
    }
    void require_feed() const;

    // The moves are made here, where the caller's point can stay in registers: most lines of a
    // program come down to one of them.
    void rapid_to(const GcodePoint& to) {
        sink_.rapid({line_, position_, to});
        position_ = to;
    }
    void feed_to(const GcodePoint& to) {
        sink_.feed({line_, position_, to, feed_});
        position_ = to;
    }
    // Arcs (gcode_arc_words.cpp).
    void arc_to(const GcodePoint& to, bool clockwise);
    void set_offsets();
    void go_home();
    void end(GcodeEndCause cause, std::string note = {});

    // Drill cycles (gcode_drill_cycles.cpp).
    void take_cycle_words(Motion motion);
    void drill_hole(Motion motion);
    void cycle_rapid_z(double z);
    void peck(double r, double bottom);

    GcodeSink& sink_;
    GcodeOptions options_;
    GcodeBlock block_;
    std::size_t line_ = 0;

    GcodePoint position_;  // machine coordinates, mm
    GcodePoint offset_;    // G92: the program's coordinates are the machine's less these
    Motion motion_ = Motion::none;
    GcodePlane plane_ = GcodePlane::xy;
    bool incremental_ = false;
    bool arc_incremental_ = true;
    bool inches_ = false;
    double unit_ = 1;  // mm per unit of the line
    bool retract_to_r_ = false;
    bool feed_set_ = false;
    double feed_ = 0;  // mm/min
    double speed_ = 0;
    GcodeSpindleState spindle_ = GcodeSpindleState::off;
    int tool_ = -1;  // the tool T selected, -1 before any
    bool has_pending_message_ = false;
    std::string pending_message_;

    // The drill cycle's R, depth Z (mm, as the distance mode reads them), dwell and peck, kept
    // from line to line while a cycle is the motion mode.
    bool cycle_has_r_ = false;
    bool cycle_has_z_ = false;
    bool cycle_has_p_ = false;
    bool cycle_has_q_ = false;
    double cycle_r_ = 0;
    double cycle_z_ = 0;
    double cycle_p_ = 0;
    double cycle_q_ = 0;

    bool opened_ = false;   // a "%" line opened the program
    bool started_ = false;  // a line with words has been interpreted
    bool ended_ = false;
};

}  // namespace mirtak

/*
 * Turns a G-code program, one line at a time, into calls on the sink, carrying the modes from line
 * to line. interpret() reads the line into block_, and execute() either finishes it in
 * plain_move() or takes it through units, the word check, settings, modes, motion and stop, in
 * that order. Positions, offsets and the feed are held in millimetres, so a change of units leaves
 * them alone. A refusal throws part-way, and the state changes and sink calls already made stay
 * made.
 */
#include "job_readers/gcode_interpreter.h"

#include <cmath>
#include <utility>

#include "job_readers/gcode_error.h"

namespace mirtak {

namespace {

constexpr double kMmPerInch = 25.4;
constexpr std::uint32_t kAxisLetters =
    GcodeBlock::bit('X') | GcodeBlock::bit('Y') | GcodeBlock::bit('Z');

// The words any motion takes, which need no test of their use.
constexpr std::uint32_t kMotionLetters = kAxisLetters | GcodeBlock::bit('F') |
                                         GcodeBlock::bit('S') | GcodeBlock::bit('T') |
                                         GcodeBlock::bit('N');
constexpr std::uint32_t kPlainLetters = kAxisLetters | GcodeBlock::bit('F') | GcodeBlock::bit('N');
constexpr std::uint32_t kSettingLetters =
    GcodeBlock::bit('F') | GcodeBlock::bit('S') | GcodeBlock::bit('T');
constexpr std::uint32_t kSettingGroups = GcodeBlock::group_bit(GcodeGroup::tool_change) |
                                         GcodeBlock::group_bit(GcodeGroup::spindle) |
                                         GcodeBlock::group_bit(GcodeGroup::non_modal);
constexpr std::uint32_t kModeGroups =
    GcodeBlock::group_bit(GcodeGroup::plane) | GcodeBlock::group_bit(GcodeGroup::distance) |
    GcodeBlock::group_bit(GcodeGroup::arc_distance) | GcodeBlock::group_bit(GcodeGroup::retract);

constexpr const char* kNoEndNote =
    "в файле нет конца программы (M2 или M30): программа закончена на последней строке";

}  // namespace

GcodeInterpreter::GcodeInterpreter(GcodeSink& sink, const GcodeOptions& options)
    : sink_(sink), options_(options), position_(options.start) {}

// Any other code, G80 among them, comes out as none; once set_motion() stores it, bare coordinates
// are refused.
GcodeInterpreter::Motion GcodeInterpreter::motion_of(int code) {
    switch (code) {
        case g_code(0):
            return Motion::rapid;
        case g_code(1):
            return Motion::feed;
        case g_code(2):
            return Motion::arc_cw;
        case g_code(3):
            return Motion::arc_ccw;
        case g_code(81):
            return Motion::drill;
        case g_code(82):
            return Motion::drill_dwell;
        case g_code(83):
            return Motion::peck;
        default:
            return Motion::none;
    }
}

void GcodeInterpreter::fail(std::string_view word, std::string_view reason) const {
    throw GcodeError(line_, word, reason);
}

bool GcodeInterpreter::interpret(std::string_view line, std::size_t number) {
    line_ = number;
    read_gcode_block(line, number, block_);
    if (block_.delimiter) {
        // The first "%" opens the program if no words came before it; any other ends it. With "%",
        // "G21", "%" the first line sets opened_ and the third ends the program.
        if (!started_ && !opened_) {
            opened_ = true;
        } else {
            end(GcodeEndCause::percent);
        }
        return !ended_;
    }
    // Stored before execute(), so that an M0 on this very line shows its own message; a newer
    // message replaces one not yet shown.
    if (block_.has_message) {
        has_pending_message_ = true;
        pending_message_ = block_.message;
    }
    if (!block_.empty()) {
        started_ = true;
        execute();
    }
    return !ended_;
}

void GcodeInterpreter::end_of_input(std::size_t last_line) {
    if (!ended_) {
        line_ = last_line;
        end(GcodeEndCause::end_of_file, kNoEndNote);
    }
}

void GcodeInterpreter::end(GcodeEndCause cause, std::string note) {
    ended_ = true;
    sink_.program_end({line_, cause, std::move(note)});
}

std::string_view GcodeInterpreter::motion_word() const {
    if (block_.code(GcodeGroup::motion) >= 0) {
        return block_.code_word(GcodeGroup::motion);
    }
    for (char axis : {'X', 'Y', 'Z'}) {
        if (block_.has(axis)) {
            return block_.word(axis);
        }
    }
    return {};
}

bool GcodeInterpreter::has_axis_words() const {
    return (block_.letters & kAxisLetters) != 0;
}

// Most lines of a program are a straight move and nothing else: they go the short way.
bool GcodeInterpreter::plain_move() {
    // The tests come before any change of state, so a false return leaves the line whole for
    // execute(). "G1 X5 F300" passes, "G1 F300" fails for want of a coordinate, and "G90 X5" for
    // its distance code.
    const std::uint32_t groups = block_.groups;
    const std::uint32_t letters = block_.letters;
    if ((groups & ~GcodeBlock::group_bit(GcodeGroup::motion)) != 0 ||
        (letters & ~kPlainLetters) != 0 || (letters & kAxisLetters) == 0) {
        return false;
    }
    const Motion motion = groups != 0 ? motion_of(block_.code(GcodeGroup::motion)) : motion_;
    if (motion != Motion::rapid && motion != Motion::feed) {
        return false;
    }
    if (block_.has('F')) {
        take_feed();
    }
    set_motion(motion);
    if (motion == Motion::rapid) {
        rapid_to(target());
    } else {
        require_feed();
        feed_to(target());
    }
    return true;
}

void GcodeInterpreter::take_feed() {
    // Written as a negated test so that a NaN is refused too.
    if (!(block_.value('F') > 0)) {
        fail(block_.word('F'), "подача должна быть больше нуля");
    }
    // In inches F10 becomes 254 mm/min; a G20 or G21 on the same line has been applied by now.
    feed_ = length('F');
    feed_set_ = true;
}

// A cycle's words are kept only while cycles follow one another.
void GcodeInterpreter::set_motion(Motion motion) {
    // Going from G81 to G83 keeps the words, while a G0 between two cycles drops them, so the
    // second starts without them.
    if (is_cycle(motion) != is_cycle(motion_)) {
        cycle_has_r_ = cycle_has_z_ = cycle_has_p_ = cycle_has_q_ = false;
    }
    motion_ = motion;
}

void GcodeInterpreter::execute() {
    if (plain_move()) {
        return;
    }
    // Each step below is passed over at once when the line has nothing for it.
    const std::uint32_t groups = block_.groups;
    // Units come first because the F and coordinate words of this same line are converted with
    // unit_.
    if ((groups & GcodeBlock::group_bit(GcodeGroup::units)) != 0) {
        inches_ = block_.code(GcodeGroup::units) == g_code(20);
        unit_ = inches_ ? kMmPerInch : 1;
    }
    // Held in a local until move_or_set_offsets(), since set_motion() must still see the old mode
    // to decide whether the cycle words are kept.
    const Motion motion = (groups & GcodeBlock::group_bit(GcodeGroup::motion)) != 0
                              ? motion_of(block_.code(GcodeGroup::motion))
                              : motion_;
    // The check can be skipped when no other letter is present, a motion is in force and no
    // non-modal code claims the coordinates: check_words_used() would accept all of kMotionLetters
    // then.
    if ((block_.letters & ~kMotionLetters) != 0 || motion == Motion::none ||
        (groups & GcodeBlock::group_bit(GcodeGroup::non_modal)) != 0) {
        check_words_used(motion);
    }
    if ((block_.letters & kSettingLetters) != 0 || (groups & kSettingGroups) != 0) {
        set_feed_spindle_tool();
    }
    // Before the motion, so that a G91 governs its own line: from X 10, "G91 X5" goes to 15 in
    // millimetres.
    if ((groups & kModeGroups) != 0) {
        set_modes();
    }
    move_or_set_offsets(motion);
    if ((groups & GcodeBlock::group_bit(GcodeGroup::stopping)) != 0) {
        stop();
    }
}

// Every word must serve something on its line, so that a word the program meant for another
// purpose (an R on a straight move, an I without an arc) is never silently dropped.
void GcodeInterpreter::check_words_used(Motion motion) const {
    const int non_modal = block_.code(GcodeGroup::non_modal);
    const bool axes_to_offsets = non_modal == g_code(28) || non_modal == g_code(92);
    const bool path_tolerance = block_.code(GcodeGroup::path) == g_code(64);
    // G28 and G92 take the coordinates themselves, so a motion code beside them would claim the
    // same words. G92.1 takes none and may share a line with a move.
    if (axes_to_offsets && has_axis_words() && block_.code(GcodeGroup::motion) >= 0) {
        fail(block_.code_word(GcodeGroup::motion),
             "в одной строке с " + std::string(block_.code_word(GcodeGroup::non_modal)) +
                 ": координаты могут относиться только к одному из них");
    }
    const bool moves = has_axis_words() && !axes_to_offsets;
    const bool arc = moves && (motion == Motion::arc_cw || motion == Motion::arc_ccw);
    std::uint32_t used =
        GcodeBlock::bit('F') | GcodeBlock::bit('S') | GcodeBlock::bit('T') | GcodeBlock::bit('N');
    if (axes_to_offsets || motion != Motion::none) {
        used |= kAxisLetters;
    }
    // The centre words need a coordinate on the line, because move_or_set_offsets() makes no arc
    // without one: "G2 I5" is refused at I.
    if (arc) {
        used |= GcodeBlock::bit('I') | GcodeBlock::bit('J') | GcodeBlock::bit('K') |
                GcodeBlock::bit('R');
    }
    // R, and P and Q below, pass for a cycle even without coordinates, since take_cycle_words() is
    // called before the test for them.
    if (is_cycle(motion) && !axes_to_offsets) {
        used |= GcodeBlock::bit('R');
    }
    if (non_modal == g_code(4) || (motion == Motion::drill_dwell && !axes_to_offsets) ||
        path_tolerance) {
        used |= GcodeBlock::bit('P');
    }
    if ((motion == Motion::peck && !axes_to_offsets) || path_tolerance) {
        used |= GcodeBlock::bit('Q');
    }
    const std::uint32_t unused = block_.letters & ~used;
    if (unused == 0) {
        return;
    }
    for (char letter = 'A'; letter <= 'Z'; ++letter) {
        if ((unused & GcodeBlock::bit(letter)) == 0) {
            continue;
        }
        if ((kAxisLetters & GcodeBlock::bit(letter)) != 0) {
            fail(block_.word(letter), block_.code(GcodeGroup::motion) == g_code(80)
                                          ? "G80 отменяет перемещение: координаты ни к чему"
                                          : "координаты без вида перемещения: нет G0, G1, G2, "
                                            "G3 или цикла сверления");
        }
        fail(block_.word(letter), "это слово ни к чему не относится в своей строке");
    }
}

void GcodeInterpreter::set_feed_spindle_tool() {
    if (block_.has('F')) {
        take_feed();
    }
    const int spindle = block_.code(GcodeGroup::spindle);
    if (block_.has('S')) {
        const double speed = block_.value('S');
        if (speed < 0) {
            fail(block_.word('S'), "обороты шпинделя не бывают меньше нуля");
        }
        // Compared before speed_ is overwritten. With the spindle turning, a lone S1200 after
        // S1000 is reported here and a repeated S1200 is not; with M3, M4 or M5 on the line the
        // report is left to the code below, so it comes once.
        const bool change = speed != speed_;
        speed_ = speed;
        if (change && spindle < 0 && spindle_ != GcodeSpindleState::off) {
            sink_.spindle({line_, spindle_, speed_});
        }
    }
    if (block_.has('T')) {
        const double tool = block_.value('T');
        if (tool < 0 || tool != std::floor(tool)) {
            fail(block_.word('T'), "номер инструмента — целое число от 0");
        }
        tool_ = static_cast<int>(tool);
    }
    if (block_.code(GcodeGroup::tool_change) >= 0) {
        if (tool_ < 0) {
            fail(block_.code_word(GcodeGroup::tool_change),
                 "не выбран инструмент: перед M6 или в его строке нужно T");
        }
        sink_.tool_change({line_, tool_, block_.comments});
    }
    // M codes are compared as bare numbers, unlike the G codes, which go through g_code(). M5
    // leaves speed_ as it was, so a later M3 without S reports the last speed.
    if (spindle >= 0) {
        spindle_ = spindle == 3   ? GcodeSpindleState::clockwise
                   : spindle == 4 ? GcodeSpindleState::counterclockwise
                                  : GcodeSpindleState::off;
        sink_.spindle({line_, spindle_, speed_});
    }
    if (block_.code(GcodeGroup::non_modal) == g_code(4)) {
        if (!block_.has('P')) {
            fail(block_.code_word(GcodeGroup::non_modal), "выдержке нужно время P в секундах");
        }
        if (block_.value('P') < 0) {
            fail(block_.word('P'), "время выдержки не бывает меньше нуля");
        }
        sink_.dwell({line_, block_.value('P')});
    }
}

void GcodeInterpreter::set_modes() {
    if (const int plane = block_.code(GcodeGroup::plane); plane >= 0) {
        plane_ = plane == g_code(17)   ? GcodePlane::xy
                 : plane == g_code(18) ? GcodePlane::zx
                                       : GcodePlane::yz;
    }
    if (const int distance = block_.code(GcodeGroup::distance); distance >= 0) {
        incremental_ = distance == g_code(91);
    }
    if (const int arc_distance = block_.code(GcodeGroup::arc_distance); arc_distance >= 0) {
        arc_incremental_ = arc_distance == g_code(91, 1);
    }
    if (const int retract = block_.code(GcodeGroup::retract); retract >= 0) {
        retract_to_r_ = retract == g_code(99);
    }
}

void GcodeInterpreter::move_or_set_offsets(Motion motion) {
    const int non_modal = block_.code(GcodeGroup::non_modal);
    // Offsets change before the motion: with G92.1 on the line its coordinates are already read
    // without offsets. position_ is in machine coordinates and stays put.
    if (non_modal == g_code(92)) {
        set_offsets();
    } else if (non_modal == g_code(92, 1)) {
        offset_ = {};
    }
    // Ahead of the returns below, so a motion code beside a G28 without coordinates still becomes
    // the mode.
    set_motion(motion);
    if (non_modal == g_code(28)) {
        if (has_axis_words()) {
            rapid_to(target());
        }
        go_home();
        return;
    }
    // G92's coordinates rename the current point, so falling through would drive the tool to them.
    if (non_modal == g_code(92)) {
        return;
    }
    // A cycle line hands over its words even without coordinates; the test below then keeps it
    // from drilling.
    if (is_cycle(motion)) {
        take_cycle_words(motion);
    }
    if (!has_axis_words()) {
        return;
    }
    switch (motion) {
        case Motion::rapid:
            rapid_to(target());
            break;
        case Motion::feed:
            require_feed();
            feed_to(target());
            break;
        case Motion::arc_cw:
        case Motion::arc_ccw:
            require_feed();
            arc_to(target(), motion == Motion::arc_cw);
            break;
        case Motion::drill:
        case Motion::drill_dwell:
        case Motion::peck:
            drill_hole(motion);
            break;
        case Motion::none:
            break;
    }
}

void GcodeInterpreter::stop() {
    const int stopping = block_.code(GcodeGroup::stopping);
    if (stopping == 0 || stopping == 1) {
        GcodePause pause{line_, stopping == 1, {}};
        // A message is shown by one pause; the next falls back on its own line's comments unless a
        // new message has come. The clear() is needed because a moved-from string may hold
        // anything.
        if (has_pending_message_) {
            pause.message = std::move(pending_message_);
            pending_message_.clear();
            has_pending_message_ = false;
        } else {
            pause.message = block_.comments;
        }
        sink_.pause(pause);
    } else if (stopping == 2) {
        end(GcodeEndCause::m2);
    } else if (stopping == 30) {
        end(GcodeEndCause::m30);
    }
}

void GcodeInterpreter::require_feed() const {
    if (!feed_set_) {
        fail(motion_word(), "подача F не задана: рабочему перемещению нужна скорость");
    }
}

void GcodeInterpreter::set_offsets() {
    if (!has_axis_words()) {
        fail(block_.code_word(GcodeGroup::non_modal), "G92 без координат");
    }
    // With the tool at X 30, G92 X10 gives an offset of 20, and an absolute X15 then goes to 15 +
    // 20 = 35. An axis not named keeps its offset.
    const auto axis = [&](char letter, double position, double& offset) {
        if (block_.has(letter)) {
            offset = position - length(letter);
        }
    };
    axis('X', position_.x, offset_.x);
    axis('Y', position_.y, offset_.y);
    axis('Z', position_.z, offset_.z);
}

// Home is a machine point, so the G92 offsets neither shift it nor are cleared: with an X offset
// of 20 the program's X reads -20 there.
void GcodeInterpreter::go_home() {
    const GcodePoint home{0, 0, options_.travel_height};
    sink_.go_home({line_, position_, home});
    position_ = home;
}

}  // namespace mirtak

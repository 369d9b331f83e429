#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

namespace mirtak {

// The modal groups of the G and M codes the system takes. Two codes of one group on one line
// contradict each other and are refused; the codes of the groups that change nothing here (feed
// mode, cutter and length compensation, coordinate system, path control, coolant) are kept only
// for that test.
enum class GcodeGroup : std::uint8_t {
    non_modal,     // G4, G28, G92, G92.1
    motion,        // G0, G1, G2, G3, G80, G81, G82, G83
    plane,         // G17, G18, G19
    distance,      // G90, G91
    arc_distance,  // G90.1, G91.1
    feed_mode,     // G94
    units,         // G20, G21
    cutter,        // G40
    length,        // G49
    retract,       // G98, G99
    coordinates,   // G54
    path,          // G61, G64
    stopping,      // M0, M1, M2, M30
    tool_change,   // M6
    spindle,       // M3, M4, M5
    coolant,       // M7, M8, M9
};
constexpr std::size_t kGcodeGroupCount = 16;

// A G code as ten times its number (G1 is 10, G90.1 is 901), an M code as its number.
constexpr int g_code(int number, int tenth = 0) {
    return number * 10 + tenth;
}

// One line of a program, read: its words and comments. Views point into the line.
struct GcodeBlock {
    // A "%" line, which marks the start or the end of the program and holds no word.
    bool delimiter = false;

    // The groups the line names, as bits (group_bit); the code of each and the word as written,
    // which only the groups named hold.
    std::uint32_t groups = 0;
    std::array<int, kGcodeGroupCount> codes;
    std::array<std::string_view, kGcodeGroupCount> code_words;

    // The value words: each letter once at most, its value as written (in the line's units).
    std::uint32_t letters = 0;  // bit (letter - 'A')
    std::array<double, 26> values;
    std::array<std::string_view, 26> words;

    // The comments' texts, each trimmed, joined by single blanks; and the text of the last
    // (MSG, ...) comment, when the line has one.
    std::string comments;
    bool has_message = false;
    std::string message;

    static constexpr std::uint32_t bit(char letter) { return 1U << (letter - 'A'); }
    static constexpr std::uint32_t group_bit(GcodeGroup group) {
        return 1U << static_cast<unsigned>(group);
    }
    bool has(char letter) const { return (letters & bit(letter)) != 0; }
    double value(char letter) const { return values[static_cast<std::size_t>(letter - 'A')]; }
    std::string_view word(char letter) const {
        return words[static_cast<std::size_t>(letter - 'A')];
    }
    int code(GcodeGroup group) const {
        return (groups & group_bit(group)) != 0 ? codes[static_cast<std::size_t>(group)] : -1;
    }
    std::string_view code_word(GcodeGroup group) const {
        return code_words[static_cast<std::size_t>(group)];
    }
    // True for a line that does nothing: no code and no word but a line number.
    bool empty() const { return !delimiter && groups == 0 && (letters & ~bit('N')) == 0; }
};

// The largest value a word may have: beyond any machine's travel, speed or time, and far within
// the range where a double keeps every digit a program writes.
constexpr double kGcodeMaxValue = 1e9;

// Reads line `number` of a program into `block`, which is cleared first (its strings keep their
// storage from one line to the next). Any case; blanks between words and between a letter and its
// number; numbers with or without a point ("X10" is ten units); comments in parentheses and after
// ";". Throws GcodeError, naming the word, for a letter or code the system does not take, a word
// given twice, two codes of one modal group, a number that does not read, and a comment not closed.
void read_gcode_block(std::string_view line, std::size_t number, GcodeBlock& block);

}  // namespace mirtak

#pragma once

#include <array>
#include <cstddef>
#include <cstdint>

#include "job_readers/gcode_block.h"

namespace mirtak {

// The G and M codes and the letters of a G-code line, and what the system does with each: the
// modal group of a code it takes, the reason it refuses one it does not. Looked up in tables made
// at compile time, as every word of a program is looked up.

struct GcodeCodeKind {
    GcodeGroup group = GcodeGroup::non_modal;
    const char* refusal = nullptr;  // why the code is refused, or null when it is taken
};

inline constexpr const char* kGcodeUnknownCode = "такого кода система не знает";

namespace gcode_tables {

// The G code as ten times its number.
constexpr GcodeCodeKind g_code_kind(int code) {
    switch (code) {
        case g_code(0):
        case g_code(1):
        case g_code(2):
        case g_code(3):
        case g_code(80):
        case g_code(81):
        case g_code(82):
        case g_code(83):
            return {GcodeGroup::motion};
        case g_code(4):
        case g_code(28):
        case g_code(92):
        case g_code(92, 1):
            return {GcodeGroup::non_modal};
        case g_code(17):
        case g_code(18):
        case g_code(19):
            return {GcodeGroup::plane};
        case g_code(20):
        case g_code(21):
            return {GcodeGroup::units};
        case g_code(40):
            return {GcodeGroup::cutter};
        case g_code(49):
            return {GcodeGroup::length};
        case g_code(54):
            return {GcodeGroup::coordinates};
        case g_code(61):
        case g_code(64):
            return {GcodeGroup::path};
        case g_code(90):
        case g_code(91):
            return {GcodeGroup::distance};
        case g_code(90, 1):
        case g_code(91, 1):
            return {GcodeGroup::arc_distance};
        case g_code(94):
            return {GcodeGroup::feed_mode};
        case g_code(98):
        case g_code(99):
            return {GcodeGroup::retract};
        case g_code(41):
        case g_code(41, 1):
        case g_code(42):
        case g_code(42, 1):
            return {GcodeGroup::cutter, "коррекция на радиус инструмента не поддерживается"};
        case g_code(43):
        case g_code(43, 1):
        case g_code(43, 2):
            return {GcodeGroup::length, "коррекция на длину инструмента не поддерживается"};
        case g_code(55):
        case g_code(56):
        case g_code(57):
        case g_code(58):
        case g_code(59):
        case g_code(59, 1):
        case g_code(59, 2):
        case g_code(59, 3):
            return {GcodeGroup::coordinates,
                    "система координат только одна, G54: ноль, заданный оператором"};
        case g_code(53):
            return {GcodeGroup::non_modal, "перемещение в координатах станка не поддерживается"};
        case g_code(38, 2):
        case g_code(38, 3):
        case g_code(38, 4):
        case g_code(38, 5):
            return {GcodeGroup::motion, "измерение щупом не поддерживается"};
        case g_code(93):
            return {GcodeGroup::feed_mode,
                    "подача в обратном времени не поддерживается: только мм или дюймы в минуту"};
        case g_code(95):
            return {GcodeGroup::feed_mode,
                    "подача на оборот не поддерживается: только мм или дюймы в минуту"};
        default:
            return {GcodeGroup::non_modal, kGcodeUnknownCode};
    }
}

constexpr GcodeCodeKind m_code_kind(int code) {
    switch (code) {
        case 0:
        case 1:
        case 2:
        case 30:
            return {GcodeGroup::stopping};
        case 3:
        case 4:
        case 5:
            return {GcodeGroup::spindle};
        case 6:
            return {GcodeGroup::tool_change};
        case 7:
        case 8:
        case 9:
            return {GcodeGroup::coolant};
        default:
            return {GcodeGroup::stopping, kGcodeUnknownCode};
    }
}

// The kinds of the G codes G0 to G99.9 looked up by ten times their number, and of M0 to M99.
inline constexpr int kTableCodes = 1000;
struct CodeTables {
    std::array<GcodeCodeKind, kTableCodes> g{};
    std::array<GcodeCodeKind, 100> m{};
};
constexpr CodeTables make_code_tables() {
    CodeTables tables;
    for (int code = 0; code < kTableCodes; ++code) {
        tables.g[static_cast<std::size_t>(code)] = g_code_kind(code);
    }
    for (int code = 0; code < 100; ++code) {
        tables.m[static_cast<std::size_t>(code)] = m_code_kind(code);
    }
    return tables;
}
inline constexpr CodeTables kCodeTables = make_code_tables();

}  // namespace gcode_tables

// What the system does with the code of a G word (ten times its number) or an M word.
inline GcodeCodeKind gcode_code_kind(char letter, int code) {
    using gcode_tables::kCodeTables;
    if (letter == 'G') {
        return code < gcode_tables::kTableCodes
                   ? kCodeTables.g[static_cast<std::size_t>(code)]
                   : GcodeCodeKind{GcodeGroup::non_modal, kGcodeUnknownCode};
    }
    return code < 100 ? kCodeTables.m[static_cast<std::size_t>(code)]
                      : GcodeCodeKind{GcodeGroup::stopping, kGcodeUnknownCode};
}

// Why the system refuses a letter it does not take.
inline const char* gcode_letter_refusal(char letter) {
    switch (letter) {
        case 'A':
        case 'B':
        case 'C':
        case 'U':
        case 'V':
        case 'W':
            return "у станка только оси X, Y и Z";
        case 'O':
            return "подпрограммы и метки O не поддерживаются";
        case 'D':
            return "номера коррекции инструмента не поддерживаются";
        case 'H':
            return "коррекция на длину инструмента не поддерживается";
        case 'L':
            return "повторы и таблицы (L) не поддерживаются";
        default:
            return "такой буквы в G-коде система не знает";
    }
}

// What a letter starts: a word with a value, a G or M code, the line number; or nothing the
// system takes.
enum class GcodeLetterKind : std::uint8_t { refused, value, code, line_number };

namespace gcode_tables {

constexpr std::array<GcodeLetterKind, 26> make_letter_kinds() {
    std::array<GcodeLetterKind, 26> kinds{};
    for (char letter : {'F', 'I', 'J', 'K', 'P', 'Q', 'R', 'S', 'T', 'X', 'Y', 'Z'}) {
        kinds[static_cast<std::size_t>(letter - 'A')] = GcodeLetterKind::value;
    }
    kinds['G' - 'A'] = GcodeLetterKind::code;
    kinds['M' - 'A'] = GcodeLetterKind::code;
    kinds['N' - 'A'] = GcodeLetterKind::line_number;
    return kinds;
}
inline constexpr std::array<GcodeLetterKind, 26> kLetterKinds = make_letter_kinds();

}  // namespace gcode_tables

// What the letter (A to Z) starts.
inline GcodeLetterKind gcode_letter_kind(char letter) {
    return gcode_tables::kLetterKinds[static_cast<std::size_t>(letter - 'A')];
}

}  // namespace mirtak

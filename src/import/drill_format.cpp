/*
 * Reads drill number formats from the header lines and comments of a drill file, which fill a
 * DrillStatement field by field, and from the user's option, which gives a whole DrillFormat or an
 * exception. take_format_statement tests how a line starts and hands it to the parser for that
 * form; a field the line does not mention keeps what earlier lines put there, and a later
 * statement overwrites an earlier one. completed then lays the statement over a fallback, and
 * drill_format_name turns a format back into text for messages.
 */
#include "import/drill_format.h"

#include <stdexcept>

#include "common/platform_error.h"
#include "import/import_error.h"

namespace mirtak {
namespace {

// Digits of a stated number format: a coordinate of more could not be a double's exact integer.
constexpr std::size_t kMostFormatDigits = 15;

bool digit(char c) {
    return c >= '0' && c <= '9';
}

std::string_view trimmed(std::string_view s) {
    while (!s.empty() && s.front() == ' ') {
        s.remove_prefix(1);
    }
    while (!s.empty() && s.back() == ' ') {
        s.remove_suffix(1);
    }
    return s;
}

// A number format written with zeros, as 000.000: the digits on each side of the point.
bool zeros_format(std::string_view word, DrillStatement& stated) {
    const std::size_t dot = word.find('.');
    if (dot == std::string_view::npos || word.find_first_not_of("0.") != std::string_view::npos ||
        word.find('.', dot + 1) != std::string_view::npos) {
        return false;
    }
    // The word is now known to hold only zeros and one point, so its size less one is the digit
    // count. For 000.000 the point is at 3, which gives 3 integer digits and 7 - 3 - 1 = 3
    // decimals.
    if (word.size() - 1 > kMostFormatDigits) {
        throw ImportError("формат чисел длиннее " + std::to_string(kMostFormatDigits) +
                          " цифр: " + quoted_text(word));
    }
    stated.integer_digits = static_cast<int>(dot);
    stated.decimals = static_cast<int>(word.size() - dot - 1);
    return true;
}

// METRIC or INCH, then words after commas: LZ, TZ, a number format.
void units_line(std::string_view line, DrillStatement& stated) {
    // The caller has matched METRIC or INCH at the start, so the line has a first character and
    // that letter alone tells the units.
    stated.inch = line[0] == 'I';
    std::size_t p = line.find(',');
    while (p != std::string_view::npos) {
        const std::size_t end = line.find(',', p + 1);
        const std::string_view word = line.substr(
            p + 1, end == std::string_view::npos ? std::string_view::npos : end - p - 1);
        if (word == "LZ") {
            stated.leading_zeros = true;
        } else if (word == "TZ") {
            stated.leading_zeros = false;
        } else {
            // A word that is not a number format either is passed over: the result is ignored and
            // the statement stays as it was.
            zeros_format(word, stated);
        }
        p = end;
    }
}

// "I:D" with single digits; '-' for a count the writer does not give.
void digits_pair(std::string_view text, DrillStatement& stated) {
    // Only the first three characters count, so text after them is ignored; -:4 sets the decimals
    // to 4 and leaves the integer digits alone.
    if (text.size() < 3 || text[1] != ':') {
        return;
    }
    if (digit(text[0])) {
        stated.integer_digits = text[0] - '0';
    }
    if (digit(text[2])) {
        stated.decimals = text[2] - '0';
    }
}

// ;FORMAT={2:4/ absolute / inch / suppress leading zeros}
bool format_comment(std::string_view line, DrillStatement& stated) {
    const std::size_t at = line.find("FORMAT={");
    if (at == std::string_view::npos) {
        return false;
    }
    // 8 is the length of FORMAT={. Without a closing brace the list runs to the end of the line.
    std::string_view rest = line.substr(at + 8);
    const std::size_t close = rest.find('}');
    if (close != std::string_view::npos) {
        rest = rest.substr(0, close);
    }
    bool first = true;
    while (!rest.empty()) {
        const std::size_t slash = rest.find('/');
        const std::string_view word = trimmed(rest.substr(0, slash));
        // The digits are recognised by their place, the other words by their text, so absolute
        // falls through without effect.
        if (first) {
            digits_pair(word, stated);
        } else if (word == "inch") {
            stated.inch = true;
        } else if (word == "metric") {
            stated.inch = false;
        } else if (word == "suppress leading zeros") {
            stated.leading_zeros = false;
        } else if (word == "suppress trailing zeros" || word == "keep zeros") {
            stated.leading_zeros = true;
        }
        first = false;
        rest = slash == std::string_view::npos ? std::string_view() : rest.substr(slash + 1);
    }
    return true;
}

// Gerber's format statement in a drill file: FS, the zeros left out (L leading, T trailing,
// D none), A or I, then X with its integer and decimal digits.
bool fs_statement(std::string_view line, DrillStatement& stated) {
    for (std::size_t at = line.find("FS"); at != std::string_view::npos;
         at = line.find("FS", at + 1)) {
        const std::string_view s = line.substr(at + 2);
        if (s.size() >= 5 && (s[0] == 'L' || s[0] == 'T' || s[0] == 'D') &&
            (s[1] == 'A' || s[1] == 'I') && s[2] == 'X' && digit(s[3]) && digit(s[4])) {
            // Gerber names the zeros left out, the field the zeros kept, hence the reversal: L
            // gives false, T and D give true. FSLAX24Y24 yields false, 2 and 4; the Y digits are
            // not looked at.
            stated.leading_zeros = s[0] != 'L';
            stated.integer_digits = s[3] - '0';
            stated.decimals = s[4] - '0';
            return true;
        }
    }
    return false;
}

}  // namespace

bool take_format_statement(std::string_view line, DrillStatement& stated) {
    if (line.rfind("METRIC", 0) == 0 || line.rfind("INCH", 0) == 0) {
        units_line(line, stated);
        return true;
    }
    if (line == "M71" || line == "M72") {
        stated.inch = line == "M72";
        return true;
    }
    if (line.empty() || (line[0] != ';' && line[0] != '%')) {
        return false;
    }
    if (line.rfind(";FILE_FORMAT=", 0) == 0) {
        digits_pair(line.substr(13), stated);
        return true;
    }
    return format_comment(line, stated) || fs_statement(line, stated);
}

DrillFormat completed(const DrillStatement& stated, const DrillFormat& fallback) {
    DrillFormat f = fallback;
    f.inch = stated.inch.value_or(f.inch);
    f.leading_zeros = stated.leading_zeros.value_or(f.leading_zeros);
    f.integer_digits = stated.integer_digits.value_or(f.integer_digits);
    f.decimals = stated.decimals.value_or(f.decimals);
    return f;
}

DrillFormat parse_drill_format(std::string_view text) {
    const auto bad = [&] {
        return std::invalid_argument("--drill-format: mm|inch,I.D,LZ|TZ (inch,2.4,TZ), not " +
                                     std::string(text));
    };
    const std::size_t c1 = text.find(',');
    // npos is carried over from c1, so the one test below catches both a missing first comma and a
    // missing second one.
    const std::size_t c2 = c1 == std::string_view::npos ? c1 : text.find(',', c1 + 1);
    if (c2 == std::string_view::npos) {
        throw bad();
    }
    const std::string_view units = text.substr(0, c1);
    const std::string_view digits = text.substr(c1 + 1, c2 - c1 - 1);
    const std::string_view zeros = text.substr(c2 + 1);
    DrillFormat f;
    if (units != "mm" && units != "inch") {
        throw bad();
    }
    f.inch = units == "inch";
    // One digit from 1 to 9 is needed on each side of the point: 2.4 passes, while 0.4, 2.0 and
    // 2.10 do not.
    if (digits.size() != 3 || digits[1] != '.' || !digit(digits[0]) || !digit(digits[2]) ||
        digits[0] == '0' || digits[2] == '0') {
        throw bad();
    }
    f.integer_digits = digits[0] - '0';
    f.decimals = digits[2] - '0';
    if (zeros != "LZ" && zeros != "TZ") {
        throw bad();
    }
    f.leading_zeros = zeros == "LZ";
    return f;
}

std::string drill_format_name(const DrillFormat& format, bool zeros_matter) {
    std::string name = format.inch ? "дюйм " : "мм ";
    name += std::to_string(format.integer_digits) + "." + std::to_string(format.decimals);
    if (zeros_matter) {
        name += format.leading_zeros ? " LZ" : " TZ";
    }
    return name;
}

}  // namespace mirtak

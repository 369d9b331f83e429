/*
 * One pass over a drill file gathers its format statement, the digit counts and leading zeros of
 * its whole numbers, and whether it still passes for the jobs' own dialect. Each line goes first
 * to statement(), and only what that turns down is tried as a comment, a tool or coordinates.
 * `job_dialect` starts true and is only ever lowered, so no later line can restore it.
 */
#include "import/excellon_survey.h"

#include <algorithm>
#include <string_view>

#include "import/bounded_line.h"
#include "import/import_error.h"
#include "import/import_limits.h"

namespace mirtak {
namespace {

std::string_view trimmed(std::string_view s) {
    // A '\r' goes from the end only, where \r\n endings leave it. statement() compares the whole
    // line with METRIC, so a stray blank would cost the file its dialect.
    while (!s.empty() && (s.back() == '\r' || s.back() == ' ' || s.back() == '\t')) {
        s.remove_suffix(1);
    }
    while (!s.empty() && (s.front() == ' ' || s.front() == '\t')) {
        s.remove_prefix(1);
    }
    return s;
}

bool digit(char c) {
    return c >= '0' && c <= '9';
}

// The numbers after X and Y on a line of coordinates.
void coordinates(std::string_view line, ExcellonSurvey& s) {
    for (std::size_t p = 0; p < line.size(); ++p) {
        if (line[p] != 'X' && line[p] != 'Y') {
            continue;
        }
        std::size_t q = p + 1;
        if (q < line.size() && (line[q] == '-' || line[q] == '+')) {
            s.job_dialect = s.job_dialect && line[q] == '+';
            ++q;
        }
        const std::size_t first = q;
        while (q < line.size() && digit(line[q])) {
            ++q;
        }
        if (q < line.size() && line[q] == '.') {
            // The point places the number by itself, so it stays out of the digit counts:
            // X12.5Y300 counts 300 alone.
            s.job_dialect = false;
            continue;
        }
        const int n = static_cast<int>(q - first);
        if (n > 0) {
            // The first number sets `shortest`, whose starting 0 would otherwise win every
            // comparison. X0150Y20 gives shortest 2, longest 4 and a leading zero; a lone 0 tells
            // nothing about zeros.
            s.shortest = s.whole_numbers ? std::min(s.shortest, n) : n;
            s.whole_numbers = true;
            s.longest = std::max(s.longest, n);
            s.leading_zero = s.leading_zero || (n > 1 && line[first] == '0');
        }
    }
}

bool routing(std::string_view line) {
    for (const char* code : {"G00", "G01", "G02", "G03", "G85", "M15", "M16", "M17"}) {
        if (line.rfind(code, 0) == 0 || (code[0] == 'G' && line.find(code) != line.npos)) {
            return true;
        }
    }
    return false;
}

// Whether `line` states the format; one the reader will refuse leaves the file to the reader.
bool statement(std::string_view line, ExcellonSurvey& s) {
    try {
        if (take_format_statement(line, s.stated)) {
            s.job_dialect = s.job_dialect && (line == "METRIC" || line == "M71");
            return true;
        }
    } catch (const ImportError&) {
        s.job_dialect = false;
        return true;
    }
    return false;
}

}  // namespace

ExcellonSurvey survey_excellon(std::istream& in) {
    ExcellonSurvey s;
    // Weighed only after the loop, since the units may be stated below the tools.
    bool tool_sizes = false;
    BoundedLines lines(in, kLongestLine);
    std::string_view text;
    for (;;) {
        const BoundedLines::Got got = lines.next(text);
        if (got == BoundedLines::Got::end) {
            break;
        }
        // The jobs' files are written line by line; a longer line is the reader's to judge.
        if (got == BoundedLines::Got::too_long) {
            s.job_dialect = false;
            break;
        }
        const std::string_view line = trimmed(text);
        // Asked before comments are skipped, so that a ';' line can state the format too.
        if (statement(line, s)) {
            continue;
        }
        if (line.empty() || line[0] == ';') {
            continue;
        }
        if (line[0] == 'T' && line.size() > 1 && digit(line[1])) {
            tool_sizes = tool_sizes || line.find('C') != line.npos;
            continue;
        }
        if (line[0] == 'R' || routing(line)) {
            s.job_dialect = false;
        }
        if (line[0] == 'X' || line[0] == 'Y' || line[0] == 'R' || line[0] == 'G') {
            coordinates(line, s);
        }
    }
    // Tool sizes with no units: a writer of today that leaves its format to be agreed on.
    if (tool_sizes && !s.stated.says_units()) {
        s.job_dialect = false;
    }
    return s;
}

}  // namespace mirtak

#include "job_readers/gcode_block.h"

#include <array>
#include <string>

#include "common/platform_error.h"
#include "common/utf8.h"
#include "job_readers/decimal_scan.h"
#include "job_readers/gcode_codes.h"
#include "job_readers/gcode_error.h"

namespace mirtak {

namespace {

constexpr int kNoCode = -1;

// A blank between words: space, tab, carriage return, form feed, vertical tab; tested by one
// look at a mask, as nearly every character of a line is tested.
bool is_blank(char c) {
    constexpr std::uint64_t kBlanks =
        (1ULL << ' ') | (1ULL << '\t') | (1ULL << '\r') | (1ULL << '\f') | (1ULL << '\v');
    const auto u = static_cast<unsigned char>(c);
    return u <= ' ' && ((kBlanks >> u) & 1) != 0;
}

bool is_digit(char c) {
    return static_cast<unsigned char>(c - '0') < 10;
}

char upper(char c) {
    return c >= 'a' && c <= 'z' ? static_cast<char>(c - 'a' + 'A') : c;
}

std::string_view trimmed(std::string_view text) {
    while (!text.empty() && is_blank(text.front())) {
        text.remove_prefix(1);
    }
    while (!text.empty() && is_blank(text.back())) {
        text.remove_suffix(1);
    }
    return text;
}

[[noreturn]] void fail(std::size_t line, std::string_view word, std::string_view reason) {
    throw GcodeError(line, word, reason);
}

// The powers of ten a double and a 64-bit integer hold exactly, 10^0 to 10^15.
constexpr std::array<std::uint64_t, 16> kTens = [] {
    std::array<std::uint64_t, 16> tens{};
    std::uint64_t power = 1;
    for (std::uint64_t& ten : tens) {
        ten = power;
        power *= 10;
    }
    return tens;
}();

// Appends the run of digits from `p` on to `digits` (wrapping beyond 19 digits, which the caller
// then reads otherwise); returns the position after the run. A character at a time: the runs of a
// program are short, and a word-wide read costs more than it saves on them.
const char* take_digits(const char* p, const char* end, std::uint64_t& digits) {
    while (p < end && is_digit(*p)) {
        digits = digits * 10 + static_cast<unsigned char>(*p - '0');
        ++p;
    }
    return p;
}

// The number of a word, as written after its letter and its blanks: an optional sign, digits
// with at most one point.
struct WordNumber {
    bool has_sign = false;
    bool negative = false;
    const char* whole = nullptr;  // the digits before the point
    std::size_t whole_length = 0;
    const char* fraction = nullptr;  // the digits after it
    std::size_t fraction_length = 0;
    std::uint64_t digits = 0;   // all the digits as one number, when there are no more than 19
    const char* end = nullptr;  // after the number

    bool exists() const { return whole_length + fraction_length > 0; }
    bool short_enough() const { return whole_length + fraction_length <= 15; }
};

// Scans the number from `p` on and gathers its digits in the same pass: the usual coordinate
// costs one look at each of its characters.
WordNumber scan_number(const char* p, const char* end) {
    WordNumber number;
    while (p < end && is_blank(*p)) {
        ++p;
    }
    if (p < end && (*p == '+' || *p == '-')) {
        number.has_sign = true;
        number.negative = *p == '-';
        ++p;
    }
    std::uint64_t digits = 0;
    number.whole = p;
    p = take_digits(p, end, digits);
    number.whole_length = static_cast<std::size_t>(p - number.whole);
    if (p < end && *p == '.') {
        number.fraction = ++p;
        p = take_digits(p, end, digits);
        number.fraction_length = static_cast<std::size_t>(p - number.fraction);
    }
    number.digits = digits;
    number.end = p;
    return number;
}

// The value of the digits: exactly rounded, as a program's numbers have far fewer than the 15
// digits a double holds exactly and the power of ten is exact too; longer texts go to the general
// reader. False for a value beyond kGcodeMaxValue, which the whole digits tell without waiting for
// the division.
bool number_value(const WordNumber& number, double& value) {
    static_assert(kGcodeMaxValue == 1e9);
    const std::size_t places = number.fraction_length;
    if (number.short_enough()) {
        if (places <= 6 && number.digits > kTens[9 + places]) {
            return false;
        }
        value = static_cast<double>(number.digits);
        if (places > 0) {
            value /= static_cast<double>(kTens[places]);
        }
    } else {
        std::string text = number.whole_length > 0 ? std::string(number.whole, number.whole_length)
                                                   : std::string("0");
        if (places > 0) {
            text += '.';
            text.append(number.fraction, places);
        }
        try {
            value = decimal_value(text);
        } catch (const ConversionError&) {
            return false;  // beyond a double
        }
        if (!(value <= kGcodeMaxValue)) {
            return false;
        }
    }
    value = number.negative ? -value : value;
    return true;
}

// The code of a G or M word: G codes with one decimal at most (G90.1), M codes whole; -1 when
// the number is no code at all (a sign, decimals beyond those but zeros, too many digits).
int code_number(const WordNumber& number, bool tenths) {
    if (number.has_sign || number.whole_length == 0 || number.whole_length > 4) {
        return kNoCode;
    }
    int code = 0;
    for (std::size_t i = 0; i < number.whole_length; ++i) {
        code = code * 10 + (number.whole[i] - '0');
    }
    int tenth = 0;
    for (std::size_t i = 0; i < number.fraction_length; ++i) {
        const int digit = number.fraction[i] - '0';
        if (i == 0 && tenths) {
            tenth = digit;
        } else if (digit != 0) {
            return kNoCode;
        }
    }
    return tenths ? code * 10 + tenth : code;
}

[[noreturn]] void fail_repeated(std::size_t line, std::string_view word, char letter) {
    fail(line, word, "буква " + std::string(1, letter) + " дважды в одной строке");
}

[[noreturn]] void fail_same_group(std::size_t line, std::string_view word, std::string_view other) {
    fail(line, word, "в строке уже есть " + std::string(other) + " той же модальной группы");
}

// The text of a "MSG," comment (the letters in any case, blanks around them), else null.
std::string_view message_of(std::string_view text) {
    text = trimmed(text);
    if (text.size() < 4 || upper(text[0]) != 'M' || upper(text[1]) != 'S' ||
        upper(text[2]) != 'G') {
        return {};
    }
    text.remove_prefix(3);
    text = trimmed(text);
    if (text.empty() || text.front() != ',') {
        return {};
    }
    return trimmed(text.substr(1));
}

void add_comment(GcodeBlock& block, std::string_view text) {
    text = trimmed(text);
    if (text.empty()) {
        return;
    }
    if (!block.comments.empty()) {
        block.comments += ' ';
    }
    block.comments.append(text);
}

// A comment from the "(" at `open` to its ")": no other "(" inside, closed on its line. Returns
// the position after the ")".
const char* read_comment(std::string_view line, const char* open, std::size_t number,
                         GcodeBlock& block) {
    const std::size_t at = static_cast<std::size_t>(open - line.data());
    const std::size_t close = line.find_first_of("()", at + 1);
    if (close == std::string_view::npos) {
        fail(number, line.substr(at, 1), "комментарий не закрыт «)» в своей строке");
    }
    if (line[close] == '(') {
        fail(number, line.substr(close, 1), "комментарий внутри комментария");
    }
    const std::string_view text = line.substr(at + 1, close - at - 1);
    if (const std::string_view message = message_of(text); message.data() != nullptr) {
        block.has_message = true;
        block.message.assign(message);
        add_comment(block, message);
    } else {
        add_comment(block, text);
    }
    return line.data() + close + 1;
}

// Marks `letter` as present on the line, refusing it a second time.
void take_once(GcodeBlock& block, char letter, std::string_view text, std::size_t line) {
    const std::uint32_t bit = GcodeBlock::bit(letter);
    if ((block.letters & bit) != 0) {
        fail_repeated(line, text, letter);
    }
    block.letters |= bit;
    block.words[static_cast<std::size_t>(letter - 'A')] = text;
}

void take_code(GcodeBlock& block, char letter, const WordNumber& number, std::string_view text,
               std::size_t line) {
    const int code = code_number(number, letter == 'G');
    if (code == kNoCode) {
        fail(line, text, kGcodeUnknownCode);
    }
    const GcodeCodeKind kind = gcode_code_kind(letter, code);
    if (kind.refusal != nullptr) {
        fail(line, text, kind.refusal);
    }
    const auto group = static_cast<std::size_t>(kind.group);
    if ((block.groups & (1U << group)) != 0) {
        fail_same_group(line, text, block.code_words[group]);
    }
    block.codes[group] = code;
    block.groups |= 1U << group;
    block.code_words[group] = text;
}

// The word whose letter is at `at`; returns the position after it.
const char* read_word(const char* at, const char* end, std::size_t line, GcodeBlock& block) {
    const char letter = upper(*at);
    const WordNumber number = scan_number(at + 1, end);
    // Blanks after the letter are part of the word only when a number follows them.
    const std::string_view text =
        number.exists() ? std::string_view(at, static_cast<std::size_t>(number.end - at))
                        : trimmed(std::string_view(at, static_cast<std::size_t>(number.end - at)));
    if (block.delimiter) {
        fail(line, text, "в строке «%» не бывает слов");
    }
    const GcodeLetterKind kind = gcode_letter_kind(letter);
    if (kind == GcodeLetterKind::refused) {
        fail(line, number.exists() ? text : std::string_view(at, 1), gcode_letter_refusal(letter));
    }
    if (!number.exists()) {
        fail(line, text,
             kind == GcodeLetterKind::line_number ? "номер строки N без числа"
                                                  : "после буквы нет числа");
    }
    switch (kind) {
        case GcodeLetterKind::value: {
            double value;
            if (!number_value(number, value)) {
                fail(line, text, "число слишком велико");
            }
            take_once(block, letter, text, line);
            block.values[static_cast<std::size_t>(letter - 'A')] = value;
            break;
        }
        case GcodeLetterKind::code:
            take_code(block, letter, number, text, line);
            break;
        case GcodeLetterKind::line_number:
            if (number.has_sign) {
                fail(line, text, "номер строки N без числа");
            }
            take_once(block, 'N', text, line);
            break;
        case GcodeLetterKind::refused:
            break;
    }
    return number.end;
}

// The usual line, words alone: each a letter right before its number (an optional minus, digits
// with at most one point, 15 digits at most), blanks (space, tab) between them. False, with the
// block filled in part, at anything else (a comment, a blank after a letter, a plus sign, a word
// the system refuses...): read_gcode_block then reads the line again from its start, so that
// every rarer form and every refusal has the one general reading, while the usual line takes a
// single pass that tests for none of them.
bool read_plain_words(std::string_view line, GcodeBlock& block) {
    const char* p = line.data();
    const char* const end = p + line.size();
    std::uint32_t letters = 0;
    std::uint32_t groups = 0;
    for (;;) {
        if (p == end) {
            block.letters = letters;
            block.groups = groups;
            return true;
        }
        // A letter of either case by one test: "| 0x20" takes the capitals onto the small letters
        // and no other character into their range. The blanks between words are tested only
        // where no letter is.
        const auto index = static_cast<unsigned char>((*p | 0x20) - 'a');
        if (index >= 26) {
            if (*p != ' ' && *p != '\t') {
                return false;
            }
            ++p;
            continue;
        }
        const char* q = p + 1;
        const bool negative = q != end && *q == '-';
        q += negative ? 1 : 0;
        const char* const whole = q;
        std::uint64_t digits = 0;
        q = take_digits(q, end, digits);
        const auto whole_length = static_cast<std::size_t>(q - whole);
        std::size_t places = 0;
        if (q != end && *q == '.') {
            const char* const fraction = ++q;
            q = take_digits(q, end, digits);
            places = static_cast<std::size_t>(q - fraction);
        }
        // No digit at all, or more than the exact reading takes.
        if (whole_length + places - 1 >= 15) {
            return false;
        }
        const std::string_view text(p, static_cast<std::size_t>(q - p));
        const std::uint32_t bit = 1U << index;
        switch (gcode_tables::kLetterKinds[index]) {
            case GcodeLetterKind::value: {
                if ((letters & bit) != 0 || (places <= 6 && digits > kTens[9 + places])) {
                    return false;
                }
                // Fewer than 16 digits: a signed conversion, which is one instruction.
                double value = static_cast<double>(static_cast<std::int64_t>(digits));
                if (places > 0) {
                    value /= static_cast<double>(kTens[places]);
                }
                letters |= bit;
                block.words[index] = text;
                block.values[index] = negative ? -value : value;
                break;
            }
            case GcodeLetterKind::code: {
                // Whole codes of four digits at most, and G codes with their one decimal (G90.1):
                // the digits read are the code itself.
                const bool g = index == 'G' - 'A';
                if (negative || whole_length == 0 || whole_length > 4 || places > (g ? 1 : 0)) {
                    return false;
                }
                const int code = static_cast<int>(g && places == 0 ? digits * 10 : digits);
                const GcodeCodeKind kind = gcode_code_kind(g ? 'G' : 'M', code);
                const std::uint32_t group = GcodeBlock::group_bit(kind.group);
                if (kind.refusal != nullptr || (groups & group) != 0) {
                    return false;
                }
                groups |= group;
                block.codes[static_cast<std::size_t>(kind.group)] = code;
                block.code_words[static_cast<std::size_t>(kind.group)] = text;
                break;
            }
            case GcodeLetterKind::line_number:
                if (negative || (letters & bit) != 0) {
                    return false;
                }
                letters |= bit;
                block.words[index] = text;
                break;
            case GcodeLetterKind::refused:
                return false;
        }
        p = q;
    }
}

}  // namespace

void read_gcode_block(std::string_view line, std::size_t number, GcodeBlock& block) {
    block.delimiter = false;
    block.groups = 0;
    block.letters = 0;
    block.comments.clear();
    block.has_message = false;
    block.message.clear();
    if (read_plain_words(line, block)) {
        return;
    }
    block.groups = 0;
    block.letters = 0;
    const char* p = line.data();
    const char* const end = p + line.size();
    while (p < end && is_blank(*p)) {
        ++p;
    }
    if (p < end && *p == '%') {
        block.delimiter = true;
        ++p;
    } else if (p < end && *p == '$') {
        fail(number, std::string_view(p, static_cast<std::size_t>(end - p)),
             "команды прошивки станка («$») не поддерживаются");
    } else if (p < end && *p == '/') {
        fail(number, std::string_view(p, 1), "пропуск кадра («/») не поддерживается");
    }
    for (;;) {
        while (p < end && is_blank(*p)) {
            ++p;
        }
        if (p == end) {
            return;
        }
        const char c = upper(*p);
        if (c >= 'A' && c <= 'Z') {
            p = read_word(p, end, number, block);
        } else if (c == '(') {
            p = read_comment(line, p, number, block);
        } else if (c == ';') {
            add_comment(block, std::string_view(p + 1, static_cast<std::size_t>(end - p - 1)));
            return;
        } else if (c == '#') {
            fail(number, std::string_view(p, 1), "параметры («#») не поддерживаются");
        } else if (c == '[') {
            fail(number, std::string_view(p, 1), "выражения в скобках «[ ]» не поддерживаются");
        } else {
            const auto at = static_cast<std::size_t>(p - line.data());
            const std::size_t length = utf8_character_length(line, at);
            fail(number, line.substr(at, length > 0 ? length : 1), "непонятный знак вне слова");
        }
    }
}

}  // namespace mirtak

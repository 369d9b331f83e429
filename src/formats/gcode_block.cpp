/*
 * Parses one line of G-code into a GcodeBlock, or throws GcodeError at the first thing it cannot
 * accept. read_gcode_block resets the block, then BlockReader walks the line once from left to
 * right, sending comments and words to their own methods. A word's number is scanned before its
 * letter is judged; value letters then store a double, while G and M words are looked up in tables
 * built at compile time and stored by modal group. Only a single line is judged here, so nothing
 * depends on the lines before it.
 */
#include "formats/gcode_block.h"

#include <array>

#include "common/utf8.h"
#include "formats/decimal_scan.h"
#include "formats/gcode_error.h"

namespace mirtak {

namespace {

// Serves both as code_number's answer for a number that is no code and as the mark of a modal
// group with no code on the line. Real codes are never negative, so the two cannot clash with one.
constexpr int kNoCode = -1;

// The carriage return counts as blank, so lines ending in CR LF parse like others. A line feed
// does not: outside a comment it would be refused as an unknown sign.
bool is_blank(char c) {
    return c == ' ' || c == '\t' || c == '\r' || c == '\f' || c == '\v';
}

bool is_digit(char c) {
    return c >= '0' && c <= '9';
}

// Changes ASCII letters only, whatever the locale, so the bytes of a UTF-8 character pass through
// unchanged.
char upper(char c) {
    return c >= 'a' && c <= 'z' ? static_cast<char>(c - 'a' + 'A') : c;
}

bool is_letter(char c) {
    const char u = upper(c);
    return u >= 'A' && u <= 'Z';
}

// Only moves the ends of the view. Text that is all blanks becomes an empty view whose data
// pointer is still not null, which message_of relies on.
std::string_view trimmed(std::string_view text) {
    while (!text.empty() && is_blank(text.front())) {
        text.remove_prefix(1);
    }
    while (!text.empty() && is_blank(text.back())) {
        text.remove_suffix(1);
    }
    return text;
}

// The number of a word, as written after its letter: an optional sign, digits with at most one
// point, at least one digit.
struct WordNumber {
    bool negative = false;
    bool has_sign = false;
    std::string_view whole;     // the digits before the point
    std::string_view fraction;  // the digits after it
    std::uint64_t digits = 0;   // all of them as one number, when there are no more than 19
    std::size_t end = 0;        // the position after the number in the line
};

// Scans the number and gathers its digits in the same pass: the usual coordinate costs one look
// at each of its characters.
bool scan_number(std::string_view line, std::size_t pos, WordNumber& number) {
    // For "-12.5" the scan leaves negative set, whole "12", fraction "5" and digits 125.
    const char* p = line.data() + pos;
    const char* const end = line.data() + line.size();
    while (p < end && is_blank(*p)) {
        ++p;
    }
    if (p < end && (*p == '+' || *p == '-')) {
        number.has_sign = true;
        number.negative = *p == '-';
        ++p;
    }
    // More than 19 digits may wrap this unsigned sum; that does no harm, because number_value uses
    // it for at most 15 digits and otherwise works from the two texts.
    std::uint64_t digits = 0;
    const char* start = p;
    while (p < end && is_digit(*p)) {
        digits = digits * 10 + static_cast<unsigned>(*p - '0');
        ++p;
    }
    number.whole = std::string_view(start, static_cast<std::size_t>(p - start));
    // Both "5." and ".5" are numbers. A lone "." is stepped over too, but gives false as neither
    // part has a digit.
    if (p < end && *p == '.') {
        start = ++p;
        while (p < end && is_digit(*p)) {
            digits = digits * 10 + static_cast<unsigned>(*p - '0');
            ++p;
        }
        number.fraction = std::string_view(start, static_cast<std::size_t>(p - start));
    }
    number.digits = digits;
    // Set even when no number was found, since word needs the position to quote the faulty text.
    number.end = static_cast<std::size_t>(p - line.data());
    return !number.whole.empty() || !number.fraction.empty();
}

// The value of the digits: exactly rounded, as a program's numbers have far fewer than the 15
// digits a double holds exactly and the power of ten is exact too; longer texts go to the general
// reader. False for a value beyond kGcodeMaxValue, which the integer digits tell without waiting
// for the division.
bool number_value(const WordNumber& number, double& value) {
    static constexpr double kPowers[] = {1e0, 1e1, 1e2,  1e3,  1e4,  1e5,  1e6,  1e7,
                                         1e8, 1e9, 1e10, 1e11, 1e12, 1e13, 1e14, 1e15};
    // The limit is built into the index 9 + places below, so a new limit needs that index changed
    // with it.
    static_assert(kGcodeMaxValue == 1e9);
    const std::size_t places = number.fraction.size();
    if (number.whole.size() + places <= 15) {
        // Compares before dividing: "1000000000.5" has digits 10000000005, above 1e10, and is
        // refused, while "1000000000" equals 1e9 and is taken. With seven or more places at most
        // eight whole digits remain, so the value is below the limit anyway, and the test on
        // places keeps the index inside the table.
        if (places <= 6 && static_cast<double>(number.digits) > kPowers[9 + places]) {
            return false;
        }
        value = static_cast<double>(number.digits);
        // "12.5" becomes 125 / 10: both operands are exact, so the division is the only rounding.
        if (places > 0) {
            value /= kPowers[places];
        }
    } else {
        // A text such as ".5" gets a leading zero, so that decimal_value is given a digit before
        // the point.
        std::string text(number.whole.empty() ? "0" : number.whole);
        if (places > 0) {
            text += '.';
            text += number.fraction;
        }
        value = decimal_value(text);
        // Written as a negation so that a NaN would be refused as well.
        if (!(value <= kGcodeMaxValue)) {
            return false;
        }
    }
    // The sign comes last, so the limit holds for the magnitude and is the same in both
    // directions.
    value = number.negative ? -value : value;
    return true;
}

// A refusal text lets a known but unsupported code give its own reason instead of the general one
// for unknown codes.
struct CodeKind {
    GcodeGroup group = GcodeGroup::non_modal;
    const char* refusal = nullptr;  // why the code is refused, or null when it is taken
};

constexpr const char* kUnknownCode = "такого кода система не знает";

// The cases are in tenths, as code_number returns them: G92.1 is 921. Two codes given the same
// group here cannot share a line. A refused code's group has no effect, because code_word throws
// before it reads it.
constexpr CodeKind g_code_kind(int code) {
    switch (code) {
        case g_code(0):
        case g_code(1):
        case g_code(2):
        case g_code(3):
        // G80 to G83 share the motion group with G0 to G3, so "G1 G81" on one line is refused.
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
            return {GcodeGroup::non_modal, kUnknownCode};
    }
}

// M codes are plain whole numbers here, not tenths. M7 and M8 are in one group, so a line can hold
// only one of them.
constexpr CodeKind m_code_kind(int code) {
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
            return {GcodeGroup::stopping, kUnknownCode};
    }
}

// The kinds of the G codes G0 to G99.9 looked up by ten times their number, and of M0 to M99.
constexpr int kTableCodes = 1000;
struct CodeTables {
    std::array<CodeKind, kTableCodes> g{};
    std::array<CodeKind, 100> m{};
};
// Runs at compile time, so the switches above cost nothing while a program is read; a new code
// needs only a case there.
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
constexpr CodeTables kCodeTables = make_code_tables();

// The bounds are needed because code_number accepts four whole digits: G100 arrives as 1000, one
// past the table's end. Negative codes never get here, as code_word refuses them first.
CodeKind code_kind(char letter, int code) {
    if (letter == 'G') {
        return code < kTableCodes ? kCodeTables.g[static_cast<std::size_t>(code)]
                                  : CodeKind{GcodeGroup::non_modal, kUnknownCode};
    }
    return code < 100 ? kCodeTables.m[static_cast<std::size_t>(code)]
                      : CodeKind{GcodeGroup::stopping, kUnknownCode};
}

// The code of a G or M word: G codes with one decimal at most (G90.1), M codes whole; -1 when
// the number is no code at all (a sign, more decimals than zeros, too many digits).
int code_number(const WordNumber& number, bool tenths) {
    // Four whole digits keep the result small, 99999 at most for a G code. Leading zeros count
    // towards the four: G01 is accepted, G00001 is not.
    if (number.has_sign || number.whole.empty() || number.whole.size() > 4) {
        return kNoCode;
    }
    int code = 0;
    for (char c : number.whole) {
        code = code * 10 + (c - '0');
    }
    int tenth = 0;
    // Zeros after the accepted decimals are harmless: G90.1 and G90.10 both give 901, and M3.0
    // gives 3. G90.12 and M3.5 are no codes.
    for (std::size_t i = 0; i < number.fraction.size(); ++i) {
        const int digit = number.fraction[i] - '0';
        if (i == 0 && tenths) {
            tenth = digit;
        } else if (digit != 0) {
            return kNoCode;
        }
    }
    return tenths ? code * 10 + tenth : code;
}

// Called only for letters that word does not take; among those the default is left with E alone.
const char* letter_refusal(char letter) {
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

// A letter added here is stored in values by value_word, so it must also be removed from
// letter_refusal if it is named there.
bool is_value_letter(char letter) {
    switch (letter) {
        case 'F':
        case 'I':
        case 'J':
        case 'K':
        case 'P':
        case 'Q':
        case 'R':
        case 'S':
        case 'T':
        case 'X':
        case 'Y':
        case 'Z':
            return true;
        default:
            return false;
    }
}

// Works on one line and adds to the block as it goes, so the block must be reset before read is
// called.
class BlockReader {
  public:
    BlockReader(std::string_view line, std::size_t number, GcodeBlock& block)
        : line_(line), number_(number), block_(block) {}

    void read() {
        std::size_t pos = skip_blanks(0);
        // These three signs have their meaning only as the first nonblank character. A "%" further
        // on falls through to the unknown sign below. Comments may follow the opening "%", but
        // word refuses any word there.
        if (pos < line_.size() && line_[pos] == '%') {
            block_.delimiter = true;
            ++pos;
        } else if (pos < line_.size() && line_[pos] == '$') {
            fail(line_.substr(pos), "команды прошивки станка («$») не поддерживаются");
        } else if (pos < line_.size() && line_[pos] == '/') {
            fail(line_.substr(pos, 1), "пропуск кадра («/») не поддерживается");
        }
        // Each branch moves past what it consumed, returns or throws, so the loop always ends.
        while ((pos = skip_blanks(pos)) < line_.size()) {
            const char c = line_[pos];
            if (c == '(') {
                pos = comment(pos);
            } else if (c == ';') {
                // The rest of the line is the comment, even with "(" in it. It is not searched for
                // a message: ";MSG,text" is stored as an ordinary comment.
                add_comment(line_.substr(pos + 1));
                return;
            } else if (is_letter(c)) {
                pos = word(pos);
            } else if (c == '#') {
                fail(line_.substr(pos, 1), "параметры («#») не поддерживаются");
            } else if (c == '[') {
                fail(line_.substr(pos, 1), "выражения в скобках «[ ]» не поддерживаются");
            } else {
                // Takes the whole multi-byte character, so that the error does not quote half of
                // it; a length of 0 falls back to one byte.
                const std::size_t length = utf8_character_length(line_, pos);
                fail(line_.substr(pos, length > 0 ? length : 1), "непонятный знак вне слова");
            }
        }
    }

  private:
    // The block keeps whatever was stored before the throw, so its contents must not be used after
    // a GcodeError.
    [[noreturn]] void fail(std::string_view word, std::string_view reason) const {
        throw GcodeError(number_, word, reason);
    }

    std::size_t skip_blanks(std::size_t pos) const {
        while (pos < line_.size() && is_blank(line_[pos])) {
            ++pos;
        }
        return pos;
    }

    // A comment from the "(" at `pos` to its ")": no other "(" inside, closed on its line.
    std::size_t comment(std::size_t pos) {
        // Looking for either parenthesis settles both faults in one search: finding none means
        // unclosed, finding "(" first means nested.
        const std::size_t close = line_.find_first_of("()", pos + 1);
        if (close == std::string_view::npos) {
            fail(line_.substr(pos, 1), "комментарий не закрыт «)» в своей строке");
        }
        if (line_[close] == '(') {
            fail(line_.substr(close, 1), "комментарий внутри комментария");
        }
        const std::string_view text = line_.substr(pos + 1, close - pos - 1);
        // Tests the pointer, not emptiness: "(MSG,)" is a message with empty text and must still
        // set has_message.
        if (const std::string_view message = message_of(text); message.data() != nullptr) {
            block_.has_message = true;
            // A second message on the line replaces the first here, while comments keeps both.
            block_.message.assign(message);
            add_comment(message);
        } else {
            add_comment(text);
        }
        return close + 1;
    }

    // The text of a "MSG," comment (the letters in any case, blanks around them), else null.
    static std::string_view message_of(std::string_view text) {
        text = trimmed(text);
        if (text.size() < 4 || upper(text[0]) != 'M' || upper(text[1]) != 'S' ||
            upper(text[2]) != 'G') {
            return {};
        }
        text.remove_prefix(3);
        text = trimmed(text);
        // Blanks before the comma are allowed, so "(msg , Turn)" gives "Turn", but "(MSGX,Turn)"
        // is an ordinary comment.
        if (text.empty() || text.front() != ',') {
            return {};
        }
        return trimmed(text.substr(1));
    }

    void add_comment(std::string_view text) {
        text = trimmed(text);
        // Without this, "( )" between two comments would add a stray space.
        if (text.empty()) {
            return;
        }
        if (!block_.comments.empty()) {
            block_.comments += ' ';
        }
        block_.comments.append(text);
    }

    std::size_t word(std::size_t pos) {
        const char letter = upper(line_[pos]);
        WordNumber number;
        // Scanning before the letter is judged lets an error quote the whole word, "A10" rather
        // than "A".
        const bool has_number = scan_number(line_, pos + 1, number);
        // Blanks after the letter are part of the word only when no number follows them.
        const std::string_view text = has_number ? line_.substr(pos, number.end - pos)
                                                 : trimmed(line_.substr(pos, number.end - pos));
        if (block_.delimiter) {
            fail(text, "в строке «%» не бывает слов");
        }
        if (is_value_letter(letter)) {
            if (!has_number) {
                fail(text, "после буквы нет числа");
            }
            value_word(letter, number, text);
        } else if (letter == 'G' || letter == 'M') {
            if (!has_number) {
                fail(text, "после буквы нет числа");
            }
            code_word(letter, number, text);
        } else if (letter == 'N') {
            // The line number is checked for form and its value is dropped: values gets no entry
            // for N.
            if (!has_number || number.has_sign) {
                fail(text, "номер строки N без числа");
            }
            once('N', text);
        } else {
            fail(has_number ? text : line_.substr(pos, 1), letter_refusal(letter));
        }
        // The next word may start right here, so "G1X10" reads like "G1 X10".
        return number.end;
    }

    // Marks `letter` as present on the line, refusing it a second time.
    void once(char letter, std::string_view text) {
        // G and M words do not come through here, because a line may hold several of them, one per
        // modal group.
        const std::uint32_t bit = GcodeBlock::bit(letter);
        if ((block_.letters & bit) != 0) {
            fail(text, "буква " + std::string(1, letter) + " дважды в одной строке");
        }
        block_.letters |= bit;
        block_.words[static_cast<std::size_t>(letter - 'A')] = text;
    }

    void value_word(char letter, const WordNumber& number, std::string_view text) {
        double value;
        // Conversion comes before once, so a number that is too large is reported as such even
        // when its letter is also repeated.
        if (!number_value(number, value)) {
            fail(text, "число слишком велико");
        }
        once(letter, text);
        block_.values[static_cast<std::size_t>(letter - 'A')] = value;
    }

    void code_word(char letter, const WordNumber& number, std::string_view text) {
        const int code = code_number(number, letter == 'G');
        if (code == kNoCode) {
            fail(text, kUnknownCode);
        }
        const CodeKind kind = code_kind(letter, code);
        if (kind.refusal != nullptr) {
            fail(text, kind.refusal);
        }
        const auto group = static_cast<std::size_t>(kind.group);
        // The non-modal codes count as one group too, so "G4 G92" is refused, as is a repeated "G1
        // G1". "G90 G1" passes, its codes being in different groups.
        if (block_.codes[group] != kNoCode) {
            fail(text, "в строке уже есть " + std::string(block_.code_words[group]) +
                           " той же модальной группы");
        }
        block_.codes[group] = code;
        // Mirrors codes as a bit mask; the two must change together.
        block_.groups |= 1U << group;
        block_.code_words[group] = text;
    }

    std::string_view line_;
    std::size_t number_;
    GcodeBlock& block_;
};

}  // namespace

// Lets one block serve line after line. The arrays values, words and code_words are not cleared
// and may hold entries from an earlier line: read them only where letters or groups has the
// matching bit.
void read_gcode_block(std::string_view line, std::size_t number, GcodeBlock& block) {
    block.delimiter = false;
    block.codes.fill(kNoCode);
    block.groups = 0;
    block.letters = 0;
    block.comments.clear();
    block.has_message = false;
    block.message.clear();
    BlockReader(line, number, block).read();
}

}  // namespace mirtak

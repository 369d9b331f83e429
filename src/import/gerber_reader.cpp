#include "import/gerber_reader.h"

#include <algorithm>
#include <array>
#include <bit>
#include <cctype>
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <functional>
#include <map>
#include <memory>
#include <numbers>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "import/board_sink.h"
#include "import/bounded_line.h"
#include "import/gerber_macro.h"
#include "import/import_error.h"
#include "import/import_limits.h"

namespace mirtak {
namespace {

constexpr double kPi = std::numbers::pi;

struct Aperture {
    std::string shape;  // C, R, O, P or a macro's name
    std::vector<double> params;
    double unit = 1;  // mm per file unit when it was defined
    // The pad of any shape but a circle round 0,0, worked out at its first flash and handed on at
    // each, and what of a macro's primitives it could not carry, counted again at each flash.
    Area pad;
    std::vector<std::pair<std::string, std::size_t>> pad_dropped;
    std::size_t macro_blocks = 0;  // a macro pad's primitives
};

// Read in pieces this large: the blocks within a piece are parsed where they lie.
constexpr std::size_t kChunkSize = 1 << 20;

// Whether a block that begins with `text` is a comment (G04, or G4). A comment runs to its '*'
// whatever it holds: attributes written into comments bring their '%' with them.
bool comment_block(std::string_view text) {
    if (text.size() < 3 || text[0] != 'G') {
        return false;
    }
    std::size_t k = 1;
    while (k < text.size() && text[k] == '0') {
        ++k;
    }
    return k < text.size() && text[k] == '4' &&
           (k + 1 == text.size() || !std::isdigit(static_cast<unsigned char>(text[k + 1])));
}

// Aperture numbers of up to nine digits, so that every one is an int.
constexpr std::size_t kDCodeDigits = 9;
constexpr long kHighestDCode = 999'999'999;

// Whether a comment block opened an attribute with a '%' it did not close: a '%' right after its
// '*' then closes that attribute rather than opening an extended command.
bool opens_attribute(std::string_view block) {
    return comment_block(block) && std::count(block.begin(), block.end(), '%') % 2 == 1;
}

// The characters a plain block's scan stops at.
constexpr auto kBlockStops = [] {
    std::array<bool, 256> stops{};
    for (const unsigned char c : {'*', '\n', '\r', '%'}) {
        stops[c] = true;
    }
    return stops;
}();

constexpr std::uint64_t kOnes = 0x0101010101010101;
constexpr std::uint64_t kHighBits = 0x8080808080808080;

// Eight bytes of text as one word, the first in the lowest byte whatever the machine's order.
std::uint64_t word_at(const char* p) {
    std::uint64_t w;
    std::memcpy(&w, p, sizeof w);
    if constexpr (std::endian::native == std::endian::big) {
        w = __builtin_bswap64(w);
    }
    return w;
}

// The high bit of each byte of `w` that is `c`: exact, as the borrow of a byte that is not
// cannot reach a higher byte's test.
std::uint64_t bytes_equal(std::uint64_t w, char c) {
    const std::uint64_t x = w ^ (kOnes * static_cast<unsigned char>(c));
    return ~(((x & ~kHighBits) + ~kHighBits) | x) & kHighBits;
}

// The first of the stops at or after `p`, eight bytes at a time where eight are left, or `end`.
const char* next_stop(const char* p, const char* end) {
    for (; end - p >= 8; p += 8) {
        const std::uint64_t w = word_at(p);
        const std::uint64_t found =
            bytes_equal(w, '*') | bytes_equal(w, '\n') | bytes_equal(w, '\r') | bytes_equal(w, '%');
        if (found != 0) {
            return p + std::countr_zero(found) / 8;
        }
    }
    while (p < end && !kBlockStops[static_cast<unsigned char>(*p)]) {
        ++p;
    }
    return p;
}

// Whether all eight bytes of `w` are digits.
bool eight_digits(std::uint64_t w) {
    return ((w & 0xF0F0F0F0F0F0F0F0) | (((w + 0x0606060606060606) & 0xF0F0F0F0F0F0F0F0) >> 4)) ==
           0x3333333333333333;
}

// The value of eight digits, the first the most significant: pairs, then fours, then the eight.
std::uint64_t eight_digits_value(std::uint64_t w) {
    w -= 0x3030303030303030;
    w = (w * 10 + (w >> 8)) & 0x00FF00FF00FF00FF;
    w = (w * 100 + (w >> 16)) & 0x0000FFFF0000FFFF;
    return (w * 10000 + (w >> 32)) & 0xFFFFFFFF;
}

// The end of the function block starting at `p`, when it lies wholly before `end` on one line:
// its '*'; otherwise nullptr.
const char* plain_block_end(const char* p, const char* end) {
    const char* const start = p;
    p = next_stop(p, end);
    if (p < end && *p == '*') {
        return p;
    }
    // A comment holds any '%' up to its end.
    if (p == end || *p != '%' ||
        !comment_block(std::string_view(start, std::min<std::size_t>(end - start, 4)))) {
        return nullptr;
    }
    for (; p < end; ++p) {
        if (*p == '*') {
            return p;
        }
        if (*p == '\n' || *p == '\r') {
            return nullptr;
        }
    }
    return nullptr;
}

// The calls of one step-and-repeat block, kept to be replayed at each step.
struct Recorded {
    enum class Kind { stroke, area, flash, circle, polarity } kind;
    Point a;
    Point b;
    double size = 0;
    double radius = 0;
    bool clear = false;
    Area area;
};

class RepeatRecorder : public BoardSink {
  public:
    void stroke(Point from, Point to, double d) override {
        calls.push_back({Recorded::Kind::stroke, from, to, d, 0, false, {}});
    }
    void area(const Area& area) override {
        calls.push_back({Recorded::Kind::area, {}, {}, 0, 0, false, area});
    }
    void flash(Point at, double d) override {
        calls.push_back({Recorded::Kind::flash, at, {}, d, 0, false, {}});
    }
    void full_circle(Point rightmost, double r, double d) override {
        calls.push_back({Recorded::Kind::circle, rightmost, {}, d, r, false, {}});
    }
    void polarity(bool clear) override {
        calls.push_back({Recorded::Kind::polarity, {}, {}, 0, 0, clear, {}});
    }
    std::vector<Recorded> calls;
};

void replay(const std::vector<Recorded>& calls, double dx, double dy, BoardSink& sink) {
    const auto shift = [&](Point p) { return Point{p.x + dx, p.y + dy}; };
    for (const Recorded& c : calls) {
        switch (c.kind) {
            case Recorded::Kind::stroke:
                sink.stroke(shift(c.a), shift(c.b), c.size);
                break;
            case Recorded::Kind::area: {
                Area moved = c.area;
                moved.at = shift(moved.at);
                for (ShapePart& part : moved.parts) {
                    for (Point& p : part.contour) {
                        p = shift(p);
                    }
                }
                sink.area(moved);
                break;
            }
            case Recorded::Kind::flash:
                sink.flash(shift(c.a), c.size);
                break;
            case Recorded::Kind::circle:
                sink.full_circle(shift(c.a), c.radius, c.size);
                break;
            case Recorded::Kind::polarity:
                sink.polarity(c.clear);
                break;
        }
    }
}

// The coordinates of one block; a coordinate left out keeps its last value.
struct Coordinates {
    bool has_x = false;
    bool has_y = false;
    double x = 0;
    double y = 0;
};

double number(std::string_view text, std::string_view what) {
    // Some writers put a blank after the comma or the X between an aperture's sizes.
    while (!text.empty() && (text.front() == ' ' || text.front() == '\t')) {
        text.remove_prefix(1);
    }
    while (!text.empty() && (text.back() == ' ' || text.back() == '\t')) {
        text.remove_suffix(1);
    }
    std::string s(text);
    char* end = nullptr;
    const double v = std::strtod(s.c_str(), &end);
    if (s.empty() || *end != '\0') {
        throw ImportError("не число в " + std::string(what) + ": " + quoted_text(s));
    }
    return v;
}

// The number of a G or D code, as atoi reads it: leading digits, 0 without any; a number too large
// for any code stops growing.
int code_number(std::string_view digits) {
    int n = 0;
    for (const char c : digits) {
        // The limit is tested before the multiplication: n is at most 100000000 there, so the next
        // value is at most 1000000009 and fits an int.
        if (c < '0' || c > '9' || n > 100000000) {
            break;
        }
        n = n * 10 + (c - '0');
    }
    return n;
}

class GerberReader {
  public:
    // Interpolation starts at 0 in the job dialect, where nothing is drawn until G54 or G03 comes,
    // and at 1, straight lines, otherwise.
    GerberReader(double tolerance, bool job_dialect, BoardSink& sink, Dropped& dropped)
        : tolerance_(tolerance),
          job_dialect_(job_dialect),
          final_sink_(sink),
          dropped_(dropped),
          interpolation_(job_dialect ? 0 : 1) {}

    void read(std::istream& in) {
        // Left unfilled: a small file touches only the pages its bytes are read into.
        const auto chunk = std::make_unique_for_overwrite<char[]>(kChunkSize);
        std::streambuf* buf = in.rdbuf();
        for (;;) {
            const std::streamsize got =
                buf->sgetn(chunk.get(), static_cast<std::streamsize>(kChunkSize));
            if (got <= 0) {
                break;
            }
            const char* p = chunk.get();
            const char* const end = p + got;
            while (p < end && !ended_) {
                if (closing_percent_) {
                    closing_percent_ = false;
                    if (*p == '%') {
                        ++p;
                        continue;
                    }
                }
                // Line ends are counted, or left out, wherever they stand.
                if (*p == '\n') {
                    ++line_;
                    ++p;
                    continue;
                }
                if (*p == '\r') {
                    ++p;
                    continue;
                }
                // Most blocks stand whole on a line of their own: parsed where they lie.
                if (!extended_ && block_.empty() && *p != ' ' && *p != '\t') {
                    if (const char* star = plain_block_end(p, end)) {
                        block_line_ = line_;
                        const std::string_view block(p, static_cast<std::size_t>(star - p));
                        run(block_line_, [&] { function_block(block); });
                        closing_percent_ = block.front() == 'G' && opens_attribute(block);
                        p = star + 1;
                        continue;
                    }
                }
                take(*p++);
            }
            if (ended_) {
                break;
            }
        }
        if (extended_) {
            throw ImportError(block_line_, "блок «%» не закрыт");
        }
        end_contour();
    }

  private:
    // One character of a block split over lines or pieces, or of an extended command.
    void take(char c) {
        if (c == '\n') {
            ++line_;
            return;
        }
        if (c == '\r') {
            return;
        }
        if (c == '%' && !extended_ && comment_block(block_)) {
            block_ += c;
            return;
        }
        if (c == '%') {
            if (extended_) {
                run(block_line_, [&] { extended_command(extended_text_); });
                extended_text_.clear();
            } else {
                block_line_ = line_;
            }
            extended_ = !extended_;
            return;
        }
        if (extended_) {
            extended_text_ += c;
            if (extended_text_.size() > kLongestBlock) {
                too_long_block();
            }
            return;
        }
        if (c == '*') {
            run(block_line_, [&] { function_block(block_); });
            closing_percent_ = opens_attribute(block_);
            block_.clear();
            return;
        }
        if (block_.empty()) {
            if (c == ' ' || c == '\t') {
                return;
            }
            block_line_ = line_;
        }
        block_ += c;
        if (block_.size() > kLongestBlock) {
            too_long_block();
        }
    }

    [[noreturn]] void too_long_block() const {
        throw ImportError(block_line_, "блок длиннее " + std::to_string(kLongestBlock >> 20) +
                                           " МиБ: в файлах Gerber таких нет");
    }

    template <typename F>
    void run(long line, F&& f) {
        at_line(line, std::forward<F>(f));
    }

    // Where the next element goes, counted: a block being repeated is counted once for each of
    // its copies.
    BoardSink& sink() {
        elements_.add(copies_);
        return repeating_ ? static_cast<BoardSink&>(recorder_) : final_sink_;
    }

    void extended_command(std::string_view text) {
        std::vector<std::string> blocks;
        std::string current;
        for (char c : text) {
            if (c == '*') {
                blocks.push_back(current);
                current.clear();
            } else if (c != ' ' || !current.empty()) {
                current += c;
            }
        }
        if (!current.empty()) {
            blocks.push_back(current);
        }
        if (blocks.empty()) {
            return;
        }
        const std::string& first = blocks.front();
        const std::string_view code = std::string_view(first).substr(0, 2);
        if (code == "AM") {
            ApertureMacro& m = macros_[first.substr(2)];
            m.blocks.assign(blocks.begin() + 1, blocks.end());
            m.line = block_line_;
            return;
        }
        for (const std::string& b : blocks) {
            parameter(b);
        }
    }

    void parameter(const std::string& b) {
        const std::string_view code = std::string_view(b).substr(0, 2);
        if (code == "FS") {
            format(b);
        } else if (code == "MO") {
            unit_ = b.substr(2, 2) == "IN" ? 25.4 : 1;
        } else if (code == "AD") {
            define_aperture(b);
        } else if (code == "LP") {
            sink().polarity(b.size() > 2 && b[2] == 'C');
        } else if (code == "SR") {
            step_and_repeat(b);
        } else if (code == "TF" || code == "TA" || code == "TO" || code == "TD" || code == "IN" ||
                   code == "LN" || code == "G0" || code == "IC" || b == "IPPOS" || b == "ASAXBY" ||
                   b == "IR0" || (code == "MI" && all_values(b, 0)) ||
                   (code == "OF" && all_values(b, 0)) || (code == "SF" && all_values(b, 1))) {
            // Names, attributes, the input code and the old image parameters at their defaults:
            // no geometry.
        } else {
            dropped_.count("параметр %" + std::string(code) + " (изменяет изображение)");
        }
    }

    // Whether every letter of `b` after its code is followed by `value`: OFA0B0, SFA1.0B1.0.
    static bool all_values(const std::string& b, double value) {
        std::size_t p = 2;
        while (p < b.size()) {
            if (!std::isalpha(static_cast<unsigned char>(b[p++]))) {
                return false;
            }
            const std::size_t start = p;
            while (p < b.size() && !std::isalpha(static_cast<unsigned char>(b[p]))) {
                ++p;
            }
            char* end = nullptr;
            const std::string digits = b.substr(start, p - start);
            if (digits.empty() || std::strtod(digits.c_str(), &end) != value || *end != '\0') {
                return false;
            }
        }
        return true;
    }

    void format(const std::string& b) {
        // FS[L|T|D][A|I]X<int><dec>Y<int><dec>. Older writers leave out the zeros letter: the
        // format's default then holds, leading zeros omitted.
        std::size_t p = 2;
        trailing_zeros_ = p < b.size() && b[p] == 'T';
        if (p < b.size() && (b[p] == 'L' || b[p] == 'T' || b[p] == 'D')) {
            ++p;
        }
        incremental_ = p < b.size() && b[p] == 'I';
        const std::size_t x = b.find('X', p);
        if (x == std::string::npos || x + 2 >= b.size() ||
            !std::isdigit(static_cast<unsigned char>(b[x + 1])) ||
            !std::isdigit(static_cast<unsigned char>(b[x + 2]))) {
            throw ImportError("неполный формат " + quoted_text(b));
        }
        integer_digits_ = b[x + 1] - '0';
        decimals_ = b[x + 2] - '0';
        power_of_ten_ = std::pow(10.0, decimals_);
    }

    void define_aperture(const std::string& b) {
        std::size_t p = 3;
        while (p < b.size() && std::isdigit(static_cast<unsigned char>(b[p]))) {
            ++p;
        }
        if (p == 3) {
            throw ImportError("нет номера апертуры в " + quoted_text(b));
        }
        if (p > 3 + kDCodeDigits) {
            throw ImportError("номер апертуры больше " + std::to_string(kHighestDCode) + " в " +
                              quoted_text(b));
        }
        const int d = std::atoi(b.c_str() + 3);
        const std::size_t comma = b.find(',', p);
        Aperture a;
        a.shape = b.substr(p, comma == std::string::npos ? std::string::npos : comma - p);
        a.unit = unit_;
        if (comma != std::string::npos) {
            std::string_view rest = std::string_view(b).substr(comma + 1);
            std::size_t start = 0;
            for (std::size_t i = 0; i <= rest.size(); ++i) {
                if (i == rest.size() || rest[i] == 'X') {
                    a.params.push_back(number(rest.substr(start, i - start), "апертуре"));
                    start = i + 1;
                }
            }
        }
        const bool standard = a.shape == "C" || a.shape == "R" || a.shape == "O" || a.shape == "P";
        if (!standard && macros_.find(a.shape) == macros_.end()) {
            throw ImportError("апертура D" + std::to_string(d) + ": неизвестный макрос " +
                              quoted_text(a.shape));
        }
        if ((a.shape == "C" && a.params.empty()) ||
            ((a.shape == "R" || a.shape == "O" || a.shape == "P") && a.params.size() < 2)) {
            throw ImportError("апертура D" + std::to_string(d) + ": не хватает размеров");
        }
        for (std::size_t k = 0; k < a.params.size(); ++k) {
            const double v = a.params[k];
            read_length(v * a.unit, "размер апертуры");
            // A polygon's rotation is its only standard parameter that may be below 0.
            if (standard && v < 0 && !(a.shape == "P" && k == 2)) {
                throw ImportError("апертура D" + std::to_string(d) + ": размер меньше нуля");
            }
        }
        if (a.shape == "P") {
            whole_number(a.params[1], 0, static_cast<long>(kMostPoints), "число вершин апертуры");
        }
        apertures_[d] = std::move(a);
    }

    void step_and_repeat(const std::string& b) {
        if (repeating_) {
            // Counted as they were recorded, once for each copy.
            for (long i = 0; i < repeat_x_ && !recorder_.calls.empty(); ++i) {
                for (long j = 0; j < repeat_y_; ++j) {
                    replay(recorder_.calls, static_cast<double>(i) * step_i_,
                           static_cast<double>(j) * step_j_, final_sink_);
                }
            }
            recorder_.calls.clear();
            repeating_ = false;
            copies_ = 1;
        }
        if (b.size() <= 2) {
            return;
        }
        const auto value = [&](char letter, double fallback) {
            const std::size_t at = b.find(letter, 2);
            if (at == std::string::npos) {
                return fallback;
            }
            return std::strtod(b.c_str() + at + 1, nullptr);
        };
        const auto repeats = [&](char letter) {
            return whole_number(value(letter, 1), 1, static_cast<long>(kMostElements),
                                "число повторов");
        };
        repeat_x_ = repeats('X');
        repeat_y_ = repeats('Y');
        step_i_ = read_length(value('I', 0) * unit_, "шаг повтора");
        step_j_ = read_length(value('J', 0) * unit_, "шаг повтора");
        repeating_ = repeat_x_ > 1 || repeat_y_ > 1;
        // Each repeat is at most kMostElements: the product is far within 64 bits.
        copies_ = static_cast<std::uint64_t>(repeat_x_) * static_cast<std::uint64_t>(repeat_y_);
        elements_.add(copies_);
    }

    double coordinate(std::string_view digits, double previous) const {
        return read_length(unchecked_coordinate(digits, previous), "координата");
    }

    double unchecked_coordinate(std::string_view digits, double previous) const {
        // Most coordinates are a sign and up to 15 digits, read here in one go.
        if (const auto plain = plain_coordinate(digits)) {
            return incremental_ ? previous + *plain : *plain;
        }
        if (digits.find('.') != std::string_view::npos) {
            const double v = number(digits, "координате") * unit_;
            return incremental_ ? previous + v : v;
        }
        return slow_coordinate(digits, previous);
    }

    // The value of a sign and at most 15 digits as the general path below reads them; nothing for
    // any other text.
    std::optional<double> plain_coordinate(std::string_view s) const {
        bool negative = false;
        if (!s.empty() && (s[0] == '-' || s[0] == '+')) {
            negative = s[0] == '-';
            s.remove_prefix(1);
        }
        if (s.size() > 15) {
            return std::nullopt;
        }
        std::int64_t n = 0;
        for (const char c : s) {
            if (c < '0' || c > '9') {
                return std::nullopt;
            }
            n = n * 10 + (c - '0');
        }
        return scaled(negative, n, s.size());
    }

    // The value of `count` digits worth `n` after a sign, in the file's format: nothing where the
    // general path must read them (none, more than 15 places, more than the format holds).
    std::optional<double> scaled(bool negative, std::int64_t n, std::size_t count) const {
        const std::size_t places =
            trailing_zeros_ ? static_cast<std::size_t>(integer_digits_ + decimals_) : count;
        if (count == 0 || places > 15 || count > places) {
            return std::nullopt;
        }
        for (std::size_t k = count; k < places; ++k) {
            n *= 10;
        }
        const double v = static_cast<double>(n) / power_of_ten_ * unit_;
        return negative ? -v : v;
    }

    // The coordinate after a letter at `p` in `b`, when it is a sign and digits that end the
    // number, read as they are scanned; `p` then moves past them. Otherwise nothing, and `p`
    // stays for the general path.
    std::optional<double> scanned_coordinate(std::string_view b, std::size_t& p,
                                             double previous) const {
        std::size_t q = p;
        bool negative = false;
        if (q < b.size() && (b[q] == '-' || b[q] == '+')) {
            negative = b[q] == '-';
            ++q;
        }
        const std::size_t first = q;
        std::int64_t n = 0;
        if (b.size() - q >= 8) {
            const std::uint64_t w = word_at(b.data() + q);
            if (eight_digits(w)) {
                n = static_cast<std::int64_t>(eight_digits_value(w));
                q += 8;
            }
        }
        while (q < b.size() && q - first < 16 && b[q] >= '0' && b[q] <= '9') {
            n = n * 10 + (b[q] - '0');
            ++q;
        }
        if (q < b.size() && (std::isdigit(static_cast<unsigned char>(b[q])) || b[q] == '.' ||
                             b[q] == '-' || b[q] == '+')) {
            return std::nullopt;
        }
        const std::optional<double> v = scaled(negative, n, q - first);
        if (!v) {
            return std::nullopt;
        }
        p = q;
        return read_length(incremental_ ? previous + *v : *v, "координата");
    }

    // Integer digits the fast path does not take (more than 15 of them, or more than the format
    // holds), read through strtod as they stand; anything else is refused.
    double slow_coordinate(std::string_view digits, double previous) const {
        std::string s(digits);
        bool negative = false;
        if (!s.empty() && (s[0] == '-' || s[0] == '+')) {
            negative = s[0] == '-';
            s.erase(0, 1);
        }
        if (s.empty() || s.find_first_not_of("0123456789") != std::string::npos) {
            throw ImportError("не число в координате: " + quoted_text(digits));
        }
        if (trailing_zeros_) {
            s.resize(static_cast<std::size_t>(integer_digits_ + decimals_), '0');
        }
        double v = std::strtod(s.c_str(), nullptr) / std::pow(10.0, decimals_) * unit_;
        if (negative) {
            v = -v;
        }
        return incremental_ ? previous + v : v;
    }

    void function_block(std::string_view b) {
        Coordinates at;
        double i = 0;
        double j = 0;
        std::size_t p = 0;
        while (p < b.size()) {
            const char letter = b[p++];
            // Most of a board's blocks are coordinates of a sign and digits.
            if (letter == 'X' || letter == 'Y') {
                double& value = letter == 'X' ? at.x : at.y;
                if (const auto v = scanned_coordinate(b, p, letter == 'X' ? at_.x : at_.y)) {
                    value = *v;
                    (letter == 'X' ? at.has_x : at.has_y) = true;
                    continue;
                }
            } else if (letter == 'I' || letter == 'J') {
                if (const auto v = scanned_coordinate(b, p, 0)) {
                    (letter == 'I' ? i : j) = *v;
                    continue;
                }
            }
            std::size_t start = p;
            while (p < b.size() && (std::isdigit(static_cast<unsigned char>(b[p])) || b[p] == '.' ||
                                    b[p] == '-' || b[p] == '+')) {
                ++p;
            }
            const std::string_view digits = b.substr(start, p - start);
            switch (letter) {
                case 'G': {
                    const int g = code_number(digits);
                    if (g == 4) {
                        g_code(g);
                        return;  // a comment
                    }
                    g_code(g);
                    break;
                }
                case 'X':
                    at.x = coordinate(digits, at_.x);
                    at.has_x = true;
                    break;
                case 'Y':
                    at.y = coordinate(digits, at_.y);
                    at.has_y = true;
                    break;
                case 'I':
                    i = coordinate(digits, 0);
                    break;
                case 'J':
                    j = coordinate(digits, 0);
                    break;
                case 'D': {
                    const int d = code_number(digits);
                    if (d >= 10) {
                        const auto it = apertures_.find(d);
                        if (it == apertures_.end()) {
                            throw ImportError("апертура D" + std::to_string(d) + " не определена");
                        }
                        // A node of the map: it stays where it is when apertures are added or
                        // defined again.
                        aperture_ = &it->second;
                    } else {
                        operation(d, at, i, j);
                        at = {};
                    }
                    break;
                }
                case 'M':
                    if (digits == "02" || digits == "2" || digits == "00" || digits == "0" ||
                        digits == "30") {
                        ended_ = true;
                        return;
                    }
                    break;
                case 'N':
                    break;
                default:
                    throw ImportError("непонятная команда " +
                                      quoted_text(std::string(1, letter) + std::string(digits)));
            }
        }
        // Coordinates without a D code repeat the last operation (deprecated, still written).
        if (at.has_x || at.has_y) {
            operation(last_operation_, at, i, j);
        }
    }

    void g_code(int g) {
        if (job_dialect_) {
            // The job draws after G54 (straight) and G03 (full circles) only.
            interpolation_ = g == 54 ? 1 : g == 3 ? 3 : 0;
            return;
        }
        switch (g) {
            case 1:
            case 2:
            case 3:
                interpolation_ = g;
                break;
            case 74:
                multi_quadrant_ = false;
                break;
            case 75:
                multi_quadrant_ = true;
                break;
            case 36:
                in_region_ = true;
                break;
            case 37:
                end_contour();
                in_region_ = false;
                break;
            case 70:
                unit_ = 25.4;
                break;
            case 71:
                unit_ = 1;
                break;
            case 90:
                incremental_ = false;
                break;
            case 91:
                incremental_ = true;
                break;
            default:
                break;
        }
    }

    void operation(int d, const Coordinates& c, double i, double j) {
        const Point to{c.has_x ? c.x : at_.x, c.has_y ? c.y : at_.y};
        last_operation_ = d;
        if (d == 2) {
            // In a region a move closes one contour and starts the next.
            end_contour();
            at_ = to;
            return;
        }
        if (d == 3) {
            at_ = to;
            flash(to);
            return;
        }
        if (d != 1) {
            throw ImportError("непонятный код D0" + std::to_string(d));
        }
        const Point from = at_;
        at_ = to;
        if (job_dialect_) {
            job_dialect_draw(from, to, i);
            return;
        }
        if (interpolation_ == 1) {
            edge(from, to);
            return;
        }
        Point prev = from;
        for (const Point& p : arc(from, to, i, j)) {
            edge(prev, p);
            prev = p;
        }
    }

    // A straight piece of a D01: a region's edge or a stroke.
    void edge(Point from, Point to) {
        if (in_region_) {
            // Each edge an element, as the contour is held whole until it closes.
            elements_.add(copies_);
            if (contour_.empty()) {
                contour_.push_back(from);
            }
            contour_.push_back(to);
            return;
        }
        const Aperture& a = current();
        if (a.shape == "R") {
            rectangle_stroke(from, to, a.params[0] * a.unit, a.params[1] * a.unit);
        } else if (a.shape == "O" && a.params[0] != a.params[1]) {
            oblong_stroke(from, to, a.params[0] * a.unit, a.params[1] * a.unit);
        } else {
            sink().stroke(from, to, stroke_diameter());
        }
    }

    // A region's contour, when it has one, handed on whole.
    void end_contour() {
        if (contour_.size() > 2) {
            Area region;
            region.parts.push_back({std::move(contour_), true});
            sink().area(region);
        }
        contour_.clear();
    }

    // A rectangle drawn along a line covers the hull of the rectangle at both ends: square ends,
    // as the aperture is.
    void rectangle_stroke(Point from, Point to, double width, double height) {
        std::vector<Point> corners;
        for (const Point end : {from, to}) {
            for (const double sx : {-0.5, 0.5}) {
                for (const double sy : {-0.5, 0.5}) {
                    corners.push_back({end.x + sx * width, end.y + sy * height});
                }
            }
        }
        swept(convex_hull(std::move(corners)));
    }

    // So does an oblong: round ends, and its longer side's full width across a line that does not
    // run along it.
    void oblong_stroke(Point from, Point to, double width, double height) {
        std::vector<Point> outline = rectangle_outline(from, width, height, true, tolerance_);
        const std::vector<Point> far_end = rectangle_outline(to, width, height, true, tolerance_);
        outline.insert(outline.end(), far_end.begin(), far_end.end());
        swept(convex_hull(std::move(outline)));
    }

    // The outline an aperture sweeps along a line, handed on as a filled shape.
    void swept(std::vector<Point> outline) {
        Area area;
        area.kind = Area::Kind::stroke;
        area.parts.push_back({std::move(outline), true});
        sink().area(area);
    }

    void job_dialect_draw(Point from, Point to, double i) {
        if (interpolation_ == 3) {
            sink().full_circle(to, i, stroke_diameter());
        } else if (interpolation_ == 1) {
            sink().stroke(from, to, stroke_diameter());
        }
    }

    std::vector<Point> arc(Point from, Point to, double i, double j) {
        const bool ccw = interpolation_ == 3;
        // In multi-quadrant mode the offsets carry their signs, and this centre is used as it
        // stands.
        Point centre{from.x + i, from.y + j};
        if (!multi_quadrant_) {
            // The offsets carry no sign: the centre is the one of the four candidates from which
            // both ends lie at the same distance, with a sweep of at most a quarter turn.
            double best = INFINITY;
            for (const double si : {1.0, -1.0}) {
                for (const double sj : {1.0, -1.0}) {
                    const Point c{from.x + si * std::fabs(i), from.y + sj * std::fabs(j)};
                    const double r0 = std::hypot(from.x - c.x, from.y - c.y);
                    const double r1 = std::hypot(to.x - c.x, to.y - c.y);
                    double sweep =
                        std::atan2(to.y - c.y, to.x - c.x) - std::atan2(from.y - c.y, from.x - c.x);
                    // The difference of two atan2 values lies within ±2π, so adding 4π makes it
                    // positive before fmod brings it to one turn. Counter-clockwise from 170° to
                    // -170°: -340 + 720 = 380, which leaves 20°.
                    sweep = ccw ? std::fmod(sweep + 4 * kPi, 2 * kPi)
                                : -std::fmod(-sweep + 4 * kPi, 2 * kPi);
                    // The error is the mismatch of the two radii. The large penalty puts a
                    // candidate that needs more than a quarter turn behind those that do not; the
                    // 1e-6 lets an exact quarter turn pass despite rounding.
                    const double error =
                        std::fabs(r0 - r1) + (std::fabs(sweep) > kPi / 2 + 1e-6 ? 1e6 : 0);
                    if (error < best) {
                        best = error;
                        centre = c;
                    }
                }
            }
        }
        const double r = std::hypot(from.x - centre.x, from.y - centre.y);
        const double a0 = std::atan2(from.y - centre.y, from.x - centre.x);
        const double a1 = std::atan2(to.y - centre.y, to.x - centre.x);
        double sweep = a1 - a0;
        // Equal ends give a sweep of about 0, or almost a full turn after rounding. In
        // multi-quadrant mode they mean a full circle, so the sweep is set outright.
        const bool same_point = std::hypot(to.x - from.x, to.y - from.y) < 1e-9;
        if (ccw) {
            sweep = std::fmod(sweep + 4 * kPi, 2 * kPi);
            if (same_point && multi_quadrant_) {
                sweep = 2 * kPi;
            }
        } else {
            sweep = -std::fmod(-sweep + 4 * kPi, 2 * kPi);
            if (same_point && multi_quadrant_) {
                sweep = -2 * kPi;
            }
        }
        std::vector<Point> points = arc_chords(centre, r, a0, sweep, tolerance_);
        // Ends on the written point itself, so the next piece joins without a gap even when the
        // two radii differ slightly. arc_chords returns at least one point, so back() is valid.
        points.back() = to;
        return points;
    }

    Aperture& current() const {
        // Null until the first D code of 10 or more selects an aperture.
        if (aperture_ == nullptr) {
            throw ImportError("не выбрана апертура");
        }
        return *aperture_;
    }

    // The width of a round stroke: a circle's, or an oblong's of equal sides; a rectangle's or an
    // oblong's in the jobs' own files, which draw it as a line.
    double stroke_diameter() const {
        const Aperture& a = current();
        if (a.shape == "C") {
            return a.params[0] * a.unit;
        }
        if (a.shape == "R" || a.shape == "O") {
            return std::min(a.params[0], a.params[1]) * a.unit;
        }
        throw ImportError("штрих апертурой " + quoted_text(a.shape) +
                          ": допустимы только C, R и O");
    }

    void flash(Point at) {
        Aperture& a = current();
        const double u = a.unit;
        if (a.shape == "C" || (a.shape == "O" && a.params[0] == a.params[1])) {
            sink().flash(at, a.params[0] * u);
            return;
        }
        if (job_dialect_) {
            dropped_.count("площадки некруглых апертур (задание их не рисует)");
            return;
        }
        if (!a.pad.pad) {
            a.pad.kind = Area::Kind::pad;
            a.pad.pad = pad_shape(a);
        }
        // What a macro's primitives could not carry is said for every flash, and each of its
        // primitives is counted as an element handed on.
        for (const auto& [kind, n] : a.pad_dropped) {
            dropped_.count(kind, n);
        }
        elements_.add(a.macro_blocks);
        a.pad.at = at;
        sink().area(a.pad);
    }

    std::shared_ptr<const PadShape> pad_shape(Aperture& a) const {
        const double u = a.unit;
        std::vector<ShapePart> parts;
        if (a.shape == "P") {
            parts.push_back({polygon_outline({0, 0}, a.params[0] * u, static_cast<int>(a.params[1]),
                                             a.params.size() > 2 ? a.params[2] : 0, tolerance_),
                             true});
        } else if (a.shape == "R" || a.shape == "O") {
            parts.push_back({rectangle_outline({0, 0}, a.params[0] * u, a.params[1] * u,
                                               a.shape == "O", tolerance_),
                             true});
        } else {
            const ApertureMacro& macro = macros_.at(a.shape);
            Dropped left_out;
            try {
                parts = macro_parts(macro, a.params, tolerance_ / u, left_out);
            } catch (const ImportError& e) {
                throw ImportError("макрос " + quoted_text(a.shape) + " (строка " +
                                  std::to_string(macro.line) + "): " + e.what());
            }
            for (ShapePart& part : parts) {
                for (Point& p : part.contour) {
                    p = {read_length(p.x * u, "точка макроса"),
                         read_length(p.y * u, "точка макроса")};
                }
            }
            a.pad_dropped = left_out.kinds();
            a.macro_blocks = macro.blocks.size();
        }
        return std::make_shared<const PadShape>(std::move(parts));
    }

    double tolerance_;
    bool job_dialect_;
    BoardSink& final_sink_;
    Dropped& dropped_;
    RepeatRecorder recorder_;
    std::map<int, Aperture> apertures_;
    std::map<std::string, ApertureMacro> macros_;
    double unit_ = 1;
    bool trailing_zeros_ = false;
    bool incremental_ = false;
    int integer_digits_ = 3;
    int decimals_ = 2;
    double power_of_ten_ = 100;
    int interpolation_;
    bool multi_quadrant_ = false;
    bool in_region_ = false;
    std::vector<Point> contour_;  // of the region being read
    bool closing_percent_ = false;
    bool repeating_ = false;
    bool ended_ = false;
    long repeat_x_ = 1;
    long repeat_y_ = 1;
    std::uint64_t copies_ = 1;  // of each element handed on: repeat_x_ × repeat_y_ while repeating
    ElementCount elements_;
    double step_i_ = 0;
    double step_j_ = 0;
    // Points into apertures_ and owns nothing. Map nodes do not move, so it stays valid and sees a
    // later redefinition of the same number.
    Aperture* aperture_ = nullptr;
    int last_operation_ = 2;
    // The current position in millimetres, without any repeat offset; replay() adds that later.
    Point at_;
    std::string block_;
    bool extended_ = false;
    std::string extended_text_;
    long line_ = 1;
    // Where the current block began, for error messages; line_ may already be further on.
    long block_line_ = 1;
};

}  // namespace

void read_gerber(std::istream& in, double tolerance, bool job_dialect, BoardSink& sink,
                 Dropped& dropped) {
    // Results reach the sink while the text is being read, so when this throws the sink may
    // already hold the part before the bad block.
    GerberReader reader(tolerance, job_dialect, sink, dropped);
    reader.read(in);
}

bool gerber_in_job_dialect(std::istream& in) {
    BoundedLines lines(in, kLongestLine);
    std::string_view line;
    bool selected_by_g54 = true;
    for (;;) {
        const BoundedLines::Got got = lines.next(line);
        if (got == BoundedLines::Got::end) {
            break;
        }
        // The jobs' files are written line by line; a longer line is the reader's to judge.
        if (got == BoundedLines::Got::too_long) {
            return false;
        }
        if (!line.empty() && line.back() == '\r') {
            line.remove_suffix(1);
        }
        if (line.starts_with("G04")) {
            continue;
        }
        if (line.starts_with("%FS")) {
            const std::size_t x = line.find('X');
            if (line.size() < 5 || line[3] != 'L' || line[4] != 'A' || x == std::string::npos ||
                x + 2 >= line.size() || line[x + 2] != '2') {
                return false;
            }
            continue;
        }
        if (line.starts_with("%MO")) {
            if (!line.starts_with("%MOMM")) {
                return false;
            }
            continue;
        }
        if (line.starts_with("%ADD")) {
            std::size_t p = 4;
            while (p < line.size() && std::isdigit(static_cast<unsigned char>(line[p]))) {
                ++p;
            }
            if (p != 6 || p >= line.size() || (line[p] != 'C' && line[p] != 'R')) {
                return false;
            }
            continue;
        }
        if (!line.empty() && line[0] == '%') {
            return false;
        }
        for (const char* modern : {"G01", "G02", "G36", "G37", "G74", "G75", "J", "."}) {
            if (line.find(modern) != std::string::npos) {
                return false;
            }
        }
        // Every aperture selection is G54Dnn: a bare Dnn block selects nothing in the job.
        for (std::size_t d = line.find('D'); d != std::string::npos; d = line.find('D', d + 1)) {
            const int n = code_number(line.substr(d + 1));
            if (n >= 10 && (d < 3 || line.compare(d - 3, 3, "G54") != 0)) {
                selected_by_g54 = false;
            }
        }
    }
    return selected_by_g54;
}

}  // namespace mirtak

/*
 * Turns a Gerber aperture macro and its modifiers into closed shapes, each marked as adding or
 * clearing. macro_parts runs the blocks in order over one table of variables: an assignment
 * changes the table for the blocks after it, and a primitive has its comma-separated fields
 * evaluated by Expression and is then drawn by one of the outline functions. Shapes are built
 * unrotated and then turned about the macro's origin. Curves become chords within the tolerance,
 * and malformed text ends in an ImportError.
 */
#include "import/gerber_macro.h"

#include <cctype>
#include <cmath>
#include <cstdlib>
#include <map>
#include <numbers>
#include <string_view>

#include "import/import_error.h"
#include "import/import_limits.h"

namespace mirtak {
namespace {

constexpr double kDegree = std::numbers::pi / 180;

// The highest variable number a macro may use: far more than any macro has.
constexpr long kHighestVariable = 9999;

// The arithmetic of macro blocks: + - x / with brackets, numbers and $n variables. Brackets and
// signs nest at most kDeepestNesting deep, so that no text can run the recursion out of stack.
class Expression {
  public:
    // Keeps a view of the text and a reference to the variables, so both must outlive the object.
    // The position only moves forward, so an object evaluates once.
    Expression(std::string_view text, const std::map<int, double>& variables)
        : text_(text), variables_(variables) {}

    double evaluate() {
        const double value = sum();
        // Whatever the grammar could not use is an error: 1e5 stops at the e and is refused, not
        // read as 1.
        if (pos_ != text_.size()) {
            fail();
        }
        return value;
    }

  private:
    // The lowest rank, + and -, over whole products: 1+2x3 reads 1, then the product 6, and gives
    // 7. The loop works from left to right, so 8-3-2 is 3.
    double sum() {
        double value = product();
        while (pos_ < text_.size() && (text_[pos_] == '+' || text_[pos_] == '-')) {
            const char op = text_[pos_++];
            const double rhs = product();
            value = op == '+' ? value + rhs : value - rhs;
        }
        return value;
    }
    // x and / rank alike and also go from left to right: 8/2x4 is 16, not 1.
    double product() {
        double value = factor();
        while (pos_ < text_.size() &&
               (text_[pos_] == 'x' || text_[pos_] == 'X' || text_[pos_] == '/')) {
            const char op = text_[pos_++];
            const double rhs = factor();
            value = op == '/' ? value / rhs : value * rhs;
        }
        return value;
    }
    double factor() {
        if (pos_ >= text_.size()) {
            fail();
        }
        const char c = text_[pos_];
        if (c == '-' || c == '+' || c == '(') {
            ++pos_;
            // Counts what is open at this moment, not the total: (1)+(2) reaches depth 1, while
            // ((1)) and --1 reach 2. Signs count because each one recurses as a bracket does.
            if (++depth_ > kDeepestNesting) {
                throw ImportError("выражение макроса вложено глубже " +
                                  std::to_string(kDeepestNesting) +
                                  " уровней: " + quoted_text(text_));
            }
            // A sign takes only the next factor, a bracket a whole sum: -2+5 is 3, -(2+5) is -7.
            const double value = c == '(' ? sum() : factor();
            --depth_;
            if (c == '(') {
                if (pos_ >= text_.size() || text_[pos_] != ')') {
                    fail();
                }
                ++pos_;
            }
            return c == '-' ? -value : value;
        }
        if (c == '$') {
            ++pos_;
            const int n = static_cast<int>(
                whole_number(digits_value(), 0, kHighestVariable, "номер переменной макроса"));
            const auto it = variables_.find(n);
            // A variable never set counts as 0, so a macro may be used with fewer modifiers than
            // it names.
            return it == variables_.end() ? 0 : it->second;
        }
        return digits_value();
    }
    double digits_value() {
        const std::size_t start = pos_;
        // Signs are left to factor() and exponents are not known here. The cast is needed because
        // isdigit is undefined for negative char values.
        while (pos_ < text_.size() &&
               (std::isdigit(static_cast<unsigned char>(text_[pos_])) || text_[pos_] == '.')) {
            ++pos_;
        }
        if (pos_ == start) {
            fail();
        }
        // Only the run of digits is copied out, which also gives strtod its terminating null.
        // Handed the rest of the text, strtod would take 0x5 for a hexadecimal number, where a
        // macro means 0 times 5.
        return std::strtod(std::string(text_.substr(start, pos_ - start)).c_str(), nullptr);
    }
    [[noreturn]] void fail() const {
        throw ImportError("ошибка в выражении макроса " + quoted_text(text_));
    }

    std::string_view text_;
    const std::map<int, double>& variables_;
    std::size_t pos_ = 0;
    int depth_ = 0;
};

std::vector<std::string_view> split(std::string_view text, char separator) {
    std::vector<std::string_view> parts;
    std::size_t start = 0;
    // Goes one step past the end to deliver the last part. Empty parts are kept, so the fields
    // keep their numbers and 1,,2 fails in Expression rather than shifting. The parts are views
    // into `text`.
    for (std::size_t i = 0; i <= text.size(); ++i) {
        if (i == text.size() || text[i] == separator) {
            parts.push_back(text.substr(start, i - start));
            start = i + 1;
        }
    }
    return parts;
}

// Turns about 0,0, not about the shape's own centre, so a shape lying off the origin also moves:
// (1, 0) turned by 90 degrees lands on (0, 1).
void rotate_all(std::vector<Point>& points, double degrees) {
    const Affine r = Affine::rotation(degrees * kDegree);
    for (Point& p : points) {
        p = r.apply(p);
    }
}

}  // namespace

std::vector<Point> polygon_outline(Point centre, double diameter, int vertices, double rotation,
                                   double tolerance) {
    const double r = diameter / 2;
    // No vertices means a circle: the tolerance sets the number of chords, but at least 8, so that
    // a tiny circle, for which chord_count says 1, still has an area.
    const int n =
        vertices > 0 ? vertices : std::max(8, chord_count(r, 2 * std::numbers::pi, tolerance));
    std::vector<Point> points;
    // Runs to n inclusive, so the last point comes back to the first and closes the outline: 4
    // vertices give 5 points.
    for (int i = 0; i <= n; ++i) {
        const double a = rotation * kDegree + 2 * std::numbers::pi * i / n;
        points.push_back({centre.x + r * std::cos(a), centre.y + r * std::sin(a)});
    }
    return points;
}

std::vector<Point> rectangle_outline(Point centre, double width, double height, bool obround,
                                     double tolerance) {
    const double hw = width / 2;
    const double hh = height / 2;
    if (!obround) {
        return {{centre.x - hw, centre.y - hh},
                {centre.x + hw, centre.y - hh},
                {centre.x + hw, centre.y + hh},
                {centre.x - hw, centre.y + hh},
                {centre.x - hw, centre.y - hh}};
    }
    // The shorter side sets the radius. A 4 by 2 obround has r = 1 and its half circles centred 1
    // to either side of the middle; with equal sides both centres meet and the outline is a
    // circle.
    const double r = std::min(hw, hh);
    const double pi = std::numbers::pi;
    std::vector<Point> points;
    // Two half circles joined by the straight sides, counter-clockwise.
    const auto half = [&](Point c, double start) {
        // arc_chords leaves out its start point, so it is added by hand. The straight side comes
        // from the step between one half's end and the next half's start.
        points.push_back({c.x + r * std::cos(start), c.y + r * std::sin(start)});
        for (const Point& p : arc_chords(c, r, start, pi, tolerance)) {
            points.push_back(p);
        }
    };
    if (width >= height) {
        half({centre.x + hw - r, centre.y}, -pi / 2);
        half({centre.x - hw + r, centre.y}, pi / 2);
    } else {
        half({centre.x, centre.y + hh - r}, 0);
        half({centre.x, centre.y - hh + r}, pi);
    }
    points.push_back(points.front());
    return points;
}

std::vector<std::vector<Point>> thermal_pieces(Point centre, double outer, double inner, double gap,
                                               double rotation, double tolerance) {
    const double big = outer / 2;
    const double small = std::max(0.0, inner / 2);
    const double h = std::max(0.0, gap / 2);
    std::vector<std::vector<Point>> pieces;
    // The gaps' corner (h, h) must lie inside the outer circle and the inner circle within the
    // outer, or nothing is left to draw. Past this test `big` is above zero, so the division below
    // holds; the negations turn NaN away too.
    if (!(h * std::numbers::sqrt2 < big) || !(small < big)) {
        return pieces;
    }
    // The piece between the gaps in the first quadrant: out along the gap on the X axis, round
    // the outer circle, back along the gap on the Y axis and round the inner circle, or to the
    // gaps' corner where the inner circle lies wholly within the gaps.
    const double a0 = std::asin(h / big);
    std::vector<Point> piece{{std::sqrt(big * big - h * h), h}};
    for (const Point& p : arc_chords({0, 0}, big, a0, std::numbers::pi / 2 - 2 * a0, tolerance)) {
        piece.push_back(p);
    }
    if (small > h * std::numbers::sqrt2) {
        const double b0 = std::asin(h / small);
        piece.push_back({h, std::sqrt(small * small - h * h)});
        // The negative sweep runs clockwise, back towards the X axis, so the outline does not
        // cross itself.
        for (const Point& p : arc_chords({0, 0}, small, std::numbers::pi / 2 - b0,
                                         2 * b0 - std::numbers::pi / 2, tolerance)) {
            piece.push_back(p);
        }
    } else {
        piece.push_back({h, h});
    }
    const Affine turn = Affine::rotation(rotation * kDegree);
    for (int quarter = 0; quarter < 4; ++quarter) {
        // Read from the right: the piece is turned to its quarter round its own centre, moved to
        // `centre`, and only then turned by `rotation` about the macro's origin, as rotate_all
        // does for the other primitives.
        const Affine place = turn.after(Affine::translation(centre.x, centre.y))
                                 .after(Affine::rotation(quarter * std::numbers::pi / 2));
        std::vector<Point>& out = pieces.emplace_back();
        for (const Point& p : piece) {
            out.push_back(place.apply(p));
        }
    }
    return pieces;
}

std::vector<ShapePart> macro_parts(const ApertureMacro& macro, const std::vector<double>& modifiers,
                                   double tolerance, Dropped& dropped) {
    std::map<int, double> variables;
    for (std::size_t i = 0; i < modifiers.size(); ++i) {
        // Modifiers are numbered from 1: the first one is $1.
        variables[static_cast<int>(i) + 1] = modifiers[i];
    }
    std::vector<ShapePart> parts;
    for (const std::string& block : macro.blocks) {
        if (block.empty() || block[0] == '0') {
            continue;  // a comment
        }
        if (block[0] == '$') {
            const std::size_t eq = block.find('=');
            if (eq == std::string::npos) {
                throw ImportError("ошибка в макросе: " + quoted_text(block));
            }
            const std::string_view number = std::string_view(block).substr(1, eq - 1);
            // Four digits at most keep the number within kHighestVariable, the limit for reading a
            // variable, and within what stoi can hold.
            if (number.empty() || number.size() > 4 ||
                number.find_first_not_of("0123456789") != std::string_view::npos) {
                throw ImportError("ошибка в макросе: " + quoted_text(block));
            }
            // The right side sees the values so far, its own variable included: with $1 at 3,
            // $1=$1x2 makes it 6 for the blocks below.
            variables[std::stoi(std::string(number))] =
                Expression(std::string_view(block).substr(eq + 1), variables).evaluate();
            continue;
        }
        std::vector<double> v;
        for (std::string_view part : split(block, ',')) {
            v.push_back(Expression(part, variables).evaluate());
        }
        // Every required field is read through this check, so a primitive cut short gives an error
        // instead of a read past the end.
        const auto at = [&](std::size_t i) {
            if (i >= v.size()) {
                throw ImportError("в примитиве макроса не хватает чисел: " + quoted_text(block));
            }
            return v[i];
        };
        const int code = static_cast<int>(whole_number(at(0), 0, 99, "примитив макроса"));
        if (code == 6) {
            // Counted as left out and passed over, so the macro's other primitives are still
            // drawn.
            dropped.count("примитив макроса «муар» (6)");
            continue;
        }
        if (code == 7) {
            for (std::vector<Point>& piece :
                 thermal_pieces({at(1), at(2)}, at(3), at(4), at(5), at(6), tolerance)) {
                // A thermal has no exposure field: its second number is already the centre's x, so
                // its pieces are always dark.
                parts.push_back({std::move(piece), true});
            }
            continue;
        }
        const bool dark = at(1) != 0;
        std::vector<Point> outline;
        double rotation = 0;
        switch (code) {
            case 1:
                outline = polygon_outline({at(3), at(4)}, at(2), 0, 0, tolerance);
                // The rotation may be missing here and in primitive 5, and then counts as 0; the
                // others read it through at() and insist on it.
                rotation = v.size() > 5 ? v[5] : 0;
                break;
            case 4: {
                // n counts the sides, and n + 1 points follow, the last one closing the outline.
                // For n = 4 the points fill fields 3 to 12 and the rotation is field 13. The limit
                // by v.size() stops an absurd count early, and at() finds any smaller shortage.
                const int n = static_cast<int>(whole_number(at(2), 0, static_cast<long>(v.size()),
                                                            "число вершин контура макроса"));
                for (int i = 0; i <= n; ++i) {
                    outline.push_back({at(3 + 2 * static_cast<std::size_t>(i)),
                                       at(4 + 2 * static_cast<std::size_t>(i))});
                }
                rotation = at(5 + 2 * static_cast<std::size_t>(n));
                break;
            }
            case 5:
                outline = polygon_outline(
                    {at(3), at(4)}, at(5),
                    static_cast<int>(whole_number(at(2), 0, static_cast<long>(kMostPoints),
                                                  "число вершин многоугольника макроса")),
                    0, tolerance);
                rotation = v.size() > 6 ? v[6] : 0;
                break;
            case 2:
            case 20: {
                const Point s{at(3), at(4)};
                const Point e{at(5), at(6)};
                const double len = std::hypot(e.x - s.x, e.y - s.y);
                const double angle = std::atan2(e.y - s.y, e.x - s.x) / kDegree;
                // The line is laid along the X axis from 0 to `len`, with its width across, then
                // turned to its direction and moved to its start. From (1, 1) to (1, 4) it is 3
                // long and turned by 90 degrees. The macro's own rotation comes later, about the
                // origin.
                outline = rectangle_outline({len / 2, 0}, len, at(2), false, tolerance);
                const Affine place =
                    Affine::translation(s.x, s.y).after(Affine::rotation(angle * kDegree));
                for (Point& p : outline) {
                    p = place.apply(p);
                }
                rotation = at(7);
                break;
            }
            case 21:
                outline = rectangle_outline({at(4), at(5)}, at(2), at(3), false, tolerance);
                rotation = at(6);
                break;
            default:
                throw ImportError("неизвестный примитив макроса " + std::to_string(code));
        }
        // Done for every primitive that reaches this point; thermal pieces were already turned in
        // thermal_pieces.
        rotate_all(outline, rotation);
        parts.push_back({std::move(outline), dark});
    }
    return parts;
}

}  // namespace mirtak

#include "import/excellon_reader.h"

#include <cctype>
#include <cmath>
#include <cstdlib>
#include <map>
#include <optional>
#include <string>
#include <string_view>

#include "import/bounded_line.h"
#include "import/excellon_survey.h"
#include "import/import_error.h"
#include "import/import_limits.h"

namespace mirtak {
namespace {

// Tool numbers of up to nine digits, so that every one is an int; drill files number a few dozen.
constexpr std::size_t kToolDigits = 9;

class ExcellonReader {
  public:
    ExcellonReader(double tolerance, const DrillReading& reading, HoleSink& sink, Dropped& dropped)
        : tolerance_(tolerance),
          job_dialect_(reading.job_dialect),
          fallback_(reading.format),
          format_(reading.format),
          sink_(sink),
          dropped_(dropped) {}

    void line(std::string_view text) {
        if (text.empty()) {
            return;
        }
        if (take_format_statement(text, stated_)) {
            format_ = completed(stated_, fallback_);
            return;
        }
        if (text[0] == ';') {
            return;
        }
        if (text == "M48") {
            in_header_ = true;
            return;
        }
        if (text == "%" || text == "M95") {
            in_header_ = false;
            return;
        }
        if (text == "M30" || text == "M00") {
            ended_ = true;
            return;
        }
        if (text[0] == 'T') {
            tool(text);
            return;
        }
        if (text == "M15") {
            // The tool goes down where it stands: a hole there, and a cut along every move until
            // it is raised.
            tool_down_ = true;
            elements_.add();
            sink_.hole(at_, diameter());
            return;
        }
        if (text == "M16" || text == "M17") {
            tool_down_ = false;
            return;
        }
        if (text[0] == 'R') {
            repeat(text.substr(1));
            return;
        }
        if (text.rfind("G00", 0) == 0 || text.rfind("G01", 0) == 0) {
            routing_ = true;
            coordinates(text.substr(3));
            return;
        }
        if (text.rfind("G02", 0) == 0 || text.rfind("G03", 0) == 0) {
            arc(text.substr(3));
            return;
        }
        if (text == "G05" || text == "G81") {
            routing_ = false;
            tool_down_ = false;
            return;
        }
        if (text[0] == 'X' || text[0] == 'Y') {
            coordinates(text);
            return;
        }
        // Header words and machine codes that place no hole: FMAT, VER, ICI, G90, G40, ...
        if (text.rfind("ICI,ON", 0) == 0 || text == "G91") {
            throw ImportError("относительные координаты (ICI, G91) не поддерживаются");
        }
        if (text.rfind("G41", 0) == 0 || text.rfind("G42", 0) == 0) {
            throw ImportError("коррекция на радиус фрезы (G41, G42) не поддерживается");
        }
    }

    bool ended() const { return ended_; }
    // An M48 header that neither ended (% or M95) nor was followed by a hole: a file cut short.
    bool in_header() const { return in_header_; }

  private:
    void tool(std::string_view text) {
        std::size_t p = 1;
        while (p < text.size() && std::isdigit(static_cast<unsigned char>(text[p]))) {
            ++p;
        }
        // Header words such as TCST,OFF name no tool.
        if (p == 1) {
            return;
        }
        if (p - 1 > kToolDigits) {
            throw ImportError("номер инструмента длиннее " + std::to_string(kToolDigits) +
                              " цифр: " + quoted_text(text));
        }
        const int t = std::atoi(std::string(text.substr(1, p - 1)).c_str());
        const std::size_t c = text.find('C', p);
        if (c != std::string_view::npos) {
            const std::string value(text.substr(c + 1));
            char* end = nullptr;
            const double d = std::strtod(value.c_str(), &end);
            if (end == value.c_str()) {
                throw ImportError("у инструмента T" + std::to_string(t) +
                                  " нет диаметра: " + quoted_text(text));
            }
            if (!(d >= 0)) {
                throw ImportError("диаметр инструмента T" + std::to_string(t) +
                                  " меньше нуля: " + quoted_text(text));
            }
            diameters_[t] = read_length(d * format_.unit(), "диаметр инструмента");
            if (!job_dialect_ && text.find('.', c) == std::string_view::npos) {
                throw ImportError("диаметр инструмента без десятичной точки: " + quoted_text(text));
            }
        }
        // A tool defined outside an M48 header, as in the files with none, is also the one taken.
        if (c == std::string_view::npos || !in_header_) {
            tool_ = t;
        }
    }

    double coordinate(std::string_view digits) const {
        std::string s(digits);
        if (s.empty()) {
            throw ImportError("нет числа после X или Y");
        }
        bool negative = false;
        if (s[0] == '-' || s[0] == '+') {
            negative = s[0] == '-';
            s.erase(0, 1);
        }
        if (s.empty() || s.find_first_not_of("0123456789.") != std::string::npos) {
            throw ImportError("не число в координате: " + quoted_text(digits));
        }
        double v = 0;
        if (job_dialect_) {
            v = std::strtod(s.c_str(), nullptr) / 100;
        } else if (s.find('.') != std::string::npos) {
            v = std::strtod(s.c_str(), nullptr) * format_.unit();
        } else {
            // Leading zeros kept: the point after the integer digits, whatever follows them.
            // Trailing zeros kept: the point before the decimals.
            const int decimals = format_.leading_zeros
                                     ? static_cast<int>(s.size()) - format_.integer_digits
                                     : format_.decimals;
            v = std::strtod(s.c_str(), nullptr) / std::pow(10.0, decimals) * format_.unit();
        }
        return read_length(negative ? -v : v, "координата");
    }

    // X and Y, each kept from the line before when left out; G85 joins two such points.
    void coordinates(std::string_view text) {
        if (text.empty()) {
            return;
        }
        in_header_ = false;
        const std::size_t g85 = text.find("G85");
        if (g85 != std::string_view::npos) {
            const Point from = point(text.substr(0, g85));
            const Point to = point(text.substr(g85 + 3));
            row(from, to, true);
            return;
        }
        const Point from = at_;
        const Point p = point(text);
        if (!routing_) {
            elements_.add();
            sink_.hole(p, diameter());
        } else if (tool_down_) {
            row(from, p, false);
        }
    }

    // Rnn with X and Y steps: the last hole again n times, each a step from the one before.
    void repeat(std::string_view text) {
        std::size_t p = 0;
        while (p < text.size() && std::isdigit(static_cast<unsigned char>(text[p]))) {
            ++p;
        }
        if (p == 0) {
            throw ImportError("нет числа повторов после R");
        }
        const long times =
            whole_number(std::strtod(std::string(text.substr(0, p)).c_str(), nullptr), 0,
                         static_cast<long>(kMostElements), "число повторов");
        const Point from = at_;
        at_ = {};
        const Point step = point(text.substr(p));
        at_ = from;
        elements_.add(static_cast<std::uint64_t>(times));
        for (long k = 0; k < times; ++k) {
            at_ = {at_.x + step.x, at_.y + step.y};
            sink_.hole(at_, diameter());
        }
    }

    // A routed arc: the tool goes to its end; what it cut there is not carried over.
    void arc(std::string_view text) {
        routing_ = true;
        const std::size_t centre = text.find_first_of("AIJ");
        point(text.substr(0, centre));
        if (tool_down_) {
            dropped_.count("фрезерование дугой (G02/G03)");
        }
    }

    Point point(std::string_view text) {
        std::size_t p = 0;
        while (p < text.size()) {
            const char letter = text[p++];
            const std::size_t start = p;
            while (p < text.size() && (std::isdigit(static_cast<unsigned char>(text[p])) ||
                                       text[p] == '.' || text[p] == '-' || text[p] == '+')) {
                ++p;
            }
            const std::string_view digits = text.substr(start, p - start);
            if (letter == 'X') {
                at_.x = coordinate(digits);
            } else if (letter == 'Y') {
                at_.y = coordinate(digits);
            } else {
                throw ImportError("непонятная команда " +
                                  quoted_text(std::string(1, letter) + std::string(digits)) +
                                  " в координатах");
            }
        }
        return at_;
    }

    // The diameter of the tool in use. The jobs' own files may have no tool table, their holes
    // none; a current file that drills with a tool it never defined is broken.
    double diameter() const {
        const auto it = diameters_.find(tool_);
        if (it != diameters_.end()) {
            return it->second;
        }
        if (!job_dialect_) {
            throw ImportError(tool_ == 0
                                  ? std::string("отверстие до выбора инструмента")
                                  : "инструмент T" + std::to_string(tool_) + " не определён");
        }
        return 0;
    }

    // Holes along a slot or a routed cut, each so close to the next that the ridge between them
    // stands no higher than the tolerance; the first left out where the tool already stands in
    // it.
    void row(Point from, Point to, bool with_start) {
        const double r = diameter() / 2;
        const double step = r > tolerance_
                                ? 2 * std::sqrt(2 * r * tolerance_ - tolerance_ * tolerance_)
                                : std::max(r, tolerance_);
        const double length = std::hypot(to.x - from.x, to.y - from.y);
        if (!with_start && length == 0) {
            return;
        }
        const long n =
            std::max(1L, whole_number(std::ceil(length / step - 1e-9), 0,
                                      static_cast<long>(kMostElements), "число отверстий паза"));
        const long first = with_start ? 0 : 1;
        elements_.add(static_cast<std::uint64_t>(n - first + 1));
        for (long k = first; k <= n; ++k) {
            const double t = static_cast<double>(k) / static_cast<double>(n);
            sink_.hole({from.x + (to.x - from.x) * t, from.y + (to.y - from.y) * t}, diameter());
        }
    }

    double tolerance_;
    bool job_dialect_;
    DrillFormat fallback_;
    DrillFormat format_;
    DrillStatement stated_;
    HoleSink& sink_;
    Dropped& dropped_;
    std::map<int, double> diameters_;
    bool routing_ = false;
    bool tool_down_ = false;
    bool in_header_ = false;
    bool ended_ = false;
    int tool_ = 0;
    Point at_;
    ElementCount elements_;
};

// Strips the carriage return that getline leaves from CRLF files, along with outer blanks. The
// result points into the caller's string and is valid only while that string is unchanged.
std::string_view trimmed(std::string_view s) {
    while (!s.empty() && (s.back() == '\r' || s.back() == ' ' || s.back() == '\t')) {
        s.remove_suffix(1);
    }
    while (!s.empty() && (s.front() == ' ' || s.front() == '\t')) {
        s.remove_prefix(1);
    }
    return s;
}

}  // namespace

void read_excellon(std::istream& in, double tolerance, const DrillReading& reading, HoleSink& sink,
                   Dropped& dropped) {
    ExcellonReader reader(tolerance, reading, sink, dropped);
    BoundedLines lines(in, kLongestLine);
    std::string_view text;
    for (;;) {
        const BoundedLines::Got got = lines.next(text);
        if (got == BoundedLines::Got::end) {
            break;
        }
        if (got == BoundedLines::Got::too_long) {
            throw ImportError(lines.number(), "строка длиннее " +
                                                  std::to_string(kLongestLine >> 20) +
                                                  " МиБ: в файлах сверловки таких нет");
        }
        at_line(lines.number(), [&] { reader.line(trimmed(text)); });
        if (reader.ended()) {
            return;
        }
    }
    if (reader.in_header()) {
        throw ImportError(lines.number(),
                          "файл кончается в заголовке M48, без «%» или M95: он обрезан");
    }
}

bool excellon_in_job_dialect(std::istream& in) {
    return survey_excellon(in).job_dialect;
}

}  // namespace mirtak

#include "import/excellon_reader.h"

#include <cctype>
#include <cmath>
#include <cstdlib>
#include <map>
#include <optional>
#include <string>
#include <string_view>

#include "import/bounded_line.h"
#include "import/import_error.h"
#include "import/import_limits.h"

namespace mirtak {
namespace {

// Tool numbers of up to nine digits, so that every one is an int; drill files number a few dozen.
constexpr std::size_t kToolDigits = 9;
// Digits of a stated number format: a coordinate of more could not be a double's exact integer.
constexpr int kMostFormatDigits = 15;

class ExcellonReader {
  public:
    ExcellonReader(double tolerance, bool job_dialect, HoleSink& sink, Dropped& dropped)
        : tolerance_(tolerance), job_dialect_(job_dialect), sink_(sink), dropped_(dropped) {}

    void line(std::string_view text) {
        if (text.empty() || text[0] == ';') {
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
        if (text.rfind("METRIC", 0) == 0 || text.rfind("INCH", 0) == 0) {
            units(text);
            return;
        }
        if (text == "M71") {
            unit_ = 1;
            return;
        }
        if (text == "M72") {
            unit_ = 25.4;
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
        if (text == "G00" || text == "G01" || text.rfind("G00X", 0) == 0 ||
            text.rfind("G01X", 0) == 0) {
            routing_ = true;
            dropped_.count("фрезерование (G00/G01)");
            return;
        }
        if (text == "G05" || text == "G81") {
            routing_ = false;
            return;
        }
        if (text[0] == 'X' || text[0] == 'Y') {
            coordinates(text);
            return;
        }
        // Header words and machine codes that place no hole: FMAT, VER, ICI, G90, M15/M16, ...
        if (text.rfind("ICI,ON", 0) == 0 || text == "G91") {
            throw ImportError("относительные координаты (ICI, G91) не поддерживаются");
        }
    }

    bool ended() const { return ended_; }
    // An M48 header that neither ended (% or M95) nor was followed by a hole: a file cut short.
    bool in_header() const { return in_header_; }

  private:
    void units(std::string_view text) {
        unit_ = text[0] == 'I' ? 25.4 : 1;
        decimals_ = text[0] == 'I' ? 4 : 3;
        integer_digits_ = text[0] == 'I' ? 2 : 3;
        if (text.find(",LZ") != std::string_view::npos) {
            leading_zeros_ = true;
        } else if (text.find(",TZ") != std::string_view::npos) {
            leading_zeros_ = false;
        }
        // A stated number format, such as ,000.000: the digits on each side of the point.
        const std::size_t dot = text.find('.');
        if (dot != std::string_view::npos) {
            std::size_t b = dot;
            while (b > 0 && text[b - 1] == '0') {
                --b;
            }
            std::size_t e = dot + 1;
            while (e < text.size() && text[e] == '0') {
                ++e;
            }
            if (e - b - 1 > static_cast<std::size_t>(kMostFormatDigits)) {
                throw ImportError("формат чисел длиннее " + std::to_string(kMostFormatDigits) +
                                  " цифр: " + quoted_text(text));
            }
            integer_digits_ = static_cast<int>(dot - b);
            decimals_ = static_cast<int>(e - dot - 1);
        }
    }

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
            diameters_[t] = read_length(d * unit_, "диаметр инструмента");
            if (!job_dialect_ && text.find('.', c) == std::string_view::npos) {
                throw ImportError("диаметр инструмента без десятичной точки: " + quoted_text(text));
            }
        }
        if (c == std::string_view::npos || in_body_) {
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
            v = std::strtod(s.c_str(), nullptr) * unit_;
        } else {
            if (leading_zeros_) {
                s.resize(static_cast<std::size_t>(integer_digits_ + decimals_), '0');
            }
            v = std::strtod(s.c_str(), nullptr) / std::pow(10.0, decimals_) * unit_;
        }
        return read_length(negative ? -v : v, "координата");
    }

    // X and Y, each kept from the line before when left out; G85 joins two such points.
    void coordinates(std::string_view text) {
        in_body_ = true;
        in_header_ = false;
        const std::size_t g85 = text.find("G85");
        if (g85 != std::string_view::npos) {
            const Point from = point(text.substr(0, g85));
            const Point to = point(text.substr(g85 + 3));
            slot(from, to);
            return;
        }
        const Point p = point(text);
        if (routing_) {
            dropped_.count("фрезерование (G00/G01)");
            return;
        }
        elements_.add();
        sink_.hole(p, diameter());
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

    // Holes along the slot, each so close to the next that the ridge between them stands no
    // higher than the tolerance.
    void slot(Point from, Point to) {
        const double r = diameter() / 2;
        const double step = r > tolerance_
                                ? 2 * std::sqrt(2 * r * tolerance_ - tolerance_ * tolerance_)
                                : std::max(r, tolerance_);
        const double length = std::hypot(to.x - from.x, to.y - from.y);
        const long n =
            std::max(1L, whole_number(std::ceil(length / step - 1e-9), 0,
                                      static_cast<long>(kMostElements), "число отверстий паза"));
        elements_.add(static_cast<std::uint64_t>(n) + 1);
        for (long k = 0; k <= n; ++k) {
            const double t = static_cast<double>(k) / static_cast<double>(n);
            sink_.hole({from.x + (to.x - from.x) * t, from.y + (to.y - from.y) * t}, diameter());
        }
    }

    double tolerance_;
    bool job_dialect_;
    HoleSink& sink_;
    Dropped& dropped_;
    std::map<int, double> diameters_;
    double unit_ = 1;
    int integer_digits_ = 3;
    int decimals_ = 3;
    bool leading_zeros_ = false;
    bool routing_ = false;
    bool in_body_ = false;
    bool in_header_ = false;
    bool ended_ = false;
    int tool_ = 0;
    Point at_;
    ElementCount elements_;
};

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

void read_excellon(std::istream& in, double tolerance, bool job_dialect, HoleSink& sink,
                   Dropped& dropped) {
    ExcellonReader reader(tolerance, job_dialect, sink, dropped);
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
    BoundedLines lines(in, kLongestLine);
    std::string_view text;
    for (;;) {
        const BoundedLines::Got got = lines.next(text);
        if (got == BoundedLines::Got::end) {
            return true;
        }
        // The jobs' files are written line by line; a longer line is the reader's to judge.
        if (got == BoundedLines::Got::too_long) {
            return false;
        }
        const std::string_view line = trimmed(text);
        if (line.empty() || line[0] == ';') {
            continue;
        }
        if (line.starts_with("INCH") || line == "M72" || line.find("G85") != line.npos ||
            (line.starts_with("METRIC") && line != "METRIC")) {
            return false;
        }
        if ((line[0] == 'X' || line[0] == 'Y') &&
            (line.find('.') != line.npos || line.find('-') != line.npos)) {
            return false;
        }
    }
}

}  // namespace mirtak

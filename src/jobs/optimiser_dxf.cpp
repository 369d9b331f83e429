#include "jobs/optimiser_dxf.h"

#include <array>
#include <cstddef>
#include <optional>
#include <string>

#include "common/number_text.h"
#include "common/platform_error.h"
#include "job_readers/dxf_number.h"

namespace mirtak {

namespace {

constexpr std::string_view ENTITY_NAME = "LINE";
constexpr std::string_view ENTITY_END = "  0";

// Which coordinate of a segment a group code carries.
enum class Coordinate { start_x, start_y, end_x, end_y };

std::optional<Coordinate> coordinate_code(std::string_view line) {
    if (line == " 10") {
        return Coordinate::start_x;
    }
    if (line == " 20") {
        return Coordinate::start_y;
    }
    if (line == " 11") {
        return Coordinate::end_x;
    }
    if (line == " 21") {
        return Coordinate::end_y;
    }
    return std::nullopt;
}

// A coordinate's number; an empty text, which the bare "«» — недопустимое число" would leave a
// riddle, is reported as the empty value of its group code.
double coordinate_number(std::string_view text, Coordinate c) {
    if (text.empty()) {
        constexpr std::array<std::string_view, 4> codes{"10", "20", "11", "21"};
        throw ConversionError("«» — недопустимое число: пустое значение кода " +
                              std::string(codes[static_cast<std::size_t>(c)]));
    }
    return dxf_number(text);
}

double value_of(const Segment& s, Coordinate c) {
    switch (c) {
        case Coordinate::start_x:
            return s.start_x;
        case Coordinate::start_y:
            return s.start_y;
        case Coordinate::end_x:
            return s.end_x;
        case Coordinate::end_y:
            return s.end_y;
    }
    return 0;
}

// The lines of the text one after another, as views into it.
class Lines {
  public:
    explicit Lines(std::string_view text) : text_(text) {}

    bool done() const { return next_ >= text_.size(); }
    // Where the next line begins.
    std::size_t position() const { return next_; }

    std::string_view next() {
        const std::size_t begin = next_;
        const std::size_t feed = text_.find('\n', begin);
        if (feed == std::string_view::npos) {
            next_ = text_.size();
            return text_.substr(begin);
        }
        next_ = feed + 1;
        const std::size_t end = feed > begin && text_[feed - 1] == '\r' ? feed - 1 : feed;
        return text_.substr(begin, end - begin);
    }

  private:
    std::string_view text_;
    std::size_t next_ = 0;
};

// Where the rewritten lines go: first only counted, so the text is then built in one allocation.
class LineSizes {
  public:
    void line(std::string_view text) { size_ += text.size() + 2; }
    void passed(std::size_t) {}
    std::size_t size() const { return size_; }

  private:
    std::size_t size_ = 0;
};

class LineText {
  public:
    LineText(std::size_t size, const std::function<void(std::size_t)>& passed) : passed_(passed) {
        text_.reserve(size);
    }
    void line(std::string_view text) {
        text_ += text;
        text_ += "\r\n";
    }
    // Told in steps of a few megabytes, so that the old text goes back about as fast as the new
    // one grows.
    void passed(std::size_t offset) {
        if (passed_ && offset - told_ >= kPassedStep) {
            passed_(offset);
            told_ = offset;
        }
    }
    std::string take() { return std::move(text_); }

  private:
    static constexpr std::size_t kPassedStep = std::size_t{4} << 20;
    std::string text_;
    const std::function<void(std::size_t)>& passed_;
    std::size_t told_ = 0;
};

template <typename Out>
void rewrite(std::string_view text, const std::vector<Segment>& segments, Out& out) {
    Lines lines(text);
    std::size_t k = 0;
    while (!lines.done()) {
        out.passed(lines.position());
        std::string_view line = lines.next();
        out.line(line);
        if (line != ENTITY_NAME) {
            continue;
        }
        const Segment& s = segments[k++];
        if (lines.done()) {
            break;
        }
        line = lines.next();
        out.line(line);
        while (line != ENTITY_END && !lines.done()) {
            line = lines.next();
            out.line(line);
            const std::optional<Coordinate> c = coordinate_code(line);
            if (!c || lines.done()) {
                continue;
            }
            line = lines.next();
            if (line == ENTITY_END) {
                out.line(line);
                break;
            }
            out.line(comma_to_dot(format_general(value_of(s, *c), ',')));
        }
    }
}

// Calls on_entity with the four coordinate texts of each LINE entity, in file order.
template <typename OnEntity>
void for_each_entity(std::string_view text, OnEntity&& on_entity) {
    Lines lines(text);
    while (!lines.done()) {
        if (lines.next() != ENTITY_NAME) {
            continue;
        }
        std::array<std::string_view, 4> texts{};
        std::optional<Coordinate> code;
        if (!lines.done() && lines.next() != ENTITY_END) {
            while (!lines.done()) {
                const std::string_view line = lines.next();
                if (code) {
                    texts[static_cast<std::size_t>(*code)] = line;
                }
                if (line == ENTITY_END) {
                    code.reset();
                    break;
                }
                code = coordinate_code(line);
            }
        }
        // A code on the last line of the text has the empty text.
        if (code) {
            texts[static_cast<std::size_t>(*code)] = std::string_view();
        }
        on_entity(texts);
    }
}

}  // namespace

std::vector<Segment> read_segments(std::string_view text) {
    // Counted first, so the table is allocated once at its size: grown by doubling, it would
    // hold room for up to twice the segments, more than the text itself in a dense drawing.
    std::size_t count = 0;
    for_each_entity(text, [&count](const std::array<std::string_view, 4>&) { ++count; });
    std::vector<Segment> segments;
    segments.reserve(count);
    for_each_entity(text, [&segments](const std::array<std::string_view, 4>& texts) {
        segments.push_back({coordinate_number(texts[0], Coordinate::start_x),
                            coordinate_number(texts[1], Coordinate::start_y),
                            coordinate_number(texts[2], Coordinate::end_x),
                            coordinate_number(texts[3], Coordinate::end_y)});
    });
    return segments;
}

std::string rewrite_text(std::string_view text, const std::vector<Segment>& segments,
                         const std::function<void(std::size_t)>& passed) {
    LineSizes sizes;
    rewrite(text, segments, sizes);
    LineText out(sizes.size(), passed);
    rewrite(text, segments, out);
    return out.take();
}

}  // namespace mirtak

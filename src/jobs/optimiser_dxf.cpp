#include "jobs/optimiser_dxf.h"

#include <array>
#include <optional>
#include <string_view>

#include "common/number_text.h"
#include "formats/dxf_number.h"

namespace mirtak {

namespace {

const std::string ENTITY_END = "  0";

std::optional<Coordinate> coordinate_code(const std::string& line) {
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

}  // namespace

std::vector<LineEntity> find_line_entities(const std::vector<std::string>& lines) {
    std::vector<LineEntity> entities;
    const std::size_t n = lines.size();
    for (std::size_t i = 0; i < n; ++i) {
        if (lines[i] != "LINE") {
            continue;
        }
        LineEntity e;
        e.name_line = i;
        std::size_t j = i + 1;
        if (j < n && lines[j] != ENTITY_END) {
            for (++j; j < n && lines[j] != ENTITY_END; ++j) {
                if (const auto c = coordinate_code(lines[j])) {
                    e.values.push_back({j + 1, *c});
                }
            }
        }
        e.end_line = j;
        entities.push_back(std::move(e));
    }
    return entities;
}

std::vector<Segment> read_segments(const std::vector<std::string>& lines,
                                   const std::vector<LineEntity>& entities) {
    std::vector<Segment> segments;
    segments.reserve(entities.size());
    for (const LineEntity& e : entities) {
        std::array<std::string_view, 4> text{};
        for (const LineEntity::Value& v : e.values) {
            text[static_cast<std::size_t>(v.coordinate)] =
                v.line < lines.size() ? std::string_view(lines[v.line]) : std::string_view();
        }
        segments.push_back(
            {dxf_number(text[0]), dxf_number(text[1]), dxf_number(text[2]), dxf_number(text[3])});
    }
    return segments;
}

std::vector<std::string> rewrite_lines(const std::vector<std::string>& lines,
                                       const std::vector<LineEntity>& entities,
                                       const std::vector<Segment>& segments) {
    std::vector<std::string> out = lines;
    for (std::size_t k = 0; k < entities.size(); ++k) {
        for (const LineEntity::Value& v : entities[k].values) {
            if (v.line < lines.size() && v.line != entities[k].end_line) {
                out[v.line] =
                    comma_to_dot(format_general(value_of(segments[k], v.coordinate), ','));
            }
        }
    }
    return out;
}

}  // namespace mirtak

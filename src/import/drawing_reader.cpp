#include "import/drawing_reader.h"

#include <dl_creationadapter.h>
#include <dl_dxf.h>

#include <algorithm>
#include <cmath>
#include <cstddef>
#include <cstdlib>
#include <functional>
#include <istream>
#include <map>
#include <numbers>
#include <sstream>
#include <string>
#include <vector>

#include "import/checked_drawing_sink.h"
#include "import/dxf_group_buffer.h"
#include "import/import_error.h"
#include "import/import_limits.h"
#include "import/spline.h"

namespace mirtak {
namespace {

constexpr double kPi = std::numbers::pi;

double degrees(double radians) {
    return radians * 180 / kPi;
}

// Millimetres per drawing unit of $INSUNITS; unitless drawings are taken as millimetres.
double millimetres_per_unit(int code) {
    switch (code) {
        case 1:
            return 25.4;
        case 2:
            return 304.8;
        case 5:
            return 10;
        case 6:
            return 1000;
        case 8:
            return 25.4e-6;
        case 9:
            return 0.0254;
        case 10:
            return 914.4;
        case 14:
            return 100;
        default:
            return 1;
    }
}

// A line without the blanks round it and its "\r".
std::string_view trimmed(std::string_view s) {
    while (!s.empty() && (s.back() == '\r' || s.back() == ' ' || s.back() == '\t')) {
        s.remove_suffix(1);
    }
    while (!s.empty() && (s.front() == ' ' || s.front() == '\t')) {
        s.remove_prefix(1);
    }
    return s;
}

struct Vertex {
    Point p;
    double bulge = 0;
};

// Each entity is kept as what it does under a transform into the model space: drawn at once in
// the model space, or stored with its block and drawn where an INSERT places it.
using Shape = std::function<void(const Affine& to_model, int depth)>;

class Reader : public DL_CreationAdapter {
  public:
    Reader(double tolerance, DrawingSink& sink, Dropped& dropped)
        : tolerance_(tolerance), sink_(sink), dropped_(dropped) {}

    void finish() { flush(); }

    // The line of the code 0 that starts the entity whose groups follow: the entity's line in
    // every message about it.
    long entity_line() const { return entity_line_; }
    void set_entity_line(long line) { entity_line_ = line; }

    void setVariableInt(const std::string& key, int value, int) override {
        if (key == "$INSUNITS") {
            model_ = Affine::scaling(millimetres_per_unit(value), millimetres_per_unit(value));
        }
    }

    void addBlock(const DL_BlockData& data) override {
        flush();
        block_ = data.name;
        in_block_ = true;
        block_base_[block_] = {data.bpx, data.bpy};
        blocks_[block_];
    }
    void endBlock() override {
        flush();
        in_block_ = false;
    }

    void addLine(const DL_LineData& d) override {
        flush();
        const Point a{d.x1, d.y1};
        const Point b{d.x2, d.y2};
        const double za = d.z1;
        const double zb = d.z2;
        add([this, a, b, za, zb](const Affine& t, int) {
            sink_.line(t.apply(a), t.apply(b), za, zb);
        });
    }

    void addPoint(const DL_PointData& d) override {
        flush();
        const Point p{d.x, d.y};
        add([this, p](const Affine& t, int) { sink_.point(t.apply(p)); });
    }

    void addArc(const DL_ArcData& d) override {
        flush();
        const Point c{d.cx, d.cy};
        const double r = d.radius;
        const double a0 = d.angle1;
        const double a1 = d.angle2;
        const Affine ocs = object_system();
        add([this, c, r, a0, a1, ocs](const Affine& t, int) { arc(t.after(ocs), c, r, a0, a1); });
    }

    void addCircle(const DL_CircleData& d) override {
        flush();
        const Point c{d.cx, d.cy};
        const double r = d.radius;
        const Affine ocs = object_system();
        add([this, c, r, ocs](const Affine& t, int) { circle(t.after(ocs), c, r); });
    }

    void addEllipse(const DL_EllipseData& d) override {
        flush();
        const Point c{d.cx, d.cy};
        const Point major{d.mx, d.my};
        // The minor axis is the extrusion direction crossed with the major axis.
        const double sign = extrusion_z() < 0 ? -1 : 1;
        const Point minor{-sign * d.ratio * d.my, sign * d.ratio * d.mx};
        double a0 = d.angle1;
        double a1 = d.angle2;
        if (a1 <= a0) {
            a1 += 2 * kPi;
        }
        add([this, c, major, minor, a0, a1](const Affine& t, int) {
            const double radius = std::hypot(major.x, major.y) * t.largest_scale();
            const int n = chord_count(radius, a1 - a0, tolerance_);
            Point prev = t.apply({c.x + major.x * std::cos(a0) + minor.x * std::sin(a0),
                                  c.y + major.y * std::cos(a0) + minor.y * std::sin(a0)});
            for (int k = 1; k <= n; ++k) {
                const double a = a0 + (a1 - a0) * k / n;
                const Point p = t.apply({c.x + major.x * std::cos(a) + minor.x * std::sin(a),
                                         c.y + major.y * std::cos(a) + minor.y * std::sin(a)});
                sink_.line(prev, p, 0, 0);
                prev = p;
            }
        });
    }

    void addPolyline(const DL_PolylineData& d) override {
        flush();
        pending_ = Pending::polyline;
        pending_line_ = entity_line_;
        closed_ = (d.flags & 1) != 0;
        pending_ocs_ = object_system();
        pending_paper_ = in_paper_space();
        vertices_.clear();
    }
    void addVertex(const DL_VertexData& d) override {
        if (pending_ == Pending::polyline) {
            if (vertices_.size() >= kMostPoints) {
                throw ImportError(pending_line_, "больше " + std::to_string(kMostPoints) +
                                                     " точек в одном элементе");
            }
            vertices_.push_back({{d.x, d.y}, d.bulge});
        }
    }

    void addSpline(const DL_SplineData& d) override {
        flush();
        pending_ = Pending::spline;
        pending_line_ = entity_line_;
        pending_paper_ = in_paper_space();
        spline_ = Spline{};
        spline_.degree = static_cast<int>(d.degree);
    }
    void addControlPoint(const DL_ControlPointData& d) override {
        spline_.control.push_back({d.x, d.y});
        spline_.weights.push_back(d.w);
    }
    void addKnot(const DL_KnotData& d) override { spline_.knots.push_back(d.k); }
    void addFitPoint(const DL_FitPointData& d) override { spline_.fit.push_back({d.x, d.y}); }

    void addInsert(const DL_InsertData& d) override {
        flush();
        const std::string name = d.name;
        const Point at{d.ipx, d.ipy};
        const double sx = d.sx;
        const double sy = d.sy;
        const double angle = d.angle * kPi / 180;
        const int cols = std::max(1, d.cols);
        const int rows = std::max(1, d.rows);
        const double col_spacing = d.colSp;
        const double row_spacing = d.rowSp;
        const Affine ocs = object_system();
        const long line = entity_line_;
        add([=, this](const Affine& t, int depth) {
            const auto it = blocks_.find(name);
            if (it == blocks_.end()) {
                throw ImportError(line, "INSERT: блок " + quoted_text(name) + " не определён");
            }
            if (std::find(inserting_.begin(), inserting_.end(), name) != inserting_.end()) {
                throw ImportError(line,
                                  "INSERT: блок " + quoted_text(name) + " вставляет сам себя");
            }
            if (depth >= kDeepestNesting) {
                throw ImportError(line, "INSERT: блоки вложены глубже " +
                                            std::to_string(kDeepestNesting) + " уровней (блок " +
                                            quoted_text(name) + ")");
            }
            // Every copy of every shape counts, those that draw nothing too: an array of an empty
            // block is no less work.
            at_line(line, [&] {
                sink_.count(static_cast<std::uint64_t>(rows) * static_cast<std::uint64_t>(cols) *
                            std::max<std::uint64_t>(1, it->second.size()));
            });
            inserting_.push_back(name);
            const Point base = block_base_[name];
            for (int r = 0; r < rows; ++r) {
                for (int c = 0; c < cols; ++c) {
                    const Affine place =
                        ocs.after(Affine::translation(at.x, at.y))
                            .after(Affine::rotation(angle))
                            .after(Affine::translation(c * col_spacing, r * row_spacing))
                            .after(Affine::scaling(sx, sy))
                            .after(Affine::translation(-base.x, -base.y));
                    const Affine inner = t.after(place);
                    for (const Shape& shape : it->second) {
                        shape(inner, depth + 1);
                    }
                }
            }
            inserting_.pop_back();
        });
    }

    void addText(const DL_TextData&) override { drop("TEXT"); }
    void addMText(const DL_MTextData&) override { drop("MTEXT"); }
    void addArcAlignedText(const DL_ArcAlignedTextData&) override { drop("ARCALIGNEDTEXT"); }
    void addAttribute(const DL_AttributeData&) override { drop("ATTRIB"); }
    void addHatch(const DL_HatchData&) override { drop("HATCH"); }
    void addImage(const DL_ImageData&) override { drop("IMAGE"); }
    void addSolid(const DL_SolidData&) override { drop("SOLID"); }
    void add3dFace(const DL_3dFaceData&) override { drop("3DFACE"); }
    void addTrace(const DL_TraceData&) override { drop("TRACE"); }
    void addLeader(const DL_LeaderData&) override { drop("LEADER"); }
    void addXLine(const DL_XLineData&) override { drop("XLINE"); }
    void addRay(const DL_RayData&) override { drop("RAY"); }
    void addDimAlign(const DL_DimensionData&, const DL_DimAlignedData&) override {
        drop("DIMENSION");
    }
    void addDimLinear(const DL_DimensionData&, const DL_DimLinearData&) override {
        drop("DIMENSION");
    }
    void addDimRadial(const DL_DimensionData&, const DL_DimRadialData&) override {
        drop("DIMENSION");
    }
    void addDimDiametric(const DL_DimensionData&, const DL_DimDiametricData&) override {
        drop("DIMENSION");
    }
    void addDimAngular(const DL_DimensionData&, const DL_DimAngular2LData&) override {
        drop("DIMENSION");
    }
    void addDimAngular3P(const DL_DimensionData&, const DL_DimAngular3PData&) override {
        drop("DIMENSION");
    }
    void addDimOrdinate(const DL_DimensionData&, const DL_DimOrdinateData&) override {
        drop("DIMENSION");
    }

    // Every group of the file, after the library has read it, its value line as the file has it:
    // entity kinds the library does not parse at all are seen here by their names.
    void see_group(int code, std::string_view value_line) {
        if (code != 0 && code != 2 && code != 67) {
            return;
        }
        const std::string_view value = trimmed(value_line);
        if (code == 0) {
            commit_unknown();
            if (in_entities_or_blocks_ && !known(value)) {
                unknown_ = value;
            }
        } else if (code == 67 && value.find('1') != std::string_view::npos) {
            unknown_.clear();
        } else if (code == 2 && after_section_) {
            in_entities_or_blocks_ = value == "ENTITIES" || value == "BLOCKS";
        }
        if (code == 0) {
            after_section_ = value == "SECTION";
        }
    }

    void finish_unknown() { commit_unknown(); }

  private:
    enum class Pending { none, polyline, spline };

    static bool known(std::string_view name) {
        static const char* const kinds[] = {
            "LINE",   "POINT",    "ARC",           "CIRCLE", "ELLIPSE",   "LWPOLYLINE", "POLYLINE",
            "VERTEX", "SEQEND",   "SPLINE",        "INSERT", "BLOCK",     "ENDBLK",     "TEXT",
            "MTEXT",  "ATTRIB",   "ATTDEF",        "HATCH",  "IMAGE",     "SOLID",      "3DFACE",
            "TRACE",  "LEADER",   "XLINE",         "RAY",    "DIMENSION", "ENDSEC",     "SECTION",
            "EOF",    "VIEWPORT", "ARCALIGNEDTEXT"};
        for (const char* k : kinds) {
            if (name == k) {
                return true;
            }
        }
        return false;
    }

    void commit_unknown() {
        if (!unknown_.empty()) {
            drop(unknown_);
            unknown_.clear();
        }
    }

    double extrusion_z() { return getExtrusion()->getDirection()[2]; }

    // The object coordinate system of planar entities drawn from below: x runs the other way.
    Affine object_system() { return extrusion_z() < 0 ? Affine::scaling(-1, 1) : Affine{}; }

    bool in_paper_space() { return !in_block_ && getAttributes().isInPaperSpace(); }

    // A shape of the model space is drawn at once, never stored.
    template <typename F>
    void add(F&& shape) {
        add(std::forward<F>(shape), in_paper_space());
    }
    template <typename F>
    void add(F&& shape, bool paper_space) {
        if (in_block_) {
            blocks_[block_].emplace_back(std::forward<F>(shape));
        } else if (!paper_space) {
            shape(model_, 0);
        }
    }

    void drop(const std::string& kind) {
        flush();
        add([this, kind](const Affine&, int) { dropped_.count(kind); });
    }

    // Draws or stores the polyline or spline whose vertices have been gathered; what fails names
    // the entity's own line.
    void flush() {
        const Pending pending = pending_;
        pending_ = Pending::none;
        at_line(pending_line_, [&] { flush(pending); });
    }

    void flush(Pending pending) {
        if (pending == Pending::polyline && !in_block_) {
            if (!pending_paper_) {
                polyline(model_.after(pending_ocs_), vertices_, closed_);
            }
        } else if (pending == Pending::polyline) {
            add([this, v = vertices_, closed = closed_, ocs = pending_ocs_](
                    const Affine& t, int) { polyline(t.after(ocs), v, closed); },
                pending_paper_);
        } else if (pending == Pending::spline) {
            check_spline(spline_);
            add(
                [this, s = spline_](const Affine& t, int) {
                    const std::vector<Point> points =
                        flatten_spline(s, tolerance_ / t.largest_scale());
                    for (std::size_t k = 1; k < points.size(); ++k) {
                        sink_.line(t.apply(points[k - 1]), t.apply(points[k]), 0, 0);
                    }
                },
                pending_paper_);
        }
    }

    void polyline(const Affine& t, const std::vector<Vertex>& v, bool closed) {
        const std::size_t segments = closed ? v.size() : (v.empty() ? 0 : v.size() - 1);
        for (std::size_t k = 0; k < segments; ++k) {
            const Vertex& a = v[k];
            const Vertex& b = v[(k + 1) % v.size()];
            // A bulge between two vertices on one place would be an arc without a chord.
            if (a.bulge != 0 && a.p.x == b.p.x && a.p.y == b.p.y) {
                continue;
            }
            if (a.bulge == 0) {
                sink_.line(t.apply(a.p), t.apply(b.p), 0, 0);
                continue;
            }
            // The bulge is the tangent of a quarter of the arc's included angle, positive for
            // a counter-clockwise arc.
            const double theta = 4 * std::atan(a.bulge);
            const double dx = b.p.x - a.p.x;
            const double dy = b.p.y - a.p.y;
            const double chord = std::hypot(dx, dy);
            const double r = chord / (2 * std::sin(std::fabs(theta) / 2));
            const double h = chord / 2 / std::tan(theta / 2);
            const Point c{(a.p.x + b.p.x) / 2 - h * dy / chord,
                          (a.p.y + b.p.y) / 2 + h * dx / chord};
            const double start = degrees(std::atan2(a.p.y - c.y, a.p.x - c.x));
            const double end = degrees(std::atan2(b.p.y - c.y, b.p.x - c.x));
            if (a.bulge > 0) {
                arc(t, c, r, start, end);
            } else {
                arc(t, c, r, end, start);
            }
        }
    }

    void arc(const Affine& t, Point c, double r, double start, double end) {
        const double a0 = start * kPi / 180;
        double sweep = std::fmod(end - start, 360.0);
        if (sweep <= 0) {
            sweep += 360;
        }
        sweep = sweep * kPi / 180;
        if (t.keeps_circles()) {
            const Point centre = t.apply(c);
            Point s = t.apply({c.x + r * std::cos(a0), c.y + r * std::sin(a0)});
            Point e = t.apply({c.x + r * std::cos(a0 + sweep), c.y + r * std::sin(a0 + sweep)});
            if (t.determinant() < 0) {
                std::swap(s, e);
            }
            sink_.arc(centre, r * std::hypot(t.a, t.c),
                      degrees(std::atan2(s.y - centre.y, s.x - centre.x)),
                      degrees(std::atan2(e.y - centre.y, e.x - centre.x)));
            return;
        }
        chords(t, c, r, a0, sweep);
    }

    void circle(const Affine& t, Point c, double r) {
        if (t.keeps_circles()) {
            sink_.circle(t.apply(c), r * std::hypot(t.a, t.c));
            return;
        }
        chords(t, c, r, 0, 2 * kPi);
    }

    // An arc that a stretching transform has made elliptical.
    void chords(const Affine& t, Point c, double r, double a0, double sweep) {
        Point prev = t.apply({c.x + r * std::cos(a0), c.y + r * std::sin(a0)});
        for (const Point& p : arc_chords(c, r, a0, sweep, tolerance_ / t.largest_scale())) {
            const Point q = t.apply(p);
            sink_.line(prev, q, 0, 0);
            prev = q;
        }
    }

    double tolerance_;
    CheckedDrawingSink sink_;
    Dropped& dropped_;
    Affine model_;
    std::map<std::string, std::vector<Shape>> blocks_;
    std::map<std::string, Point> block_base_;
    std::string block_;
    bool in_block_ = false;
    Pending pending_ = Pending::none;
    std::vector<Vertex> vertices_;
    bool closed_ = false;
    Affine pending_ocs_;
    bool pending_paper_ = false;
    Spline spline_;
    long entity_line_ = 1;
    long pending_line_ = 1;  // of the polyline or spline being gathered
    // The blocks being drawn, outermost first: a block among them that is inserted again would
    // draw itself for ever.
    std::vector<std::string> inserting_;
    std::string unknown_;
    bool after_section_ = false;  // the last group 0 began a section
    bool in_entities_or_blocks_ = false;
};

// The entities whose point counts the DXF library takes to size its arrays before it reads the
// points: such a count is refused past kMostPoints before the library allocates, since it takes
// any.
enum class Counted { none, lwpolyline, spline, leader };

Counted counted_entity(std::string_view name) {
    return name == "LWPOLYLINE" ? Counted::lwpolyline
           : name == "SPLINE"   ? Counted::spline
           : name == "LEADER"   ? Counted::leader
                                : Counted::none;
}

// The group codes of floating-point values.
bool real_code(int code) {
    return (code >= 10 && code <= 59) || (code >= 110 && code <= 149) ||
           (code >= 210 && code <= 239) || (code >= 460 && code <= 469) ||
           (code >= 1010 && code <= 1059);
}

// Whether the library reads `value` as no number at all: nothing but blanks up to the line end or
// a NUL. Its conversion then leaves the number unset, whatever its memory held.
bool blank_number(std::string_view value) {
    value = value.substr(0, std::min(value.find('\0'), value.size()));
    return std::all_of(value.begin(), value.end(), [](char c) {
        return c == ' ' || c == '\t' || c == '\r' || c == '\v' || c == '\f';
    });
}

bool is_point_count(Counted entity, int code) {
    return (code == 90 && entity == Counted::lwpolyline) ||
           (code >= 72 && code <= 74 && entity == Counted::spline) ||
           (code == 76 && entity == Counted::leader);
}

// The number a line spells as the library reads it (strtol): blanks, a sign and digits, 0
// without any.
long line_number(std::string_view line) {
    std::size_t i = 0;
    while (i < line.size() && (line[i] == ' ' || line[i] == '\t')) {
        ++i;
    }
    const bool negative = i < line.size() && line[i] == '-';
    if (i < line.size() && (line[i] == '-' || line[i] == '+')) {
        ++i;
    }
    std::size_t end = i;
    while (end < line.size() && line[end] >= '0' && line[end] <= '9') {
        ++end;
    }
    // Up to 18 digits fit a long; strtol itself says what a longer number reads as.
    if (end - i > 18) {
        return std::strtol(std::string(line).c_str(), nullptr, 10);
    }
    long n = 0;
    for (; i < end; ++i) {
        n = n * 10 + (line[i] - '0');
    }
    return negative ? -n : n;
}

// The library's line buffer holds 1023 bytes and a line end.
constexpr std::size_t kLibraryLine = 1023;

struct GroupsRead {
    long groups = 0;
    long last_line = 0;
    bool ended = false;  // at the group 0 EOF
};

// Hands `in` to the library group by group, as its own reading loop would, each group seen first:
// its lines, the entity it belongs to, the end of the drawing. Stops at EOF.
GroupsRead read_groups(DL_Dxf& dxf, std::istream& in, Reader& reader) {
    // The library sets up its parser only in its own loop: given no groups, it does that alone.
    std::istringstream nothing;
    dxf.in(nothing, &reader);
    DxfGroupBuffer groups(*in.rdbuf(), kLibraryLine);
    std::istream fed(&groups);
    GroupsRead read;
    Counted entity = Counted::none;  // that the groups belong to
    std::string_view code_line;
    std::string_view value_line;
    for (;;) {
        const DxfGroupBuffer::Next next = groups.peek(code_line, value_line);
        if (next == DxfGroupBuffer::Next::long_line) {
            throw ImportError("строка " + std::to_string(groups.line()) + " длиннее " +
                              std::to_string(kLibraryLine) +
                              " байт: в чертеже DXF таких строк нет");
        }
        if (next == DxfGroupBuffer::Next::end) {
            break;
        }
        ++read.groups;
        read.last_line = groups.line() + 1;
        const int code = static_cast<int>(line_number(code_line));
        if (real_code(code) && blank_number(value_line)) {
            throw ImportError(groups.line() + 1, "код " + std::to_string(code) + " без числа");
        }
        if (is_point_count(entity, code) &&
            line_number(value_line) > static_cast<long>(kMostPoints)) {
            throw ImportError(groups.line(),
                              "больше " + std::to_string(kMostPoints) +
                                  " точек в одном элементе: " + quoted_text(trimmed(value_line)));
        }
        // Only a group 0 or 9 makes the library hand on what it has gathered: the entity before
        // it, whose line is the one to name.
        at_line(reader.entity_line(), [&] {
            dxf.readDxfGroups(fed, &reader);
            reader.see_group(code, value_line);
        });
        if (code == 0) {
            const std::string_view value = trimmed(value_line);
            reader.set_entity_line(groups.line());
            entity = counted_entity(value);
            if (value == "EOF") {
                read.ended = true;
                break;
            }
        }
    }
    return read;
}

}  // namespace

void read_drawing(std::istream& in, double tolerance, DrawingSink& sink, Dropped& dropped) {
    Reader reader(tolerance, sink, dropped);
    DL_Dxf dxf;
    const GroupsRead read = read_groups(dxf, in, reader);
    if (read.groups == 0) {
        throw ImportError("файл не читается как DXF");
    }
    if (!read.ended) {
        throw ImportError(read.last_line, "чертёж кончается без «0 EOF»: файл обрезан");
    }
    at_line(reader.entity_line(), [&] {
        reader.finish_unknown();
        reader.finish();
    });
}

}  // namespace mirtak

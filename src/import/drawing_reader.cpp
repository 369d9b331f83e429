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
#include <string>
#include <string_view>
#include <vector>

#include "import/checked_drawing_sink.h"
#include "import/dxf_group_stream.h"
#include "import/dxf_groups.h"
#include "import/import_error.h"
#include "import/import_limits.h"
#include "import/space_transform.h"
#include "import/spline.h"

namespace mirtak {
namespace {

constexpr double kPi = std::numbers::pi;

double degrees(double radians) {
    return radians * 180 / kPi;
}

// Millimetres per drawing unit of $INSUNITS; unitless drawings are taken as millimetres.
double millimetres_per_unit(int code) {
    // Code 1 is inches, so a line of 2 units comes out 50.8 mm long. Unitless (0), millimetres (4)
    // and the codes not listed take the factor 1.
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

struct Vertex {
    Vector3 p;
    double bulge = 0;
};

struct Polyline {
    std::string kind;  // POLYLINE or LWPOLYLINE
    bool closed = false;
    // A 3D polyline's vertices are points of the world; a 2D polyline lies in its object
    // coordinate system at its elevation.
    bool in_space = false;
    SpaceTransform ocs;
    double elevation = 0;
    std::vector<Vertex> vertices;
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

bool is_point_count(Counted entity, int code) {
    return (code == 90 && entity == Counted::lwpolyline) ||
           (code >= 72 && code <= 74 && entity == Counted::spline) ||
           (code == 76 && entity == Counted::leader);
}

// The group codes of floating-point values.
bool real_code(int code) {
    return (code >= 10 && code <= 59) || (code >= 110 && code <= 149) ||
           (code >= 210 && code <= 239) || (code >= 460 && code <= 469) ||
           (code >= 1010 && code <= 1059);
}

// Whether the library reads `value` as no number at all: nothing but blanks.
bool blank_number(std::string_view value) {
    return std::all_of(value.begin(), value.end(), [](char c) {
        return c == ' ' || c == '\t' || c == '\n' || c == '\v' || c == '\f' || c == '\r';
    });
}

// Each entity is kept as what it does under a transform into the model space: drawn at once in
// the model space, or stored with its block and drawn where an INSERT places it.
using Shape = std::function<void(const SpaceTransform& to_model, int depth)>;

class Reader : public DL_CreationAdapter {
  public:
    Reader(double tolerance, DrawingSink& sink, Dropped& dropped)
        : tolerance_(tolerance), sink_(sink), dropped_(dropped) {}

    // No entity follows the last one to release it, so a polyline or spline at the end of the
    // input would be lost without this call.
    void finish() { flush(); }

    // Each group before the library reads it, the one last read of `groups`.
    void see_group(int code, std::string_view value, const DxfGroups& groups) {
        if (real_code(code) && blank_number(value)) {
            // The library's conversion would leave the number unset, whatever its memory held.
            throw ImportError(groups.place(), "код " + std::to_string(code) + " без числа");
        }
        if (code == 0) {
            ending_place_ = starting_place_;
            starting_place_ = groups.place();
            counted_ = counted_entity(value);
        } else if (is_point_count(counted_, code) &&
                   std::strtol(std::string(value).c_str(), nullptr, 10) >
                       static_cast<long>(kMostPoints)) {
            throw ImportError(groups.place(), "больше " + std::to_string(kMostPoints) +
                                                  " точек в одном элементе: " + quoted_text(value));
        }
        see_kind(code, value);
    }

    // The place of the entity the library is handing on: it does so when the next one starts.
    FilePlace entity_place() const { return ending_place_; }

    void setVariableInt(const std::string& key, int value, int) override {
        if (key == "$INSUNITS") {
            const double scale = millimetres_per_unit(value);
            model_ = SpaceTransform::scaling(scale, scale, scale);
        }
    }

    void addBlock(const DL_BlockData& data) override {
        flush();
        block_ = data.name;
        in_block_ = true;
        block_base_[block_] = {data.bpx, data.bpy, data.bpz};
        blocks_[block_];
    }
    void endBlock() override {
        flush();
        in_block_ = false;
    }

    void addLine(const DL_LineData& d) override {
        flush();
        const Vector3 a{d.x1, d.y1, d.z1};
        const Vector3 b{d.x2, d.y2, d.z2};
        if (a == b) {
            // It would plot as a dot where the pen touches down.
            drop("LINE нулевой длины");
            return;
        }
        add([this, a, b](const SpaceTransform& t, int) { segment(t.apply(a), t.apply(b)); });
    }

    void addPoint(const DL_PointData& d) override {
        flush();
        const Vector3 p{d.x, d.y, d.z};
        add([this, p](const SpaceTransform& t, int) {
            const Vector3 at = t.apply(p);
            sink_.point({at.x, at.y});
        });
    }

    void addArc(const DL_ArcData& d) override {
        flush();
        const Point c{d.cx, d.cy};
        const double elevation = d.cz;
        const double r = d.radius;
        const double a0 = d.angle1;
        const double a1 = d.angle2;
        const SpaceTransform ocs = object_system();
        add([this, c, elevation, r, a0, a1, ocs](const SpaceTransform& t, int) {
            arc(on_plane(t.after(ocs), elevation, "ARC"), c, r, a0, a1);
        });
    }

    void addCircle(const DL_CircleData& d) override {
        flush();
        const Point c{d.cx, d.cy};
        const double elevation = d.cz;
        const double r = d.radius;
        const SpaceTransform ocs = object_system();
        add([this, c, elevation, r, ocs](const SpaceTransform& t, int) {
            circle(on_plane(t.after(ocs), elevation, "CIRCLE"), c, r);
        });
    }

    void addEllipse(const DL_EllipseData& d) override {
        flush();
        // The centre and the major axis are given in the world; the minor axis is the extrusion
        // direction crossed with the major axis, so the extrusion sets the way round.
        const Vector3 c{d.cx, d.cy, d.cz};
        const Vector3 major{d.mx, d.my, d.mz};
        const SpaceTransform ocs = object_system();
        const Vector3 normal{ocs.m[0][2], ocs.m[1][2], ocs.m[2][2]};
        const Vector3 minor = d.ratio * cross(normal, major);
        double a0 = d.angle1;
        double a1 = d.angle2;
        if (a1 <= a0) {
            a1 += 2 * kPi;
        }
        add([this, c, major, minor, a0, a1](const SpaceTransform& t, int) {
            if (leaves_xy_plane(t.turn(major)) || leaves_xy_plane(t.turn(minor))) {
                dropped_.count_projected("ELLIPSE");
            }
            const double radius =
                std::hypot(std::hypot(major.x, major.y), major.z) * t.largest_scale();
            const int n = chord_count(radius, a1 - a0, tolerance_);
            const auto at = [&](double a) {
                return t.apply({c.x + major.x * std::cos(a) + minor.x * std::sin(a),
                                c.y + major.y * std::cos(a) + minor.y * std::sin(a),
                                c.z + major.z * std::cos(a) + minor.z * std::sin(a)});
            };
            Vector3 prev = at(a0);
            for (int k = 1; k <= n; ++k) {
                const Vector3 p = at(a0 + (a1 - a0) * k / n);
                segment(flat(prev), flat(p));
                prev = p;
            }
        });
    }

    void addPolyline(const DL_PolylineData& d) override {
        flush();
        if ((d.flags & (kPolygonMesh | kPolyfaceMesh)) != 0) {
            // A surface: its vertices are a mesh's, in no order a pen could follow.
            drop(ending_ + " (сеть)");
            return;
        }
        pending_ = Pending::polyline;
        pending_place_ = ending_place_;
        Polyline& p = polyline_;
        p.kind = ending_;
        p.closed = (d.flags & 1) != 0;
        p.in_space = (d.flags & kPolyline3d) != 0;
        p.ocs = p.in_space ? SpaceTransform{} : object_system();
        p.elevation = getExtrusion()->getElevation();
        p.vertices.clear();
        pending_paper_ = in_paper_space();
    }
    void addVertex(const DL_VertexData& d) override {
        if (pending_ == Pending::polyline) {
            if (polyline_.vertices.size() >= kMostPoints) {
                throw ImportError(pending_place_, "больше " + std::to_string(kMostPoints) +
                                                      " точек в одном элементе");
            }
            polyline_.vertices.push_back(
                {{d.x, d.y, polyline_.in_space ? d.z : polyline_.elevation}, d.bulge});
        }
    }

    void addSpline(const DL_SplineData& d) override {
        flush();
        pending_ = Pending::spline;
        pending_place_ = ending_place_;
        pending_paper_ = in_paper_space();
        // Cleared, not made anew: its vectors keep their room from one spline to the next.
        spline_.control.clear();
        spline_.weights.clear();
        spline_.knots.clear();
        spline_.fit.clear();
        spline_.degree = static_cast<int>(d.degree);
        spline_.start_tangent = {d.tangentStartX, d.tangentStartY, d.tangentStartZ};
        spline_.end_tangent = {d.tangentEndX, d.tangentEndY, d.tangentEndZ};
    }
    void addControlPoint(const DL_ControlPointData& d) override {
        spline_.control.push_back({d.x, d.y, d.z});
        spline_.weights.push_back(d.w);
    }
    void addKnot(const DL_KnotData& d) override { spline_.knots.push_back(d.k); }
    void addFitPoint(const DL_FitPointData& d) override { spline_.fit.push_back({d.x, d.y, d.z}); }

    void addInsert(const DL_InsertData& d) override {
        flush();
        const std::string name = d.name;
        const Vector3 at{d.ipx, d.ipy, d.ipz};
        const double sx = d.sx;
        const double sy = d.sy;
        const double sz = d.sz;
        const double angle = d.angle * kPi / 180;
        const int cols = std::max(1, d.cols);
        const int rows = std::max(1, d.rows);
        const double col_spacing = d.colSp;
        const double row_spacing = d.rowSp;
        const SpaceTransform ocs = object_system();
        const FilePlace place = ending_place_;
        add([=, this](const SpaceTransform& t, int depth) {
            const auto it = blocks_.find(name);
            if (it == blocks_.end()) {
                throw ImportError(place, "INSERT: блок " + quoted_text(name) + " не определён");
            }
            if (std::find(inserting_.begin(), inserting_.end(), name) != inserting_.end()) {
                throw ImportError(place,
                                  "INSERT: блок " + quoted_text(name) + " вставляет сам себя");
            }
            if (depth >= kDeepestNesting) {
                throw ImportError(place, "INSERT: блоки вложены глубже " +
                                             std::to_string(kDeepestNesting) + " уровней (блок " +
                                             quoted_text(name) + ")");
            }
            // Every copy of every shape counts, those that draw nothing too: an array of an empty
            // block is no less work.
            at_place([place] { return place; },
                     [&] {
                         sink_.count(static_cast<std::uint64_t>(rows) *
                                     static_cast<std::uint64_t>(cols) *
                                     std::max<std::uint64_t>(1, it->second.size()));
                     });
            inserting_.push_back(name);
            const Vector3 base = block_base_[name];
            for (int r = 0; r < rows; ++r) {
                for (int c = 0; c < cols; ++c) {
                    const SpaceTransform placed =
                        ocs.after(SpaceTransform::translation(at))
                            .after(SpaceTransform::flat(Affine::rotation(angle)))
                            .after(SpaceTransform::translation({c * col_spacing, r * row_spacing}))
                            .after(SpaceTransform::scaling(sx, sy, sz))
                            .after(SpaceTransform::translation({-base.x, -base.y, -base.z}));
                    const SpaceTransform inner = t.after(placed);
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

    // For input that ends inside an unknown entity, with no further code 0 to count it.
    void finish_unknown() { commit_unknown(); }

  private:
    enum class Pending { none, polyline, spline };

    // Entity kinds the library does not parse at all are seen here by their names.
    void see_kind(int code, std::string_view value) {
        if (code == 0) {
            ending_ = last_zero_;
            commit_unknown();
            if (in_entities_or_blocks_ && !known(value)) {
                unknown_ = value;
            }
        } else if (code == 67 && value.find('1') != std::string_view::npos) {
            unknown_.clear();
        } else if (code == 2 && last_zero_ == "SECTION") {
            in_entities_or_blocks_ = value == "ENTITIES" || value == "BLOCKS";
        }
        if (code == 0) {
            last_zero_ = value;
        }
    }

    // POLYLINE flags (code 70).
    static constexpr int kPolyline3d = 8;
    static constexpr int kPolygonMesh = 16;
    static constexpr int kPolyfaceMesh = 64;

    static bool known(std::string_view name) {
        static constexpr std::string_view kinds[] = {
            "LINE",   "POINT",    "ARC",           "CIRCLE", "ELLIPSE",   "LWPOLYLINE", "POLYLINE",
            "VERTEX", "SEQEND",   "SPLINE",        "INSERT", "BLOCK",     "ENDBLK",     "TEXT",
            "MTEXT",  "ATTRIB",   "ATTDEF",        "HATCH",  "IMAGE",     "SOLID",      "3DFACE",
            "TRACE",  "LEADER",   "XLINE",         "RAY",    "DIMENSION", "ENDSEC",     "SECTION",
            "EOF",    "VIEWPORT", "ARCALIGNEDTEXT"};
        for (const std::string_view k : kinds) {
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

    // The object coordinate system of the entity being read, from its extrusion direction.
    SpaceTransform object_system() {
        const double* d = getExtrusion()->getDirection();
        try {
            return object_coordinate_system({d[0], d[1], d[2]});
        } catch (const ImportError& e) {
            throw ImportError(ending_ + ": " + e.what());
        }
    }

    // The plane at `elevation` of an entity placed by `t`, seen from above; an entity whose plane
    // comes out tilted is drawn as its projection, and counted as such.
    Affine on_plane(const SpaceTransform& t, double elevation, const char* kind) {
        if (t.tilts_planes()) {
            dropped_.count_projected(kind);
        }
        return t.on_plane(elevation);
    }

    static Point flat(Vector3 p) { return {p.x, p.y}; }

    // A line of the model space, seen from above with its ends' heights; one of no length is left
    // out, as it would plot as a dot.
    void segment(Vector3 a, Vector3 b) {
        if (!(a == b)) {
            sink_.line(flat(a), flat(b), a.z, b.z);
        }
    }
    void segment(Point a, Point b) {
        if (a.x != b.x || a.y != b.y) {
            sink_.line(a, b, 0, 0);
        }
    }

    // The mark is ignored inside a block: what counts there is where the INSERT stands.
    bool in_paper_space() { return !in_block_ && getAttributes().isInPaperSpace(); }

    // A shape of the model space is drawn at once, never stored.
    template <typename F>
    void add(F&& shape) {
        // The form with an explicit paper_space is for flush(), when the current attributes are no
        // longer those of the shape.
        add(std::forward<F>(shape), in_paper_space());
    }
    template <typename F>
    void add(F&& shape, bool paper_space) {
        // The block comes first: its shapes are stored whatever the mark says. Outside a block,
        // paper space shapes vanish without being counted.
        if (in_block_) {
            blocks_[block_].emplace_back(std::forward<F>(shape));
        } else if (!paper_space) {
            shape(model_, 0);
        }
    }

    void drop(const std::string& kind) {
        flush();
        add([this, kind](const SpaceTransform&, int) { dropped_.count(kind); });
    }

    // Draws or stores the polyline or spline whose vertices have been gathered; what fails names
    // the entity's own place.
    void flush() {
        const Pending pending = pending_;
        pending_ = Pending::none;
        at_place([this] { return pending_place_; }, [&] { flush(pending); });
    }

    void flush(Pending pending) {
        if (pending == Pending::polyline && !in_block_) {
            if (!pending_paper_) {
                polyline(model_, polyline_);
            }
        } else if (pending == Pending::polyline) {
            add([this, p = polyline_](const SpaceTransform& t, int) { polyline(t, p); },
                pending_paper_);
        } else if (pending == Pending::spline) {
            check_spline(spline_);
            if (spline_.control.empty()) {
                spline_ = by_control_points(spline_);
            }
            if (in_block_) {
                add([this, s = spline_](const SpaceTransform& t, int) { draw_spline(t, s); },
                    pending_paper_);
            } else if (!pending_paper_) {
                draw_spline(model_, spline_);
            }
        }
    }

    // A spline in a plane that stays parallel to XY is flattened in its own plane, as the arcs
    // are; one that leaves it is drawn as its projection, its control points taken into the model
    // space, where it is flattened: a NURBS curve is its control points' curve under any affine
    // map.
    void draw_spline(const SpaceTransform& t, const Spline& s) {
        const Vector3 first = s.control.front();
        const bool planar = std::none_of(s.control.begin(), s.control.end(),
                                         [&](Vector3 p) { return leaves_xy_plane(p - first); });
        std::vector<Point>& points = spline_points_;
        if (planar && !t.tilts_planes()) {
            const Affine a = t.on_plane(first.z);
            flatten_spline(s, tolerance_ / a.largest_scale(), points);
            Point from = a.apply(points[0]);
            for (std::size_t k = 1; k < points.size(); ++k) {
                const Point to = a.apply(points[k]);
                segment(from, to);
                from = to;
            }
            return;
        }
        dropped_.count_projected("SPLINE");
        Spline placed = s;
        for (Vector3& p : placed.control) {
            p = t.apply(p);
        }
        flatten_spline(placed, tolerance_, points);
        for (std::size_t k = 1; k < points.size(); ++k) {
            segment(points[k - 1], points[k]);
        }
    }

    void polyline(const SpaceTransform& to_model, const Polyline& p) {
        const std::vector<Vertex>& v = p.vertices;
        const std::size_t segments = p.closed ? v.size() : (v.empty() ? 0 : v.size() - 1);
        const SpaceTransform t = to_model.after(p.ocs);
        if (p.in_space) {
            for (std::size_t k = 0; k < segments; ++k) {
                segment(t.apply(v[k].p), t.apply(v[(k + 1) % v.size()].p));
            }
        } else {
            polyline_on_plane(on_plane(t, p.elevation, p.kind.c_str()), v, segments);
        }
    }

    void polyline_on_plane(const Affine& t, const std::vector<Vertex>& v, std::size_t segments) {
        for (std::size_t k = 0; k < segments; ++k) {
            const Vertex& a = v[k];
            const Vertex& b = v[(k + 1) % v.size()];
            if (a.p.x == b.p.x && a.p.y == b.p.y) {
                continue;  // no length, and no arc a bulge could give it
            }
            if (a.bulge == 0) {
                segment(t.apply(flat(a.p)), t.apply(flat(b.p)));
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
        // From 350 to 10 degrees the remainder is -340, which becomes 20. Equal angles become a
        // full turn.
        double sweep = std::fmod(end - start, 360.0);
        if (sweep <= 0) {
            sweep += 360;
        }
        sweep = sweep * kPi / 180;
        if (t.keeps_circles()) {
            const Point centre = t.apply(c);
            Point s = t.apply({c.x + r * std::cos(a0), c.y + r * std::sin(a0)});
            Point e = t.apply({c.x + r * std::cos(a0 + sweep), c.y + r * std::sin(a0 + sweep)});
            // A mirroring transform reverses the direction, so the ends change places. An arc from
            // 0 to 90 degrees with x negated has its ends at 180 and 90, and goes out as 90 to
            // 180.
            if (t.determinant() < 0) {
                std::swap(s, e);
            }
            // The hypot is the transform's scale, the same in every direction only because
            // keeps_circles() held.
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
            segment(prev, q);
            prev = q;
        }
    }

    double tolerance_;
    CheckedDrawingSink sink_;
    Dropped& dropped_;
    SpaceTransform model_;
    std::map<std::string, std::vector<Shape>> blocks_;
    std::map<std::string, Vector3> block_base_;
    std::string block_;
    bool in_block_ = false;
    Pending pending_ = Pending::none;
    Polyline polyline_;
    bool pending_paper_ = false;
    Spline spline_;
    std::vector<Point> spline_points_;  // of the spline being drawn
    FilePlace starting_place_{1};       // of the entity whose groups are being read
    FilePlace ending_place_{1};         // of the entity before it
    FilePlace pending_place_{1};        // of the polyline or spline being gathered
    Counted counted_ = Counted::none;
    // The blocks being drawn, outermost first: a block among them that is inserted again would
    // draw itself for ever.
    std::vector<std::string> inserting_;
    std::string unknown_;
    std::string last_zero_;
    // The kind of the entity the library is handing on: it does so when the next one starts.
    std::string ending_;
    bool in_entities_or_blocks_ = false;
};

}  // namespace

void read_drawing(std::istream& in, double tolerance, DrawingSink& sink, Dropped& dropped) {
    if (!in.good()) {
        throw ImportError("файл не читается как DXF");
    }
    Reader reader(tolerance, sink, dropped);
    bool ended = false;
    FilePlace last;
    const auto read = [&](DxfGroups& groups) {
        DxfGroupStream text(groups, [&](int code, std::string_view value) {
            reader.see_group(code, value, groups);
        });
        std::istream text_in(&text);
        DL_Dxf dxf;
        at_place([&] { return reader.entity_place(); }, [&] { dxf.in(text_in, &reader); });
        text.rethrow_failure();
        ended = text.ended();
        last = groups.place();
    };
    if (skip_binary_sentinel(in)) {
        BinaryDxfGroups groups(in);
        read(groups);
    } else {
        TextDxfGroups groups(in);
        read(groups);
        if (groups.long_line() != 0) {
            throw ImportError("строка " + std::to_string(groups.long_line()) + " длиннее " +
                              std::to_string(kLongestDxfLine) +
                              " байт: в чертеже DXF таких строк нет");
        }
    }
    if (!ended) {
        throw ImportError(last, "чертёж обрывается на этой группе, без «0 EOF»: файл обрезан");
    }
    at_place([&] { return reader.entity_place(); },
             [&] {
                 reader.finish_unknown();
                 reader.finish();
             });
}

}  // namespace mirtak

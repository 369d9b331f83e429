#include "import/space_transform.h"

#include <algorithm>
#include <cmath>

#include "import/import_error.h"

namespace mirtak {
namespace {

// Below this share of its length a direction's z is taken as none: far under what a plotter draws
// on the largest table, and above the rounding of the arbitrary axis algorithm itself.
constexpr double kFlat = 1e-9;

Vector3 normalised(Vector3 v) {
    const double l = length(v);
    return {v.x / l, v.y / l, v.z / l};
}

}  // namespace

double length(Vector3 v) {
    return std::sqrt(v.x * v.x + v.y * v.y + v.z * v.z);
}

Vector3 cross(Vector3 a, Vector3 b) {
    return {a.y * b.z - a.z * b.y, a.z * b.x - a.x * b.z, a.x * b.y - a.y * b.x};
}

bool leaves_xy_plane(Vector3 direction) {
    return std::fabs(direction.z) > kFlat * length(direction);
}

Vector3 SpaceTransform::apply(Vector3 p) const {
    return {m[0][0] * p.x + m[0][1] * p.y + m[0][2] * p.z + m[0][3],
            m[1][0] * p.x + m[1][1] * p.y + m[1][2] * p.z + m[1][3],
            m[2][0] * p.x + m[2][1] * p.y + m[2][2] * p.z + m[2][3]};
}

Vector3 SpaceTransform::turn(Vector3 v) const {
    return {m[0][0] * v.x + m[0][1] * v.y + m[0][2] * v.z,
            m[1][0] * v.x + m[1][1] * v.y + m[1][2] * v.z,
            m[2][0] * v.x + m[2][1] * v.y + m[2][2] * v.z};
}

SpaceTransform SpaceTransform::after(const SpaceTransform& in) const {
    // The terms run in the order of the plane's own composition (Affine::after), so that a
    // transform that keeps to the plane gives the same numbers to the last bit.
    SpaceTransform r;
    for (int i = 0; i < 3; ++i) {
        for (int j = 0; j < 3; ++j) {
            r.m[i][j] = m[i][0] * in.m[0][j] + m[i][1] * in.m[1][j] + m[i][2] * in.m[2][j];
        }
        r.m[i][3] = m[i][0] * in.m[0][3] + m[i][1] * in.m[1][3] + m[i][2] * in.m[2][3] + m[i][3];
    }
    return r;
}

Affine SpaceTransform::on_plane(double elevation) const {
    return {m[0][0],
            m[0][1],
            m[1][0],
            m[1][1],
            m[0][2] * elevation + m[0][3],
            m[1][2] * elevation + m[1][3]};
}

bool SpaceTransform::tilts_planes() const {
    return leaves_xy_plane({m[0][0], m[1][0], m[2][0]}) ||
           leaves_xy_plane({m[0][1], m[1][1], m[2][1]});
}

double SpaceTransform::largest_scale() const {
    // The largest singular value of the two rows seen from above; for a transform that keeps to
    // the plane, the same sums as Affine::largest_scale.
    const double a = m[0][0];
    const double b = m[0][1];
    const double g = m[0][2];
    const double c = m[1][0];
    const double d = m[1][1];
    const double h = m[1][2];
    const double s = a * a + b * b + c * c + d * d + g * g + h * h;
    const double det = a * d - b * c;
    const double minors =
        det * det + (a * h - g * c) * (a * h - g * c) + (b * h - g * d) * (b * h - g * d);
    return std::sqrt((s + std::sqrt(std::max(0.0, s * s - 4 * minors))) / 2);
}

SpaceTransform SpaceTransform::translation(Vector3 d) {
    SpaceTransform t;
    t.m[0][3] = d.x;
    t.m[1][3] = d.y;
    t.m[2][3] = d.z;
    return t;
}

SpaceTransform SpaceTransform::scaling(double sx, double sy, double sz) {
    SpaceTransform t;
    t.m[0][0] = sx;
    t.m[1][1] = sy;
    t.m[2][2] = sz;
    return t;
}

SpaceTransform SpaceTransform::flat(const Affine& a) {
    SpaceTransform t;
    t.m[0][0] = a.a;
    t.m[0][1] = a.b;
    t.m[0][3] = a.e;
    t.m[1][0] = a.c;
    t.m[1][1] = a.d;
    t.m[1][3] = a.f;
    return t;
}

SpaceTransform object_coordinate_system(Vector3 extrusion) {
    const double size = length(extrusion);
    if (!(size > 0) || !std::isfinite(size)) {
        throw ImportError("направление выдавливания (коды 210, 220, 230) не задаёт направления");
    }
    if (extrusion == Vector3{0, 0, 1}) {
        return {};  // the world itself, as nearly every entity has it
    }
    const Vector3 n = normalised(extrusion);
    constexpr double kNearPole = 1.0 / 64;
    const Vector3 world_axis = std::fabs(n.x) < kNearPole && std::fabs(n.y) < kNearPole
                                   ? Vector3{0, 1, 0}
                                   : Vector3{0, 0, 1};
    const Vector3 ax = normalised(cross(world_axis, n));
    const Vector3 ay = normalised(cross(n, ax));
    SpaceTransform t;
    const Vector3 axes[3] = {ax, ay, n};
    for (int j = 0; j < 3; ++j) {
        t.m[0][j] = axes[j].x;
        t.m[1][j] = axes[j].y;
        t.m[2][j] = axes[j].z;
    }
    return t;
}

}  // namespace mirtak

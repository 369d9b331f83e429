#pragma once

#include "import/geometry.h"

namespace mirtak {

struct Vector3 {
    double x = 0;
    double y = 0;
    double z = 0;
};

inline Vector3 operator+(Vector3 a, Vector3 b) {
    return {a.x + b.x, a.y + b.y, a.z + b.z};
}
inline Vector3 operator-(Vector3 a, Vector3 b) {
    return {a.x - b.x, a.y - b.y, a.z - b.z};
}
inline Vector3 operator*(double k, Vector3 v) {
    return {k * v.x, k * v.y, k * v.z};
}
inline bool operator==(Vector3 a, Vector3 b) {
    return a.x == b.x && a.y == b.y && a.z == b.z;
}
double length(Vector3 v);
Vector3 cross(Vector3 a, Vector3 b);

// Whether a direction leaves the XY plane by more than the rounding of the numbers that gave it.
bool leaves_xy_plane(Vector3 direction);

// x' = m[0][0] x + m[0][1] y + m[0][2] z + m[0][3], and so on for y' and z': where an entity of a
// drawing lies in the model space, its object coordinate system and the block references round it
// taken together. The plotter sees the model space from above, so what it draws is the x and y of
// the result.
struct SpaceTransform {
    double m[3][4] = {{1, 0, 0, 0}, {0, 1, 0, 0}, {0, 0, 1, 0}};

    Vector3 apply(Vector3 p) const;
    // The transform's turn and stretch alone, for directions.
    Vector3 turn(Vector3 v) const;
    // This transform after `inner`.
    SpaceTransform after(const SpaceTransform& inner) const;
    // What the transform does to the plane z = `elevation`, seen from above.
    Affine on_plane(double elevation) const;
    // Whether the planes z = constant come out tilted against the XY plane, so that what lies in
    // them is drawn as its projection.
    bool tilts_planes() const;
    // The largest factor by which a length grows from the transform's input to its view from above.
    double largest_scale() const;

    static SpaceTransform translation(Vector3 d);
    static SpaceTransform scaling(double sx, double sy, double sz);
    // A transform of the XY plane, z kept.
    static SpaceTransform flat(const Affine& a);
};

// The object coordinate system a planar entity is given in, from its extrusion direction (group
// codes 210, 220, 230), by the arbitrary axis algorithm of the DXF format: its z axis is the
// extrusion, its x axis the world's z axis crossed with the extrusion, or the world's y axis
// crossed with it where the extrusion lies within 1/64 of the world's z axis, its y axis the
// extrusion crossed with its x axis. (0, 0, 1) gives the world itself; (0, 0, -1), what a CAD
// program's mirror leaves, runs x the other way. Throws ImportError for a zero direction.
SpaceTransform object_coordinate_system(Vector3 extrusion);

}  // namespace mirtak

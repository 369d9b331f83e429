#!/usr/bin/env python3
"""Writes the drawings of the import tests as a current CAD program does, through ezdxf, and
beside each the geometry ezdxf itself computes for its model space: NAME.dxf, NAME.txt with the
flattened paths (one "x y" point a line in millimetres, a blank line between paths) and
NAME.points with its POINT entities.

usage: modern_drawings.py OUT_DIR
"""
import sys
from pathlib import Path

import ezdxf
from ezdxf import path as ezpath
from ezdxf.disassemble import recursive_decompose

FLATTENING = 0.0005
CARRIED = {"LINE", "ARC", "CIRCLE", "LWPOLYLINE", "POLYLINE", "SPLINE", "ELLIPSE"}


def write_geometry(doc, name, scale):
    with open(name.with_suffix(".txt"), "w") as out, open(name.with_suffix(".points"), "w") as pts:
        for e in recursive_decompose(doc.modelspace()):
            kind = e.dxftype()
            if kind == "POINT":
                p = e.dxf.location
                pts.write(f"{p.x * scale} {p.y * scale}\n")
            elif kind in CARRIED:
                for v in ezpath.make_path(e).flattening(FLATTENING):
                    out.write(f"{v.x * scale} {v.y * scale}\n")
                out.write("\n")


def modern(out_dir):
    doc = ezdxf.new("R2018", setup=False)
    doc.units = ezdxf.units.MM
    msp = doc.modelspace()
    # A closed outline with bulges, both ways round.
    msp.add_lwpolyline([(10, 10, 0, 0, 0), (20, 10, 0, 0, 0.5), (20, 14, 0, 0, 0),
                        (14, 14, 0, 0, -0.4), (10, 12, 0, 0, 0)], format="xyseb", close=True)
    msp.add_spline(dxfattribs={"degree": 3}).set_open_uniform(
        [(30, 10), (34, 16), (38, 8), (42, 14), (46, 10)])
    msp.add_ellipse((55, 12), major_axis=(4, 1.5), ratio=0.5, start_param=0.3, end_param=5.5)
    msp.add_text("ПЛАТА", dxfattribs={"insert": (5, 40), "height": 2})
    inner = doc.blocks.new("DOT", base_point=(1, 1))
    inner.add_circle((2, 1), 0.5)
    inner.add_line((1, 1), (3, 1))
    outer = doc.blocks.new("PART", base_point=(0, 0))
    outer.add_line((0, 0), (4, 0))
    outer.add_arc((4, 1), 1, -90, 90)
    outer.add_blockref("DOT", (1, 2), dxfattribs={"rotation": 90})
    unused = doc.blocks.new("NEVER")
    unused.add_line((-50, -50), (-40, -40))
    msp.add_blockref("PART", (15, 25), dxfattribs={"rotation": 30, "xscale": 2, "yscale": 2})
    msp.add_blockref("PART", (40, 25), dxfattribs={"xscale": -1, "yscale": 1})
    msp.add_blockref("PART", (45, 35)).grid(size=(2, 3), spacing=(5, 7))
    msp.add_point((25, 45))
    doc.layouts.get("Layout1").add_line((-20, -20), (-10, -10))
    doc.saveas(out_dir / "modern.dxf")
    write_geometry(doc, out_dir / "modern", 1)


def inch(out_dir):
    doc = ezdxf.new("R2010", setup=False)
    doc.units = ezdxf.units.IN
    msp = doc.modelspace()
    msp.add_line((1, 1, 0.5), (2, 1.5, 0.25))
    msp.add_circle((1.5, 2), 0.25)
    doc.saveas(out_dir / "inch.dxf")
    write_geometry(doc, out_dir / "inch", 25.4)


# The extrusions of the object coordinate system cases: a CAD program's mirror, and a plane turned
# about the y axis (the test states where each lands in closed form).
EXTRUSIONS = {"mirrored": (0, 0, -1), "tilted": (0.6, 0, 0.8)}


def part_block(doc):
    block = doc.blocks.new("PART", base_point=(0, 0))
    block.add_line((0, 0), (6, 0))
    block.add_arc((6, 2), 2, -90, 90)
    block.add_open_spline([(6, 4), (3, 7), (0, 4)], degree=2)


def ocs_entity(msp, kind, extrusion):
    attribs = {"extrusion": extrusion}
    vertices = [(10, 0, 0), (16, 0, 1), (16, 6, 0)]  # x, y, bulge: a line, then a half circle
    if kind == "circle":
        msp.add_circle((20, 10, 2), 3, dxfattribs=attribs)
    elif kind == "arc":
        msp.add_arc((20, 10, 2), 3, 0, 90, dxfattribs=attribs)
    elif kind == "lwpolyline":
        msp.add_lwpolyline(vertices, format="xyb", dxfattribs={**attribs, "elevation": 3})
    elif kind == "polyline":
        msp.add_polyline2d(vertices, format="xyb",
                           dxfattribs={**attribs, "elevation": (0, 0, 3)})
    elif kind == "ellipse":
        # The centre and the major axis are points of the world, the major axis square to the
        # extrusion.
        major = (4, 1.5, 0) if extrusion[2] < 0 else (0, 4, 0)
        msp.add_ellipse((30, 10, 0), major_axis=major, ratio=0.5, start_param=0,
                        end_param=4.71238898038469, dxfattribs=attribs)
    elif kind == "insert":
        msp.add_blockref("PART", (10, 20, 2), dxfattribs={**attribs, "rotation": 30})


def object_coordinate_systems(out_dir):
    for name, extrusion in EXTRUSIONS.items():
        for kind in ("circle", "arc", "lwpolyline", "polyline", "ellipse", "insert"):
            doc = ezdxf.new("R2018", setup=False)
            doc.units = ezdxf.units.MM
            part_block(doc)
            ocs_entity(doc.modelspace(), kind, extrusion)
            doc.saveas(out_dir / f"{kind}_{name}.dxf")


# The fit points of the spline cases (the test computes the interpolating curve itself).
FIT_POINTS = [(0, 0), (10, 8), (22, 5), (30, 14), (42, 6)]


def fit_splines(out_dir):
    doc = ezdxf.new("R2018", setup=False)
    doc.units = ezdxf.units.MM
    doc.modelspace().add_spline(FIT_POINTS)
    doc.saveas(out_dir / "fit_natural.dxf")

    doc = ezdxf.new("R2018", setup=False)
    doc.units = ezdxf.units.MM
    spline = doc.modelspace().add_spline(FIT_POINTS)
    spline.dxf.start_tangent = (0, 1, 0)
    spline.dxf.end_tangent = (1, -1, 0)
    doc.saveas(out_dir / "fit_tangents.dxf")
    write_geometry(doc, out_dir / "fit_tangents", 1)


def left_out(out_dir):
    """Entity kinds the reader's library does not parse, one of them in a block placed twice, a
    mesh, a line of no length, and a paper space that counts for nothing."""
    doc = ezdxf.new("R2018", setup=True)
    doc.units = ezdxf.units.MM
    msp = doc.modelspace()
    msp.add_line((0, 0), (10, 0))
    leader = msp.add_multileader_mtext("Standard")
    leader.set_content("A")
    leader.add_leader_line(ezdxf.render.ConnectionSide.left, [ezdxf.math.Vec2(5, 5)])
    leader.build(insert=ezdxf.math.Vec2(10, 10))
    msp.add_wipeout([(0, 0), (3, 0), (3, 3)])
    solid = doc.blocks.new("SOLID")
    solid.new_entity("3DSOLID", {})
    msp.add_blockref("SOLID", (0, 0))
    msp.add_blockref("SOLID", (5, 0))
    mesh = msp.add_polyface()
    mesh.append_face([(0, 0, 0), (1, 0, 0), (1, 1, 1)])
    msp.add_line((4, 4, 1), (4, 4, 1))
    doc.layouts.get("Layout1").add_wipeout([(0, 0), (1, 0), (1, 1)])
    doc.saveas(out_dir / "left_out.dxf")


def zero_length(out_dir):
    doc = ezdxf.new("R2018", setup=False)
    doc.units = ezdxf.units.MM
    msp = doc.modelspace()
    msp.add_line((1, 1), (1, 1))
    msp.add_line((1, 1, 0), (1, 1, 5))  # straight down: the 3D job plunges here
    # A repeated vertex, once with a bulge of its own, in an open and a closed outline.
    msp.add_lwpolyline([(0, 0, 0), (5, 0, 0.5), (5, 0, 0), (5, 5, 0)], format="xyb")
    msp.add_lwpolyline([(10, 0), (15, 0), (15, 5), (10, 0)], close=True)
    doc.saveas(out_dir / "zero_length.dxf")


def binary(out_dir):
    """The modern drawing again in binary, and a drawing of version R12 (one-byte group codes)
    in text and in binary."""
    ezdxf.readfile(out_dir / "modern.dxf").saveas(out_dir / "modern_binary.dxf", fmt="bin")
    doc = ezdxf.new("R12", setup=False)
    msp = doc.modelspace()
    msp.add_polyline2d([(0, 0, 0), (8, 0, 0.6), (8, 6, 0)], format="xyb")
    msp.add_circle((3, 3), 1.25)
    msp.add_arc((12, 2), 2, 30, 250)
    block = doc.blocks.new("B")
    block.add_line((0, 0), (2, 1))
    msp.add_blockref("B", (20, 5), dxfattribs={"rotation": 45})
    msp.add_point((7, 7))
    doc.saveas(out_dir / "r12.dxf")
    doc.saveas(out_dir / "r12_binary.dxf", fmt="bin")
    write_geometry(doc, out_dir / "r12", 1)


def main():
    out_dir = Path(sys.argv[1])
    modern(out_dir)
    inch(out_dir)
    object_coordinate_systems(out_dir)
    fit_splines(out_dir)
    left_out(out_dir)
    zero_length(out_dir)
    binary(out_dir)


if __name__ == "__main__":
    main()

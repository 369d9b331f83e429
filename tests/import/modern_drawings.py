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
    msp.add_line((1, 1), (2, 1.5))
    msp.add_circle((1.5, 2), 0.25)
    doc.saveas(out_dir / "inch.dxf")
    write_geometry(doc, out_dir / "inch", 25.4)


def main():
    out_dir = Path(sys.argv[1])
    modern(out_dir)
    inch(out_dir)


if __name__ == "__main__":
    main()

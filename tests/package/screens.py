#!/usr/bin/env python3
"""Compares two screens that Xvfb kept in files (its -fbdir, XWD format, 24 or 32 bits a pixel):
prints how many pixels differ and writes both screens and a picture of the differences (the
differing pixels red over the first screen, dimmed) as PNG files for a person to look at.

usage: screens.py FIRST.xwd SECOND.xwd OUT_PREFIX
writes OUT_PREFIX-first.png, OUT_PREFIX-second.png, OUT_PREFIX-differences.png
"""
import struct
import sys
import zlib


def read_xwd(path):
    """The screen as (width, height, rows of RGB bytes)."""
    with open(path, "rb") as f:
        data = f.read()
    header = struct.unpack(">25I", data[:100])
    header_size, version = header[0], header[1]
    width, height = header[4], header[5]
    byte_order, bits_per_pixel, bytes_per_line = header[7], header[11], header[12]
    red_mask, green_mask, blue_mask = header[14], header[15], header[16]
    colours = header[19]
    if version != 7 or bits_per_pixel not in (24, 32):
        raise SystemExit(f"{path}: not a 24- or 32-bit XWD screen")
    start = header_size + colours * 12
    step = bits_per_pixel // 8
    order = "little" if byte_order == 0 else "big"

    def channel(value, mask):
        shift = (mask & -mask).bit_length() - 1
        return (value & mask) >> shift

    rows = []
    for y in range(height):
        line = data[start + y * bytes_per_line : start + y * bytes_per_line + width * step]
        row = bytearray()
        for x in range(0, len(line), step):
            value = int.from_bytes(line[x : x + step], order)
            row += bytes((channel(value, red_mask), channel(value, green_mask), channel(value, blue_mask)))
        rows.append(bytes(row))
    return width, height, rows


def write_png(path, width, height, rows):
    def chunk(kind, body):
        return struct.pack(">I", len(body)) + kind + body + struct.pack(">I", zlib.crc32(kind + body))

    raw = b"".join(b"\0" + row for row in rows)
    with open(path, "wb") as f:
        f.write(b"\x89PNG\r\n\x1a\n")
        f.write(chunk(b"IHDR", struct.pack(">IIBBBBB", width, height, 8, 2, 0, 0, 0)))
        f.write(chunk(b"IDAT", zlib.compress(raw, 6)))
        f.write(chunk(b"IEND", b""))


def main():
    first_path, second_path, prefix = sys.argv[1:4]
    width, height, first = read_xwd(first_path)
    other_width, other_height, second = read_xwd(second_path)
    if (width, height) != (other_width, other_height):
        raise SystemExit(f"the screens differ in size: {width}x{height}, {other_width}x{other_height}")
    differing = 0
    marked = []
    for a, b in zip(first, second):
        row = bytearray()
        for x in range(0, len(a), 3):
            if a[x : x + 3] != b[x : x + 3]:
                differing += 1
                row += b"\xff\x00\x00"
            else:
                row += bytes(v // 3 for v in a[x : x + 3])
        marked.append(bytes(row))
    write_png(prefix + "-first.png", width, height, first)
    write_png(prefix + "-second.png", width, height, second)
    write_png(prefix + "-differences.png", width, height, marked)
    print(differing)


if __name__ == "__main__":
    main()

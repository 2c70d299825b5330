#!/usr/bin/env python3
"""Writes the extreme documents the readers must open in linear time and bounded memory.

    make_extreme_files.py OUTDIR [--scale S]

OUTDIR receives:
  data-picture.html   one <img> whose "data:" address holds an uncompressed PNG, about 100 MB of base64
  table-cells.html    one table of 1,000,000 cells (100,000 rows of 10 cells)
  table-wide.html     one table of 1,000,000 cells (1,000 rows of 1,000 cells)
  one-paragraph.rtf   one paragraph of plain words, 200 MB
  short-pars.rtf      1,000,000 short paragraphs (about 36 MB)

--scale divides every size (--scale 10 writes a tenth of each), for quick runs.
Measure with, for example:
  /usr/bin/time -v build/tools/doctool/doctool dump OUTDIR/table-cells.html > /dev/null
"""
import argparse
import base64
import os
import struct
import zlib


def png(width, height):
    # Stored without compression, so that the file is as large as its pixels.
    def chunk(kind, data):
        return struct.pack(">I", len(data)) + kind + data + struct.pack(">I", zlib.crc32(kind + data))
    line = bytearray(1 + width * 3)
    for x in range(width):
        line[1 + x * 3:4 + x * 3] = bytes(((x * 7) & 255, (x * 3) & 255, (x * 11) & 255))
    pixels = zlib.compress(bytes(line) * height, 0)
    return (b"\x89PNG\r\n\x1a\n" + chunk(b"IHDR", struct.pack(">IIBBBBB", width, height, 8, 2, 0, 0, 0))
            + chunk(b"IDAT", pixels) + chunk(b"IEND", b""))


def data_picture(path, scale):
    # 75 MB of PNG is 100 MB of base64.
    side = int(5000 / scale ** 0.5)
    encoded = base64.b64encode(png(side, side))
    with open(path, "wb") as f:
        f.write(b"<html><body><p>Before the picture.</p><p><img alt=\"big\" src=\"data:image/png;base64,")
        for i in range(0, len(encoded), 76):
            f.write(encoded[i:i + 76])
            f.write(b"\n")
        f.write(b"\"></p><p>After the picture.</p></body></html>\n")


def table_cells(path, scale):
    rows = 100000 // scale
    with open(path, "w") as f:
        f.write("<html><body><table border=\"1\">\n")
        for r in range(rows):
            f.write("<tr>" + "".join("<td>%d</td>" % (r * 10 + c) for c in range(10)) + "</tr>\n")
        f.write("</table></body></html>\n")


def table_wide(path, scale):
    # The same million cells in rows of 1,000: each row is split into rows of at most 63 cells.
    rows = 1000 // scale
    with open(path, "w") as f:
        f.write("<html><body><table>\n")
        for r in range(rows):
            f.write("<tr>" + "".join("<td>%d</td>" % (c % 100) for c in range(1000)) + "</tr>\n")
        f.write("</table></body></html>\n")


def one_paragraph(path, scale):
    words = ["alpha ", "beta ", "gamma ", "delta ", "word ", "text ", "letter "]
    chunk = "".join(words[(i * 7 + i // 3) % len(words)] for i in range(20000)).encode()
    target = (200 << 20) // scale
    with open(path, "wb") as f:
        f.write(b"{\\rtf1\\ansi\\deff0{\\fonttbl{\\f0\\fswiss Arial;}}\\pard ")
        written = 0
        while written < target:
            f.write(chunk)
            written += len(chunk)
        f.write(b"\\par}")


def short_pars(path, scale):
    count = 1000000 // scale
    with open(path, "w") as f:
        f.write("{\\rtf1\\ansi\\deff0{\\fonttbl{\\f0\\fswiss Arial;}}\n")
        for i in range(count):
            f.write("Short paragraph number %07d.\\par\n" % i)
        f.write("}")


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("outdir")
    parser.add_argument("--scale", type=int, default=1)
    args = parser.parse_args()
    os.makedirs(args.outdir, exist_ok=True)
    data_picture(os.path.join(args.outdir, "data-picture.html"), args.scale)
    table_cells(os.path.join(args.outdir, "table-cells.html"), args.scale)
    table_wide(os.path.join(args.outdir, "table-wide.html"), args.scale)
    one_paragraph(os.path.join(args.outdir, "one-paragraph.rtf"), args.scale)
    short_pars(os.path.join(args.outdir, "short-pars.rtf"), args.scale)


if __name__ == "__main__":
    main()

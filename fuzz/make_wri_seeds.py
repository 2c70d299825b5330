#!/usr/bin/env python3
"""Writes the Windows Write seeds of the WRI fuzz target into fuzz/corpus/Wri/.

Each seed is a small, valid Write file built from the format's layout (128-byte pages: the header,
the text, the character property pages, the paragraph property pages, the font table), so the
fuzzer starts from files that reach every part of the reader: font tables with code-page endings,
character runs (bold, italic, underline, size, raised and lowered text), paragraph runs
(alignment, indents, line spacing, tab stops), running heads, a metafile picture, an embedded
object, a page break, line feeds inside paragraphs and a DOS-era file without a page count.

    python3 fuzz/make_wri_seeds.py [OUT_DIR]
"""
import os
import struct
import sys

PAGE = 128


def pad(data):
    return data + b"\0" * (-len(data) % PAGE)


def property_page(first, fods):
    """One FKP: the FODs (run end, FPROP bytes or None for the defaults) from offset 4, their
    FPROPs packed from the page's end, the FOD count in the last byte."""
    page = bytearray(PAGE)
    struct.pack_into("<I", page, 0, first)
    free = PAGE - 1
    for i, (limit, fprop) in enumerate(fods):
        at = 4 + 6 * i
        struct.pack_into("<I", page, at, limit)
        if fprop is None:
            struct.pack_into("<H", page, at + 4, 0xFFFF)
            continue
        free -= len(fprop) + 1
        page[free] = len(fprop)
        page[free + 1 : free + 1 + len(fprop)] = fprop
        struct.pack_into("<H", page, at + 4, free - 4)
    page[PAGE - 1] = len(fods)
    return bytes(page)


def char_props(bold=False, italic=False, font=0, half_points=24, underline=False, position=0):
    b1 = (1 if bold else 0) | (2 if italic else 0) | ((font & 0x3F) << 2)
    return bytes([1, b1, half_points, 1 if underline else 0, (font >> 6) & 7, position & 0xFF])


def par_props(align=0, right=0, left=0, first=0, spacing=240, kind=0, tabs=()):
    props = bytearray(22 + 4 * max(1, len(tabs)))
    props[0] = 61
    props[1] = align
    props[2] = 30
    struct.pack_into("<hhhh", props, 4, right, left, first, spacing)
    props[16] = kind
    for i, (position, decimal) in enumerate(tabs):
        struct.pack_into("<HB", props, 22 + 4 * i, position, 1 if decimal else 0)
    return bytes(props)


def font_table(names):
    table = struct.pack("<H", len(names))
    for family, name in names:
        face = name.encode("latin-1") + b"\0"
        table += struct.pack("<HB", 1 + len(face), family) + face
    return table + struct.pack("<H", 0)


def write_file(paragraphs, fonts, dos_era=False):
    """paragraphs: (text bytes, paragraph FPROP or None, [(length, character FPROP or None)]).
    The character runs of a paragraph cover its text in order; what they leave is default."""
    text = b"".join(p[0] for p in paragraphs)
    fc_mac = PAGE + len(text)
    body = pad(b"\0" * PAGE + text)

    char_fods, par_fods = [], []
    at = PAGE
    for chunk, par, runs in paragraphs:
        start = at
        for length, props in runs:
            char_fods.append((at + length, props))
            at += length
        if at < start + len(chunk):
            char_fods.append((start + len(chunk), None))
        at = start + len(chunk)
        par_fods.append((at, par))

    def pages(fods):
        out, first = b"", PAGE
        # FODs and their FPROPs share 123 bytes; a few to a page keeps each within it.
        for i in range(0, len(fods), 4):
            group = fods[i : i + 4]
            out += property_page(first, group)
            first = group[-1][0]
        return out

    body += pages(char_fods)
    par_page = len(body) // PAGE
    body += pages(par_fods)
    font_page = len(body) // PAGE
    body += pad(font_table(fonts))

    header = bytearray(body[:PAGE])
    struct.pack_into("<H", header, 0, 0xBE31)
    struct.pack_into("<H", header, 4, 0xAB00)
    struct.pack_into("<I", header, 14, fc_mac)
    struct.pack_into("<H", header, 18, par_page)
    struct.pack_into("<H", header, 20, font_page)
    struct.pack_into("<H", header, 28, font_page)
    struct.pack_into("<H", header, 96, 0 if dos_era else len(body) // PAGE)
    return bytes(header) + body[PAGE:]


def placeable_free_wmf():
    """A one-rectangle Windows metafile: header, CreateBrushIndirect, SelectObject, Rectangle, EOF."""
    records = b""
    records += struct.pack("<IHHIH", 7, 0x02FC, 0, 0x0000FF, 0)  # red solid brush
    records += struct.pack("<IHH", 4, 0x012D, 0)  # select object 0
    records += struct.pack("<IHhhhh", 7, 0x041B, 90, 90, 10, 10)  # rectangle
    records += struct.pack("<IH", 3, 0)  # end of file
    size_words = (18 + len(records)) // 2
    header = struct.pack("<HHHIHIH", 1, 9, 0x300, size_words, 1, 7, 0)
    return header + records


def picture_paragraph(metafile, map_mode=8):
    """A picture paragraph's bytes: the 40-byte picture header, the metafile, the paragraph end."""
    head = bytearray(40)
    struct.pack_into("<HHH", head, 0, map_mode, 100, 100)
    struct.pack_into("<hh", head, 10, 1440, 1440)
    struct.pack_into("<I", head, 32, len(metafile))
    struct.pack_into("<HH", head, 36, 1000, 1000)
    return bytes(head) + metafile + b"\r\n"


def seeds():
    arial = [(0x20, "Arial")]
    yield "plain.wri", write_file([(b"Hello, Write.\r\n", None, [])], arial)

    yield "runs.wri", write_file(
        [
            (
                b"Bold italic underlined big raised lowered.\r\n",
                None,
                [
                    (5, char_props(bold=True)),
                    (7, char_props(italic=True)),
                    (11, char_props(underline=True)),
                    (4, char_props(half_points=48)),
                    (7, char_props(position=6)),
                    (8, char_props(position=-6)),
                ],
            ),
            (b"\xc0\xc1\xc2 \xc4\xc5\r\n", None, [(3, char_props(font=1)), (3, char_props(font=2))]),
            (b"Greek \xc1\xc2\xc3\r\n", None, [(9, char_props(font=3))]),
        ],
        [(0x20, "Arial"), (0x20, "Arial Cyr"), (0x10, "Times New Roman CE"), (0x20, "Arial Greek")],
    )

    yield "paragraphs.wri", write_file(
        [
            (b"Centred.\r\n", par_props(align=1), []),
            (b"Right, indented.\r\n", par_props(align=2, right=720, left=1440, first=-360), []),
            (b"Justified, double spaced.\r\n", par_props(align=3, spacing=480), []),
            (
                b"A\tB\tC\t1.5\r\n",
                par_props(tabs=[(1440, False), (2880, False), (4320, True)]),
                [],
            ),
            (b"Page\x0cbreak and a\nline feed.\r\n", None, []),
        ],
        arial,
    )

    yield "heads.wri", write_file(
        [
            (b"Running head\r\n", par_props(kind=0x02), []),
            (b"Running foot\r\n", par_props(kind=0x04), []),
            (b"Body text.\r\n", None, [(4, char_props(bold=True))]),
        ],
        arial,
    )

    yield "picture.wri", write_file(
        [
            (b"Before the picture.\r\n", None, []),
            (picture_paragraph(placeable_free_wmf()), par_props(kind=0x10), []),
            (picture_paragraph(b"\0" * 8, map_mode=0xE3), par_props(kind=0x10), []),
            (b"After it.\r\n", None, []),
        ],
        arial,
    )

    yield "dos-era.wri", write_file(
        [(b"A DOS file \x82\x8a\x97.\r\n", None, []), (b"Second line.\r\n", None, [])], arial, dos_era=True
    )


def main():
    out = sys.argv[1] if len(sys.argv) > 1 else os.path.join(os.path.dirname(__file__), "corpus", "Wri")
    os.makedirs(out, exist_ok=True)
    for name, data in seeds():
        assert len(data) % PAGE == 0
        with open(os.path.join(out, name), "wb") as f:
            f.write(data)


if __name__ == "__main__":
    main()

#!/usr/bin/env python3
"""Renders the program's pictures from their SVG sources under resources/.

PNGs come from rsvg-convert; the Windows program icon is put together here,
since each of its sizes is stored in 16 colours, 256 colours and 32-bit with
alpha. On Linux the program's PNG sizes go into the hicolor theme, and
program.svg itself beside them as the scalable icon
(cmake/VelkorPackaging.cmake), so it must draw alone: no text, which would
need a font, and nothing it links to.
Run from anywhere; needs rsvg-convert and ImageMagick's convert.
"""

import pathlib
import struct
import subprocess
from xml.etree import ElementTree

ROOT = pathlib.Path(__file__).resolve().parent.parent
RESOURCES = ROOT / "resources"

PROGRAM_SIZES = (48, 32, 24, 16)

# The 16 standard colours of 4-bit icons.
VGA16 = [
    (0, 0, 0), (128, 0, 0), (0, 128, 0), (128, 128, 0), (0, 0, 128), (128, 0, 128), (0, 128, 128), (192, 192, 192),
    (128, 128, 128), (255, 0, 0), (0, 255, 0), (255, 255, 0), (0, 0, 255), (255, 0, 255), (0, 255, 255),
    (255, 255, 255),
]


def palette256():
    """The 16 standard colours, a 6x6x6 colour cube and 24 greys."""
    levels = (0, 51, 102, 153, 204, 255)
    cube = [(r, g, b) for r in levels for g in levels for b in levels]
    greys = [(8 + 10 * i,) * 3 for i in range(24)]
    return VGA16 + cube + greys


def render(svg, size, png):
    subprocess.run(["rsvg-convert", "-w", str(size), "-h", str(size), str(svg), "-o", str(png)], check=True)


def rgba_pixels(png, size):
    raw = subprocess.run(["convert", str(png), "-depth", "8", "rgba:-"], check=True, capture_output=True).stdout
    if len(raw) != size * size * 4:
        raise SystemExit(f"{png}: expected {size}x{size} RGBA pixels")
    return [tuple(raw[i:i + 4]) for i in range(0, len(raw), 4)]


def nearest(palette, colour, cache):
    if colour not in cache:
        r, g, b = colour
        cache[colour] = min(range(len(palette)),
                            key=lambda i: (palette[i][0] - r) ** 2 + (palette[i][1] - g) ** 2 + (palette[i][2] - b) ** 2)
    return cache[colour]


def row_bytes(bits_per_row):
    return (bits_per_row + 31) // 32 * 4


def and_mask(pixels, size):
    """1 where the picture is transparent; rows bottom-up, padded to 4 bytes."""
    out = bytearray()
    for y in reversed(range(size)):
        row = bytearray(row_bytes(size))
        for x in range(size):
            if pixels[y * size + x][3] < 128:
                row[x // 8] |= 0x80 >> (x % 8)
        out += row
    return bytes(out)


def dib(pixels, size, bits):
    """One icon image: header, palette, colour bits and the transparency mask."""
    mask = and_mask(pixels, size)
    palette = []
    colour = bytearray()
    if bits == 32:
        for y in reversed(range(size)):
            for x in range(size):
                r, g, b, a = pixels[y * size + x]
                colour += bytes((b, g, r, a))
    else:
        palette = VGA16 if bits == 4 else palette256()
        cache = {}
        for y in reversed(range(size)):
            row = bytearray(row_bytes(size * bits))
            for x in range(size):
                r, g, b, a = pixels[y * size + x]
                index = 0 if a < 128 else nearest(palette, (r, g, b), cache)
                if bits == 8:
                    row[x] = index
                else:
                    row[x // 2] |= index << (4 if x % 2 == 0 else 0)
            colour += row
    header = struct.pack("<IiiHHIIiiII", 40, size, 2 * size, 1, bits, 0, len(colour) + len(mask), 0, 0, 0, 0)
    table = b"".join(bytes((b, g, r, 0)) for r, g, b in palette)
    return header + table + bytes(colour) + mask


def write_ico(path, images):
    """images: (size, bits, pixels) in directory order."""
    blobs = [dib(pixels, size, bits) for size, bits, pixels in images]
    offset = 6 + 16 * len(images)
    directory = struct.pack("<HHH", 0, 1, len(images))
    for (size, bits, _), blob in zip(images, blobs):
        colours = 16 if bits == 4 else 0
        directory += struct.pack("<BBBBHHII", size % 256, size % 256, colours, 0, 1, bits, len(blob), offset)
        offset += len(blob)
    path.write_bytes(directory + b"".join(blobs))


def check_scalable(svg):
    """The SVG as an icon theme's scalable icon: square, self-contained."""
    root = ElementTree.parse(svg).getroot()
    view_box = root.get("viewBox", "").split()
    if len(view_box) != 4 or view_box[2] != view_box[3]:
        raise SystemExit(f"{svg}: a scalable icon needs a square viewBox")
    for element in root.iter():
        tag = element.tag.rsplit("}", 1)[-1]
        linked = [name for name in element.attrib if name.rsplit("}", 1)[-1] == "href"]
        if tag == "text" or linked:
            raise SystemExit(f"{svg}: <{tag}> in a scalable icon, which must draw alone (no text, no links)")


def main():
    check_scalable(RESOURCES / "icons/program.svg")

    render(RESOURCES / "images/house.svg", 16, RESOURCES / "images/house.png")

    render(RESOURCES / "icons/window.svg", 16, RESOURCES / "icons/window.png")

    program = []
    for size in PROGRAM_SIZES:
        png = RESOURCES / f"icons/program-{size}.png"
        render(RESOURCES / "icons/program.svg", size, png)
        pixels = rgba_pixels(png, size)
        program += [(size, bits, pixels) for bits in (4, 8, 32)]
    write_ico(RESOURCES / "icons/VelkorHelp.ico", program)


if __name__ == "__main__":
    main()

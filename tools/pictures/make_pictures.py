#!/usr/bin/python3
"""Builds Ivrandel's fourteen pictures from the drawings in assets/src/.

    /usr/bin/python3 tools/pictures/make_pictures.py [--out DIR]

Every drawing is an SVG file. It is rendered by rsvg-convert at four times its final size and
scaled down with Pillow, which gives clean, smooth edges. The files are then written by the
small encoders below rather than by Pillow, so that their layout is exactly what the game
expects:

  * GIF: GIF89a, one image filling the logical screen, a 256-entry global colour table, no
    local table, no interlacing and no extension block of any kind;
  * BMP: uncompressed 24-bit Windows bitmap, rows bottom-up, no palette;
  * ICO / CUR: 4-bit or 1-bit images with an AND mask; every masked pixel holds black, so no
    pixel ever inverts the screen behind it. A cursor keeps its hotspot in the directory entry.

Beside each picture it writes renditions for screens that scale their pixels, from the same
drawing (see RENDITIONS below): <name>@1.5x.png and <name>@2x.png, and for a window's icon a few
more sizes, <name>-<N>.png. The pictures themselves stay exactly as the windows expect.

Running it twice writes the same bytes. It needs Pillow for /usr/bin/python3 and rsvg-convert.
Every choice is its own (renderer settings, scaling, colour reduction, encoders), none a library's
default. One thing it cannot choose: the renderer's gradients. rsvg-convert 2.54 (Debian 12) and
2.60 (Debian 13) shade them one step apart, now and then two, in many pixels, and the colour
tables of the GIF pictures, chosen from those pixels, come out otherwise too; the files made on
another release are then other bytes of the same pictures (tests/pictures compares them so).
It also writes the desktop's icon set for the program (make_icons.py).
"""

import argparse
import io
import math
import random
import re
import shutil
import struct
import subprocess
import sys
from pathlib import Path

from PIL import Image

import make_icons

ROOT = Path(__file__).resolve().parents[2]
SOURCES = ROOT / "assets" / "src"
DEFAULT_OUT = ROOT / "assets" / "pictures"

SCALE = 4  # drawings are rendered at this multiple of their final size, then scaled down



# ---------------------------------------------------------------------------------------------
# Rendering


def svg_text(name, fills=None):
    """The source of a drawing, with its generated parts and colour fills put in.

    A comment <!--@part--> is replaced by the SVG that the function PARTS[part] returns, and a
    placeholder {{key}} by fills[key]."""
    text = (SOURCES / name).read_text(encoding="utf-8")
    text = re.sub(r"<!--@(\w+)-->", lambda m: PARTS[m.group(1)](), text)
    for key, value in (fills or {}).items():
        text = text.replace("{{" + key + "}}", value)
    leftover = re.search(r"\{\{\w+\}\}", text)
    if leftover:
        raise SystemExit(f"{name}: no value for {leftover.group(0)}")
    return text


def render(name, width, height, fills=None):
    """Renders a drawing to an RGBA image of width x height pixels."""
    svg = svg_text(name, fills).encode("utf-8")
    # Every setting that has a default is given, so that neither the environment (the language
    # chosen among a drawing's <switch> branches) nor another release's defaults change a pixel.
    png = subprocess.run(
        ["rsvg-convert", "--format=png", f"--width={width * SCALE}", f"--height={height * SCALE}",
         "--dpi-x=96", "--dpi-y=96", "--accept-language=fr", "--background-color=none"],
        input=svg, stdout=subprocess.PIPE, check=True).stdout
    big = Image.open(io.BytesIO(png)).convert("RGBA")
    if big.size != (width * SCALE, height * SCALE):
        raise SystemExit(f"{name}: rendered at {big.size}, expected {width * SCALE}x{height * SCALE}")
    return big.resize((width, height), Image.Resampling.BOX)


def pixel_values(image):
    """The pixels of a picture, row after row: a tuple each, or a number for a one-band picture.
    Pillow 12 names this get_flattened_data and drops getdata in 14; Debian 12's 9.4 has only
    getdata."""
    flattened = getattr(image, "get_flattened_data", None)
    return list(flattened() if flattened else image.getdata())


def opaque(image):
    """The picture as RGB, checking that the drawing covered every pixel."""
    alpha = image.getchannel("A")
    if alpha.getextrema() != (255, 255):
        raise SystemExit("a picture without transparency has uncovered pixels")
    return image.convert("RGB")


# ---------------------------------------------------------------------------------------------
# Colour tables


class Indexed:
    """A picture as colour indices into a table of 256 colours."""

    def __init__(self, width, height, table, indices):
        assert len(table) == 256 and len(indices) == width * height
        self.width, self.height, self.table, self.indices = width, height, table, indices

    def mirrored(self):
        rows = [self.indices[y * self.width:(y + 1) * self.width] for y in range(self.height)]
        return Indexed(self.width, self.height, self.table, [i for row in rows for i in reversed(row)])

    def used(self):
        return len(set(self.indices))

    def rgb(self):
        image = Image.new("RGB", (self.width, self.height))
        image.putdata([self.table[i] for i in self.indices])
        return image


def reduce_colours(image, colours, keep=()):
    """Reduces an RGB picture to at most `colours` colours in a 256-entry table.

    Pixels that have exactly one of the colours in `keep` (a background that must melt into its
    window) get that exact colour; the other pixels share the remaining entries, chosen by
    Pillow's median cut. Unused entries are black."""
    width, height = image.size
    pixels = pixel_values(image)
    keep = [tuple(k) for k in keep]
    rest = [p for p in pixels if p not in keep]
    table = list(keep)
    rest_index = []
    if rest:
        strip = Image.new("RGB", (len(rest), 1))
        strip.putdata(rest)
        reduced = strip.quantize(colours - len(keep), method=Image.Quantize.MEDIANCUT,
                                 kmeans=0, dither=Image.Dither.NONE)
        palette = reduced.getpalette()[:3 * (colours - len(keep))]
        reduced_indices = pixel_values(reduced)
        used = sorted(set(reduced_indices))
        renumber = {old: len(keep) + new for new, old in enumerate(used)}
        table += [tuple(palette[3 * old:3 * old + 3]) for old in used]
        rest_index = [renumber[i] for i in reduced_indices]
        # Median cut sometimes leaves a box empty; give the spare entries to the worst-served
        # pixels, so the picture uses as many colours as it was given.
        distinct = set(rest)
        while len(table) < colours and len(distinct) > len(table) - len(keep):
            def error(n):
                p, c = rest[n], table[rest_index[n]]
                return sum((a - b) ** 2 for a, b in zip(p, c))
            worst = max(range(len(rest)), key=error)
            if error(worst) == 0:
                break
            colour = rest[worst]
            new = len(table)
            table.append(colour)
            for n, p in enumerate(rest):
                old = table[rest_index[n]]
                if sum((a - b) ** 2 for a, b in zip(p, colour)) < sum((a - b) ** 2 for a, b in zip(p, old)):
                    rest_index[n] = new
    position = {k: n for n, k in enumerate(keep)}
    it = iter(rest_index)
    indices = [position[p] if p in position else next(it) for p in pixels]
    table += [(0, 0, 0)] * (256 - len(table))
    return Indexed(width, height, table, indices)


def nearest_colours(image, table):
    """Maps every pixel of an RGB picture to the nearest colour of a small fixed table."""
    cache = {}

    def index(p):
        if p not in cache:
            cache[p] = min(range(len(table)), key=lambda i: sum((a - b) ** 2 for a, b in zip(p, table[i])))
        return cache[p]

    indices = [index(p) for p in pixel_values(image)]
    full = list(table) + [(0, 0, 0)] * (256 - len(table))
    return Indexed(image.size[0], image.size[1], full, indices)


# ---------------------------------------------------------------------------------------------
# GIF89a


def lzw(indices, min_code_size=8):
    """GIF's variable-length LZW, returned as packed bytes."""
    clear, end = 1 << min_code_size, (1 << min_code_size) + 1
    out = bytearray()
    bits = nbits = 0

    def emit(code, size):
        nonlocal bits, nbits
        bits |= code << nbits
        nbits += size
        while nbits >= 8:
            out.append(bits & 0xFF)
            bits >>= 8
            nbits -= 8

    def fresh():
        return {(-1, i): i for i in range(clear)}, end + 1, min_code_size + 1

    table, next_code, size = fresh()
    emit(clear, size)
    prefix = None
    for pixel in indices:
        if prefix is None:
            prefix = pixel
            continue
        key = (prefix, pixel)
        if key in table:
            prefix = table[key]
            continue
        emit(prefix, size)
        if next_code == 4096:
            # The table is full: start a new one.
            emit(clear, size)
            table, next_code, size = fresh()
        else:
            table[key] = next_code
            next_code += 1
            if next_code > (1 << size) and size < 12:
                size += 1
        prefix = pixel
    if prefix is not None:
        emit(prefix, size)
    emit(end, size)
    if nbits:
        out.append(bits & 0xFF)
    return bytes(out)


def gif(picture):
    w, h = picture.width, picture.height
    data = bytearray(b"GIF89a")
    # Logical screen: global table present, 8-bit colour resolution, unsorted, 2^(7+1) entries.
    data += struct.pack("<HHBBB", w, h, 0xF7, 0, 0)
    for r, g, b in picture.table:
        data += bytes((r, g, b))
    # One image at (0, 0) covering the screen: no local table, not interlaced.
    data += b"\x2C" + struct.pack("<HHHHB", 0, 0, w, h, 0)
    data.append(8)
    packed = lzw(picture.indices, 8)
    for start in range(0, len(packed), 255):
        block = packed[start:start + 255]
        data.append(len(block))
        data += block
    data += b"\x00\x3B"
    return bytes(data)


# ---------------------------------------------------------------------------------------------
# Windows bitmap


def bmp(image):
    w, h = image.size
    stride = (w * 3 + 3) & ~3
    pixels = image.load()
    body = bytearray()
    for y in reversed(range(h)):
        row = bytearray()
        for x in range(w):
            r, g, b = pixels[x, y]
            row += bytes((b, g, r))
        body += row + b"\x00" * (stride - len(row))
    header = struct.pack("<2sIHHI", b"BM", 14 + 40 + len(body), 0, 0, 14 + 40)
    info = struct.pack("<IiiHHIIiiII", 40, w, h, 1, 24, 0, len(body), 2835, 2835, 0, 0)
    return header + info + bytes(body)


# ---------------------------------------------------------------------------------------------
# Icons and cursors


class IconImage:
    """One image of an icon or cursor: palette indices plus a transparency mask."""

    def __init__(self, width, height, bpp, palette, indices, masked, declared_colours=None):
        assert bpp in (1, 4) and len(palette) <= (1 << bpp)
        assert palette[0] == (0, 0, 0), "index 0 is black, the colour under every masked pixel"
        self.width, self.height, self.bpp = width, height, bpp
        self.palette = list(palette) + [(0, 0, 0)] * ((1 << bpp) - len(palette))
        self.indices = [0 if m else i for i, m in zip(indices, masked)]
        self.masked = list(masked)
        self.declared_colours = (1 << bpp) if declared_colours is None else declared_colours

    def bitmap(self):
        w, h = self.width, self.height
        info = struct.pack("<IiiHHIIiiII", 40, w, 2 * h, 1, self.bpp, 0, 0, 0, 0, 0, 0)
        table = b"".join(bytes((b, g, r, 0)) for r, g, b in self.palette)
        xor = and_ = b""
        for y in reversed(range(h)):
            row = self.indices[y * w:(y + 1) * w]
            xor += pad4(pack_bits(row, self.bpp))
            and_ += pad4(pack_bits([1 if m else 0 for m in self.masked[y * w:(y + 1) * w]], 1))
        # biSizeImage: both bitmaps.
        info = info[:20] + struct.pack("<I", len(xor) + len(and_)) + info[24:]
        return info + table + xor + and_


def pack_bits(values, bpp):
    out = bytearray()
    per = 8 // bpp
    for start in range(0, len(values), per):
        byte = 0
        chunk = values[start:start + per]
        for n, v in enumerate(chunk):
            byte |= v << (8 - bpp * (n + 1))
        out.append(byte)
    return bytes(out)


def pad4(row):
    return row + b"\x00" * (-len(row) % 4)


def icon_file(images, hotspot=None):
    """An .ico file, or a .cur file (one image) when a hotspot is given."""
    kind = 1 if hotspot is None else 2
    bitmaps = [image.bitmap() for image in images]
    data = bytearray(struct.pack("<HHH", 0, kind, len(images)))
    offset = 6 + 16 * len(images)
    for image, bitmap in zip(images, bitmaps):
        if hotspot is None:
            planes, bits = 1, image.bpp
        else:
            planes, bits = hotspot
        data += struct.pack("<BBBBHHII", image.width % 256, image.height % 256,
                            image.declared_colours % 256, 0, planes, bits, len(bitmap), offset)
        offset += len(bitmap)
    for bitmap in bitmaps:
        data += bitmap
    return bytes(data)


def icon_image(rgba, palette, declared_colours=None):
    """An icon image from a rendering: pixels less than half covered are masked out, the others
    take the nearest palette colour."""
    w, h = rgba.size
    masked, colours = [], []
    for r, g, b, a in pixel_values(rgba):
        masked.append(a < 128)
        # Colour as it would look fully covered (the renderer premultiplies while scaling down).
        colours.append((r, g, b))
    rgb = Image.new("RGB", (w, h))
    rgb.putdata(colours)
    indexed = nearest_colours(rgb, palette)
    bpp = 1 if len(palette) <= 2 else 4
    return IconImage(w, h, bpp, palette, indexed.indices, masked, declared_colours)


# ---------------------------------------------------------------------------------------------
# Generated parts of drawings (inserted where a source says <!--@name-->). Random choices use
# fixed seeds, so every run draws the same.


def stone_wall():
    """Rows of rough stones for the ghosts' room, 320 x 190 units."""
    rnd = random.Random(7)
    shapes = []
    y = 0.0
    row = 0
    while y < 190:
        height = rnd.uniform(20, 27)
        x = -rnd.uniform(0, 30) if row % 2 else -rnd.uniform(10, 25)
        while x < 320:
            width = rnd.uniform(34, 58)
            shade = rnd.randint(0, 3)
            inset = 1.6
            shapes.append(
                f'<rect x="{x + inset:.2f}" y="{y + inset:.2f}" width="{width - 2 * inset:.2f}" '
                f'height="{height - 2 * inset:.2f}" rx="{rnd.uniform(4, 7):.2f}" '
                f'fill="url(#stone{shade})"/>')
            # A few cracks and chips on some stones.
            if rnd.random() < 0.3:
                cx, cy = x + rnd.uniform(8, width - 8), y + rnd.uniform(5, height - 5)
                shapes.append(
                    f'<path d="M{cx:.2f},{cy:.2f} l{rnd.uniform(-6, 6):.2f},{rnd.uniform(3, 6):.2f} '
                    f'l{rnd.uniform(-4, 4):.2f},{rnd.uniform(2, 5):.2f}" class="crack"/>')
            x += width
        y += height
        row += 1
    return "\n".join(shapes)


def speed_lines():
    """White streaks radiating from the middle of the cheer picture (320 x 240 units)."""
    rnd = random.Random(11)
    lines = []
    count = 46
    for n in range(count):
        angle = 360.0 * (n + rnd.uniform(-0.3, 0.3)) / count
        inner = rnd.uniform(70, 120)
        length = rnd.uniform(60, 140)
        width = rnd.uniform(1.2, 4.5)
        opacity = rnd.uniform(0.55, 0.95)
        lines.append(
            f'<path d="M{inner:.2f},{-width / 2:.2f} L{inner + length:.2f},0 L{inner:.2f},{width / 2:.2f} Z" '
            f'fill="#ffffff" fill-opacity="{opacity:.2f}" transform="rotate({angle:.2f})"/>')
    return "\n".join(lines)


# A small pixel font for the web banner: each glyph is rows of '#' (ink) and '.' (none), nine
# rows high (two above the x-height, five for it, two below the baseline).
PIXEL_FONT = {
    "a": ["", "", ".##.", "...#", ".###", "#..#", ".###"],
    "d": ["...#", "...#", ".###", "#..#", "#..#", "#..#", ".###"],
    "e": ["", "", ".##.", "#..#", "####", "#...", ".###"],
    "i": ["#", "", "#", "#", "#", "#", "#"],
    "l": ["#", "#", "#", "#", "#", "#", "#"],
    "m": ["", "", "####.", "#.#.#", "#.#.#", "#.#.#", "#.#.#"],
    "n": ["", "", "###.", "#..#", "#..#", "#..#", "#..#"],
    "p": ["", "", "###.", "#..#", "#..#", "#..#", "###.", "#...", "#..."],
    "r": ["", "", "#.#", "##.", "#..", "#..", "#.."],
    "v": ["", "", "#...#", "#...#", ".#.#.", ".#.#.", "..#.."],
    "x": ["", "", "#.#", "#.#", ".#.", "#.#", "#.#"],
    ".": ["", "", "", "", "", "", "#"],
}


def pixel_text(text, left, top):
    """Ink pixels of `text` in PIXEL_FONT, as a set of (x, y)."""
    ink = set()
    x = left
    for ch in text:
        rows = PIXEL_FONT[ch]
        width = max(len(r) for r in rows)
        for dy, row in enumerate(rows):
            for dx, c in enumerate(row):
                if c == "#":
                    ink.add((x + dx, top + dy))
        x += width + 1
    return ink


def pixel_text_width(text):
    return sum(max(len(r) for r in PIXEL_FONT[ch]) + 1 for ch in text) - 1


def site_name():
    """The web banner's lettering: pale yellow pixels with a dark rim, centred at the top."""
    text = "ivrandel.example"
    left = (100 - pixel_text_width(text)) // 2
    ink = pixel_text(text, left, 3)
    rim = {(x + dx, y + dy) for x, y in ink for dx in (-1, 0, 1) for dy in (-1, 0, 1)} - ink
    shadow = {(x + 1, y + 1) for x, y in ink | rim} - ink - rim
    parts = [f'<rect x="{x}" y="{y}" width="1" height="1" fill="#000000" fill-opacity="0.45"/>'
             for x, y in sorted(shadow)]
    parts += [f'<rect x="{x}" y="{y}" width="1" height="1" fill="#2a2418"/>' for x, y in sorted(rim)]
    parts += [f'<rect x="{x}" y="{y}" width="1" height="1" fill="#fff3a6"/>' for x, y in sorted(ink)]
    return "\n".join(parts)


PARTS = {"stones": stone_wall, "speedlines": speed_lines, "sitename": site_name}


# ---------------------------------------------------------------------------------------------
# The catalogue

NEAR_BLACK = (0x02, 0x02, 0x04)
BLACK = (0, 0, 0)
LIGHT_GREY = (0xC0, 0xC0, 0xC0)


def gif_picture(source, size, colours, keep=()):
    return reduce_colours(opaque(render(source, *size)), colours, keep)


# 16-colour palettes of the icons and cursors (index 0 is black: it lies under masked pixels).
BALL_ICON_PALETTE = [
    (0, 0, 0), (255, 255, 255), (0x50, 0x06, 0x10), (0x90, 0x10, 0x1C), (0xC8, 0x1C, 0x28),
    (0xEE, 0x34, 0x3A), (0xFF, 0x70, 0x68), (0xFF, 0xB8, 0xB0), (0x2C, 0x2C, 0x34),
    (0x58, 0x58, 0x64), (0x88, 0x88, 0x96), (0xB4, 0xB4, 0xC0), (0xDA, 0xDA, 0xE2),
    (0xEE, 0xEE, 0xF4), (0x70, 0x30, 0x38), (0xA8, 0x78, 0x80)]
HAND_PALETTE = [
    (0, 0, 0), (255, 255, 255), (0x30, 0x30, 0x38), (0x60, 0x60, 0x6C), (0x90, 0x90, 0x9C),
    (0xB8, 0xB8, 0xC4), (0xDC, 0xDC, 0xE4), (0xEE, 0xEE, 0xF4), (0x0C, 0x1C, 0x60),
    (0x18, 0x34, 0xA8), (0x30, 0x58, 0xE0), (0x70, 0x98, 0xFF), (0xB0, 0xC8, 0xFF),
    (0x18, 0x18, 0x20), (0x48, 0x48, 0x50), (0xA4, 0xA4, 0xB0)]
SMILEY_PALETTE = [
    (0, 0, 0), (255, 255, 255), (0x60, 0x48, 0x00), (0xA0, 0x70, 0x00), (0xD8, 0x98, 0x00),
    (0xF8, 0xC0, 0x10), (0xFF, 0xE0, 0x30), (0xFF, 0xF0, 0x80), (0xFF, 0xF8, 0xC8),
    (0x30, 0x24, 0x00), (0xE0, 0x60, 0x20), (0xFF, 0x90, 0x60), (0x80, 0x80, 0x80),
    (0xC0, 0xC0, 0xC0), (0x40, 0x40, 0x40), (0xB0, 0x88, 0x20)]
# The three question marks: red on white (8 colours), black on white (2), white on green (16).
AIDE_RED_PALETTE = [
    (0, 0, 0), (255, 255, 255), (0xE0, 0x10, 0x10), (0x80, 0x00, 0x00), (0x80, 0x80, 0x80),
    (0xC0, 0xC0, 0xC0), (0xF0, 0x80, 0x80), (0x40, 0x40, 0x40)]
AIDE_GREEN_PALETTE = [
    (0, 0, 0), (255, 255, 255), (0x00, 0x40, 0x10), (0x00, 0x60, 0x18), (0x08, 0x80, 0x28),
    (0x20, 0xA0, 0x40), (0x50, 0xC0, 0x68), (0xA0, 0xE0, 0xB0), (0xD0, 0xF0, 0xD8),
    (0x10, 0x20, 0x10), (0x40, 0x40, 0x40), (0x80, 0x80, 0x80), (0xC0, 0xC0, 0xC0),
    (0x00, 0x30, 0x0C), (0x30, 0x70, 0x40), (0x70, 0xB0, 0x80)]


def aide_image(palette, fills, declared=None):
    return icon_image(render("aide.svg", 32, 32, fills), palette, declared)


def recipes():
    """How each picture is made: {file name: function returning its bytes}. The target is the
    creature mirrored, so both come from one rendering."""
    creature = {}

    def creature_indexed():
        if "picture" not in creature:
            creature["picture"] = gif_picture("creature.svg", (185, 167), 256, keep=[NEAR_BLACK])
        return creature["picture"]

    return {
        "accueil.ico": lambda: icon_file([icon_image(render("ball_icon.svg", 32, 32), BALL_ICON_PALETTE)]),
        "title.gif": lambda: gif(gif_picture("title.svg", (284, 111), 77, keep=[BLACK])),
        "creature.gif": lambda: gif(creature_indexed()),
        "target.gif": lambda: gif(creature_indexed().mirrored()),
        "jeu.cur": lambda: icon_file(
            [icon_image(render("hand.svg", 32, 32, JEU_TURN), HAND_PALETTE)], hotspot=(4, 16)),
        "pointer.cur": lambda: icon_file(
            [icon_image(render("hand.svg", 32, 32, POINTER_TURN), HAND_PALETTE)], hotspot=(7, 7)),
        "ball.gif": lambda: gif(gif_picture("ball.svg", (109, 108), 247, keep=[NEAR_BLACK])),
        "aide.ico": lambda: icon_file([
            aide_image(AIDE_RED_PALETTE, AIDE_RED, declared=8),
            aide_image([(0, 0, 0), (255, 255, 255)], {"disc": "#ffffff", "shade": "#ffffff",
                                                      "mark": "#000000", "markshade": "#000000"}),
            aide_image(AIDE_GREEN_PALETTE, {"disc": "#08802a", "shade": "#004010", "mark": "#ffffff",
                                            "markshade": "#a0e0b0"}),
        ]),
        "ghosts.bmp": lambda: bmp(opaque(render("ghosts.svg", 320, 240))),
        "glyph_banner.gif": lambda: gif(gif_picture("glyph_banner.svg", (100, 50), 166,
                                                    keep=[(255, 255, 255)])),
        "web_banner.gif": lambda: gif(gif_picture("web_banner.svg", (100, 50), 254)),
        "ghost_portrait.gif": lambda: gif(nearest_colours(
            opaque(render("ghost_portrait.svg", 55, 48)),
            [LIGHT_GREY, BLACK, (0x40, 0x40, 0x40), (0x80, 0x80, 0x80), (255, 255, 255)])),
        "gagne.ico": lambda: icon_file(
            [icon_image(render("smiley.svg", 32, 32), SMILEY_PALETTE),
             icon_image(render("smiley_small.svg", 16, 16), SMILEY_PALETTE)]),
        "cheer.gif": lambda: gif(gif_picture("cheer.svg", (320, 240), 256)),
    }


# ---------------------------------------------------------------------------------------------
# Renditions for scaled screens
#
# A screen at a device pixel ratio of 1.5 or 2 gets each picture drawn again from its source at
# that many pixels to one, so it is as sharp there as at 1. Between and above these the program
# reduces the next larger rendition smoothly (1.25 from 1.5): a rendition for every common ratio
# would double the pictures' weight for a difference nobody sees. They are PNG files in full
# colour: the 256-colour tables are the limit of the pictures' own format, not part of their
# look. The ghost portrait keeps its five flat colours, which are its look, and the cursors keep
# their palette and hard mask, so the pointer looks the same at every scale.

RENDITIONS = (1.5, 2)
# Other sizes of the window icons, which a desktop picks from for title bars, task bars and
# switchers (32 is the icon file itself). The welcome window's icon is the program's, whose
# sizes make_icons.py draws.
ICON_SIZES = (16, 24, 48, 64, 128)


def scaled(size, ratio):
    """A picture's size in device pixels at a ratio, rounded up so the rendition covers the
    whole rectangle of the picture on the screen."""
    return tuple(math.ceil(n * ratio - 1e-9) for n in size)


def png(image):
    # Pillow's PNG writer with its settings spelled out (zlib's level 6, no search for a smaller
    # file); it writes no time stamp and no text.
    out = io.BytesIO()
    image.save(out, format="PNG", optimize=False, compress_level=6)
    return out.getvalue()


def masked_rgba(rgba, palette):
    """A cursor rendition: the palette and hard mask of the cursor file, kept as RGBA."""
    image = icon_image(rgba, palette)
    table = image.palette
    pixels = [(0, 0, 0, 0) if m else table[i] + (255,) for i, m in zip(image.indices, image.masked)]
    out = Image.new("RGBA", rgba.size)
    out.putdata(pixels)
    return out


POINTER_TURN = {"turn": "translate(7 7) rotate(45) scale(0.93) translate(-4 -16)"}
JEU_TURN = {"turn": "translate(0 0)"}
AIDE_RED = {"disc": "#ffffff", "shade": "#c0c0c0", "mark": "#e01010", "markshade": "#800000"}


def renditions():
    """{file name: function returning its bytes} for every rendition."""
    opaque_pictures = {
        "title": ("title.svg", (284, 111)),
        "creature": ("creature.svg", (185, 167)),
        "ball": ("ball.svg", (109, 108)),
        "ghosts": ("ghosts.svg", (320, 240)),
        "glyph_banner": ("glyph_banner.svg", (100, 50)),
        "web_banner": ("web_banner.svg", (100, 50)),
        "cheer": ("cheer.svg", (320, 240)),
    }
    portrait = [LIGHT_GREY, BLACK, (0x40, 0x40, 0x40), (0x80, 0x80, 0x80), (255, 255, 255)]
    # Window icons: source, fills, and a source drawn for the small sizes where there is one.
    icons = {
        "jeu": ("hand.svg", JEU_TURN, {}),
        "aide": ("aide.svg", AIDE_RED, {}),
        "gagne": ("smiley.svg", None, {16: "smiley_small.svg"}),
    }
    out = {}
    for ratio in RENDITIONS:
        suffix = f"@{ratio:g}x.png"
        for stem, (source, size) in opaque_pictures.items():
            out[stem + suffix] = lambda s=source, z=scaled(size, ratio): png(opaque(render(s, *z)))
        # The target is the creature's rendition mirrored, pixel for pixel.
        out["target" + suffix] = lambda z=scaled((185, 167), ratio): png(
            opaque(render("creature.svg", *z)).transpose(Image.Transpose.FLIP_LEFT_RIGHT))
        out["ghost_portrait" + suffix] = lambda z=scaled((55, 48), ratio): png(
            nearest_colours(opaque(render("ghost_portrait.svg", *z)), portrait).rgb())
        out["pointer" + suffix] = lambda z=scaled((32, 32), ratio): png(
            masked_rgba(render("hand.svg", *z, POINTER_TURN), HAND_PALETTE))
        # The welcome window's icon is also the about window's first image.
        out["accueil" + suffix] = lambda z=scaled((32, 32), ratio): png(render("ball_icon.svg", *z))
    for stem, (source, fills, small) in icons.items():
        for n in ICON_SIZES:
            if stem == "gagne" and n == 16:
                continue  # the icon file holds its own 16 x 16 image
            out[f"{stem}-{n}.png"] = lambda s=small.get(n, source), f=fills, n=n: png(render(s, n, n, f))
    return out


def main():
    parser = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    parser.add_argument("--out", type=Path, default=DEFAULT_OUT, help="folder to write the pictures in")
    parser.add_argument("--only", nargs="*", help=argparse.SUPPRESS)
    parser.add_argument("--icons", type=Path, help="folder to write the application icon set in "
                        "(assets/icons, or DIR/icons when --out DIR is given)")
    args = parser.parse_args()
    if shutil.which("rsvg-convert") is None:
        raise SystemExit("make_pictures: rsvg-convert is missing (Debian package librsvg2-bin)")
    todo = recipes()
    todo.update(renditions())
    if args.only:
        todo = {name: make for name, make in todo.items() if name in args.only}
    args.out.mkdir(parents=True, exist_ok=True)
    for name, make in todo.items():
        (args.out / name).write_bytes(make())
    print(f"make_pictures: wrote {len(todo)} pictures to {args.out}")
    if not args.only:
        # The desktop's icon set for the program, from the same drawings (make_icons.py).
        icons = args.icons or (args.out / "icons" if args.out != DEFAULT_OUT else make_icons.DEFAULT_OUT)
        print(f"make_pictures: wrote {make_icons.write(icons, render)} icons to {icons}")


if __name__ == "__main__":
    sys.exit(main())

#!/usr/bin/python3
"""Builds Ivrandel's application icon set, the tirlote of the welcome window, for the desktop.

    /usr/bin/python3 tools/pictures/make_icons.py [--out DIR]

It writes DIR/hicolor/<N>x<N>/apps/<app id>.png for every size of the freedesktop icon theme
that desktops ask for, and DIR/hicolor/scalable/apps/<app id>.svg (DIR is assets/icons unless
given). make_pictures.py calls it too, so one run makes every picture.

A reduction of a large drawing turns to mush at 16 pixels, so each size has the drawing that
suits it:

  * 16, 22 and 24: assets/src/icon_small.svg with coordinates chosen here for that size, so
    that the band, the button and the shine fall on whole pixels;
  * 32: assets/src/ball_icon.svg, the drawing of the welcome window's own icon;
  * 48 and up, and the scalable icon: assets/src/app_icon.svg, the smoothly shaded ball.

The PNGs are 8-bit RGBA, written by the small encoder below (no time stamp, no text chunk), so
running it twice writes the same bytes.
"""

import argparse
import struct
import sys
import zlib
from pathlib import Path

ROOT = Path(__file__).resolve().parents[2]
SOURCES = ROOT / "assets" / "src"
DEFAULT_OUT = ROOT / "assets" / "icons"

APP_ID = "example.ivrandel.ivrandel"
SIZES = (16, 22, 24, 32, 48, 64, 128, 256)

# Coordinates of the small drawing, in pixels of each size: the band's top and height, the
# button's side and top-left corner, the white dot's side, and the shine's rectangle. The button
# sits a little below the middle, on the band, as on the welcome window's icon.
SMALL = {
    16: dict(band_top=7, band_height=2, button=6, button_x=5, button_y=6, dot=4,
             shine=(3, 3, 3, 2)),
    22: dict(band_top=10, band_height=2, button=8, button_x=7, button_y=9, dot=4,
             shine=(4, 4, 4, 2)),
    24: dict(band_top=11, band_height=2, button=8, button_x=8, button_y=10, dot=4,
             shine=(5, 4, 4, 2)),
}


def fmt(value):
    return f"{value:g}"


def pixel_disc(left, top, diameter):
    """SVG path data of a disc made of whole pixels: the pixels whose centres lie within it, row by
    row. At these sizes a rim drawn this way is black, where a smooth circle one pixel wide
    would only be a grey smear."""
    radius = diameter / 2
    rows = []
    for y in range(diameter):
        dy = y + 0.5 - radius
        inside = [x for x in range(diameter) if (x + 0.5 - radius) ** 2 + dy ** 2 <= radius ** 2 + 0.01]
        if inside:
            rows.append(f"M{left + inside[0]},{top + y}h{len(inside)}v1h-{len(inside)}z")
    return "".join(rows)


def small_fills(size):
    """The placeholders of icon_small.svg for one size."""
    s = SMALL[size]
    shine_x, shine_y, shine_w, shine_h = s["shine"]
    inset = (s["button"] - s["dot"]) // 2
    fills = {
        "size": size,
        "rim": pixel_disc(0, 0, size), "inside": pixel_disc(1, 1, size - 2),
        "band_top": s["band_top"], "band_height": s["band_height"],
        "button": pixel_disc(s["button_x"], s["button_y"], s["button"]),
        "dot": pixel_disc(s["button_x"] + inset, s["button_y"] + inset, s["dot"]),
        "shine_x": shine_x, "shine_y": shine_y, "shine_w": shine_w, "shine_h": shine_h,
    }
    return {key: fmt(value) if not isinstance(value, str) else value for key, value in fills.items()}


def drawing(size, render):
    """The RGBA image of the icon at one size."""
    if size in SMALL:
        return render("icon_small.svg", size, size, small_fills(size))
    if size == 32:
        return render("ball_icon.svg", size, size)
    return render("app_icon.svg", size, size)


def png(image):
    """An 8-bit RGBA PNG: the header, one compressed data chunk and the end, nothing else."""
    width, height = image.size
    raw = image.convert("RGBA").tobytes()
    stride = width * 4
    # Filter type 0 (none) on every row: small files all the same, and the bytes never depend
    # on a filter heuristic.
    rows = b"".join(b"\x00" + raw[y * stride:(y + 1) * stride] for y in range(height))

    def chunk(kind, data):
        return struct.pack(">I", len(data)) + kind + data + struct.pack(">I", zlib.crc32(kind + data))

    header = struct.pack(">IIBBBBB", width, height, 8, 6, 0, 0, 0)
    return (b"\x89PNG\r\n\x1a\n" + chunk(b"IHDR", header) + chunk(b"IDAT", zlib.compress(rows, 9))
            + chunk(b"IEND", b""))


def icon_files(render):
    """{path under the output folder: bytes} for the whole set."""
    files = {}
    for size in SIZES:
        files[f"hicolor/{size}x{size}/apps/{APP_ID}.png"] = png(drawing(size, render))
    files[f"hicolor/scalable/apps/{APP_ID}.svg"] = (SOURCES / "app_icon.svg").read_bytes()
    return files


def write(out, render):
    """Writes the icon set under `out`; returns how many files it wrote."""
    files = icon_files(render)
    for name, data in files.items():
        path = out / name
        path.parent.mkdir(parents=True, exist_ok=True)
        path.write_bytes(data)
    return len(files)


def main():
    import make_pictures  # the renderer shared with every other picture

    parser = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    parser.add_argument("--out", type=Path, default=DEFAULT_OUT, help="folder to write the icon set in")
    args = parser.parse_args()
    count = write(args.out, make_pictures.render)
    print(f"make_icons: wrote {count} icons to {args.out}")


if __name__ == "__main__":
    sys.exit(main())

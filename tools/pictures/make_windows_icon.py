#!/usr/bin/python3
"""Packs Ivrandel's application icon for Windows, the icon of ivrandel.exe and of its Start-menu
entry, from the committed icon set (make_icons.py):

    /usr/bin/python3 tools/pictures/make_windows_icon.py [--out FILE]

It writes FILE (assets/windows/ivrandel.ico unless given): one icon file holding the sizes that
Windows asks for (16, 24, 32, 48, 64, 128 and 256 pixels), each the very PNG of the icon set, so
that the program shows the same drawing on Windows as on a Linux desktop and the file depends on
nothing but those bytes (Windows Vista and later read PNG images in an icon file). Pillow reads
each PNG to check its size.
"""

import argparse
import io
import struct
import sys
from pathlib import Path

from PIL import Image

ROOT = Path(__file__).resolve().parents[2]
ICONS = ROOT / "assets" / "icons" / "hicolor"
DEFAULT_OUT = ROOT / "assets" / "windows" / "ivrandel.ico"
APP_ID = "example.ivrandel.ivrandel"
SIZES = (16, 24, 32, 48, 64, 128, 256)


def icon(images):
    """The bytes of an icon file of PNG images: {size: PNG bytes}, in increasing size."""
    header = struct.pack("<HHH", 0, 1, len(images))
    offset = len(header) + 16 * len(images)
    entries, data = b"", b""
    for size, png in sorted(images.items()):
        # A side of 256 is written 0: the entry has one byte for it.
        side = size % 256
        entries += struct.pack("<BBBBHHII", side, side, 0, 0, 1, 32, len(png), offset + len(data))
        data += png
    return header + entries + data


def main():
    parser = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    parser.add_argument("--out", type=Path, default=DEFAULT_OUT, help="the icon file to write")
    args = parser.parse_args()
    images = {}
    for size in SIZES:
        path = ICONS / f"{size}x{size}" / "apps" / f"{APP_ID}.png"
        png = path.read_bytes()
        with Image.open(io.BytesIO(png)) as image:
            if image.size != (size, size) or image.format != "PNG":
                sys.exit(f"make_windows_icon: {path} is not a {size}x{size} PNG (run make_icons.py)")
        images[size] = png
    args.out.parent.mkdir(parents=True, exist_ok=True)
    args.out.write_bytes(icon(images))
    print(f"make_windows_icon: wrote {args.out} ({len(images)} sizes)")


if __name__ == "__main__":
    sys.exit(main())

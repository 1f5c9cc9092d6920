"""The pointer as the X server shows it: the cursor image and hotspot that the program gave it,
read back through the XFixes extension."""

import ctypes

from PIL import Image

import xdirect


class XFixesCursorImage(ctypes.Structure):
    _fields_ = [("x", ctypes.c_short), ("y", ctypes.c_short),
                ("width", ctypes.c_ushort), ("height", ctypes.c_ushort),
                ("xhot", ctypes.c_ushort), ("yhot", ctypes.c_ushort),
                ("cursor_serial", ctypes.c_ulong),
                # One unsigned long a pixel, premultiplied ARGB in its low 32 bits.
                ("pixels", ctypes.POINTER(ctypes.c_ulong)),
                ("atom", ctypes.c_ulong), ("name", ctypes.c_char_p)]


class Cursor:
    """The X server's cursor: `image` (RGBA, alpha 0 or straight colours), `hotspot` and the
    pointer's place on the screen."""

    def __init__(self, image, hotspot, at):
        self.image, self.hotspot, self.at = image, hotspot, at


def current(display):
    """The cursor that the X server shows now, on an xdirect.Display."""
    xfixes = xdirect.library("Xfixes")
    xfixes.XFixesGetCursorImage.restype = ctypes.POINTER(XFixesCursorImage)
    xfixes.XFixesGetCursorImage.argtypes = [ctypes.c_void_p]
    xfixes.XFixesQueryVersion.argtypes = [ctypes.c_void_p, ctypes.POINTER(ctypes.c_int),
                                          ctypes.POINTER(ctypes.c_int)]
    major, minor = ctypes.c_int(0), ctypes.c_int(0)
    if not xfixes.XFixesQueryVersion(display.display, ctypes.byref(major), ctypes.byref(minor)):
        raise RuntimeError("the X server has no XFixes extension")
    got = xfixes.XFixesGetCursorImage(display.display)
    if not got:
        raise RuntimeError("XFixesGetCursorImage failed")
    try:
        c = got.contents
        pixels = []
        for n in range(c.width * c.height):
            argb = c.pixels[n] & 0xFFFFFFFF
            a, r, g, b = argb >> 24, (argb >> 16) & 0xFF, (argb >> 8) & 0xFF, argb & 0xFF
            # Undo the premultiplication, exactly for the opaque and the fully clear pixels.
            if a and a < 255:
                r, g, b = (min(255, (v * 255 + a // 2) // a) for v in (r, g, b))
            pixels.append((r, g, b, a) if a else (0, 0, 0, 0))
        image = Image.new("RGBA", (c.width, c.height))
        image.putdata(pixels)
        return Cursor(image, (c.xhot, c.yhot), (c.x, c.y))
    finally:
        xdirect.libx11().XFree(got)

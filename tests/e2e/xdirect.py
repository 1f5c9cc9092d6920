"""Xlib straight through ctypes, for a player that must keep up with the balls: a grab of the
whole screen in a few milliseconds (XGetImage on the root window) and one pointer motion per
call (XTest), where spawning `import` or `xdotool` would cost tens of milliseconds each. The
harness's one binding of libX11 (libx11()): a test that needs more of Xlib, or an extension's
library (library()), builds on it."""

import ctypes
import ctypes.util
import functools

from PIL import Image

ZPIXMAP = 2
ALL_PLANES = ctypes.c_ulong(~0 & 0xFFFFFFFFFFFFFFFF)


class XImage(ctypes.Structure):
    # Only the leading fields are read; the rest of the structure stays Xlib's.
    _fields_ = [("width", ctypes.c_int), ("height", ctypes.c_int), ("xoffset", ctypes.c_int),
                ("format", ctypes.c_int), ("data", ctypes.c_void_p), ("byte_order", ctypes.c_int),
                ("bitmap_unit", ctypes.c_int), ("bitmap_bit_order", ctypes.c_int),
                ("bitmap_pad", ctypes.c_int), ("depth", ctypes.c_int),
                ("bytes_per_line", ctypes.c_int), ("bits_per_pixel", ctypes.c_int)]


@functools.cache
def library(name):
    """The shared library lib<name>, loaded once: the types declared on its functions hold for
    every user."""
    path = ctypes.util.find_library(name)
    if not path:
        raise RuntimeError(f"lib{name} is missing")
    return ctypes.CDLL(path)


@functools.cache
def libx11():
    """libX11, with the types of the functions that the harness calls."""
    x11 = library("X11")
    x11.XOpenDisplay.restype = ctypes.c_void_p
    x11.XOpenDisplay.argtypes = [ctypes.c_char_p]
    x11.XDefaultRootWindow.restype = ctypes.c_ulong
    x11.XDefaultRootWindow.argtypes = [ctypes.c_void_p]
    x11.XGetImage.restype = ctypes.POINTER(XImage)
    x11.XGetImage.argtypes = [ctypes.c_void_p, ctypes.c_ulong, ctypes.c_int, ctypes.c_int,
                              ctypes.c_uint, ctypes.c_uint, ctypes.c_ulong, ctypes.c_int]
    x11.XDestroyImage.argtypes = [ctypes.POINTER(XImage)]
    x11.XSync.argtypes = [ctypes.c_void_p, ctypes.c_int]
    x11.XCloseDisplay.argtypes = [ctypes.c_void_p]
    x11.XDisplayWidth.argtypes = [ctypes.c_void_p, ctypes.c_int]
    x11.XDisplayHeight.argtypes = [ctypes.c_void_p, ctypes.c_int]
    x11.XInternAtom.restype = ctypes.c_ulong
    x11.XInternAtom.argtypes = [ctypes.c_void_p, ctypes.c_char_p, ctypes.c_int]
    x11.XFree.argtypes = [ctypes.c_void_p]
    return x11


@functools.cache
def libxtst():
    """libXtst, with the types of its motion."""
    xtst = library("Xtst")
    xtst.XTestFakeMotionEvent.argtypes = [ctypes.c_void_p, ctypes.c_int, ctypes.c_int, ctypes.c_int, ctypes.c_ulong]
    return xtst


class Frame:
    """One grab of the screen: 4 bytes a pixel, blue, green, red, unused; rows of `stride`
    bytes."""

    def __init__(self, data, width, height, stride, time):
        self.data, self.width, self.height, self.stride, self.time = data, width, height, stride, time

    def pixel(self, x, y):
        o = y * self.stride + 4 * x
        b, g, r = self.data[o:o + 3]
        return r, g, b

    def image(self):
        return Image.frombuffer("RGB", (self.width, self.height), self.data, "raw", "BGRX", self.stride, 1)

    def crop(self, x, y, width, height):
        """The rectangle's bytes, in the same layout (rows of 4 * width bytes)."""
        return b"".join(self.data[(y + r) * self.stride + 4 * x:(y + r) * self.stride + 4 * (x + width)]
                        for r in range(height))


class Display:
    """A connection of the harness's own to the X server `name`."""

    def __init__(self, name):
        self.x11 = libx11()
        self.xtst = libxtst()
        self.display = self.x11.XOpenDisplay(name.encode())
        if not self.display:
            raise RuntimeError(f"cannot open display {name}")
        self.root = self.x11.XDefaultRootWindow(self.display)
        self.width = self.x11.XDisplayWidth(self.display, 0)
        self.height = self.x11.XDisplayHeight(self.display, 0)

    def close(self):
        if self.display:
            self.x11.XCloseDisplay(self.display)
            self.display = None

    def atom(self, name):
        """The atom of that name, made if it is new."""
        return self.x11.XInternAtom(self.display, name.encode(), 0)

    def sync(self):
        """Waits until the X server has dealt with every request sent so far."""
        self.x11.XSync(self.display, 0)

    def grab(self, time=0.0):
        image = self.x11.XGetImage(self.display, self.root, 0, 0, self.width, self.height, ALL_PLANES, ZPIXMAP)
        if not image:
            raise RuntimeError("XGetImage failed")
        try:
            i = image.contents
            if i.bits_per_pixel != 32:
                raise RuntimeError(f"a screen of {i.bits_per_pixel} bits a pixel")
            data = ctypes.string_at(i.data, i.bytes_per_line * i.height)
            return Frame(data, i.width, i.height, i.bytes_per_line, time)
        finally:
            self.x11.XDestroyImage(image)

    def move(self, x, y):
        """Puts the pointer at x, y: one motion event, unless it already stands there."""
        self.xtst.XTestFakeMotionEvent(self.display, -1, int(x), int(y), 0)
        self.x11.XSync(self.display, 0)

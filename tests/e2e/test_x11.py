"""The pointer and the windows on X11, in tst_x11: an X screen of 3840 x 1080 split into two RandR
monitors of 1920 x 1080 side by side, which the toolkit scales by 1 and 2, and by 2 and 1
(QT_SCREEN_SCALE_FACTORS): the monitor scaled by 2 lies away from the screen's corner, then at
it."""

import ctypes
import subprocess

import x11
import xdirect

MONITOR = (1920, 1080)


class MonitorInfo(ctypes.Structure):
    _fields_ = [("name", ctypes.c_ulong), ("primary", ctypes.c_int), ("automatic", ctypes.c_int),
                ("noutput", ctypes.c_int), ("x", ctypes.c_int), ("y", ctypes.c_int),
                ("width", ctypes.c_int), ("height", ctypes.c_int), ("mwidth", ctypes.c_int),
                ("mheight", ctypes.c_int), ("outputs", ctypes.POINTER(ctypes.c_ulong))]


def split(display):
    """Splits the screen into two monitors side by side, as `xrandr --setmonitor` does (through
    libXrandr, which the window manager brings): the left one takes the screen's output, whose
    own monitor it replaces."""
    xrandr = xdirect.library("Xrandr")
    xrandr.XRRGetMonitors.restype = ctypes.POINTER(MonitorInfo)
    xrandr.XRRGetMonitors.argtypes = [ctypes.c_void_p, ctypes.c_ulong, ctypes.c_int, ctypes.POINTER(ctypes.c_int)]
    xrandr.XRRAllocateMonitor.restype = ctypes.POINTER(MonitorInfo)
    xrandr.XRRAllocateMonitor.argtypes = [ctypes.c_void_p, ctypes.c_int]
    xrandr.XRRSetMonitor.argtypes = [ctypes.c_void_p, ctypes.c_ulong, ctypes.POINTER(MonitorInfo)]
    xrandr.XRRFreeMonitors.argtypes = [ctypes.POINTER(MonitorInfo)]
    connection = xdirect.Display(display)
    d, root = connection.display, connection.root
    try:
        count = ctypes.c_int()
        monitors = xrandr.XRRGetMonitors(d, root, 0, ctypes.byref(count))
        if not monitors or count.value != 1 or monitors[0].noutput != 1:
            raise RuntimeError(f"the X server shows {count.value} monitors, not the one of its screen")
        output = monitors[0].outputs[0]
        xrandr.XRRFreeMonitors(monitors)
        for i in range(2):
            monitor = xrandr.XRRAllocateMonitor(d, 1 - i).contents
            monitor.name = connection.atom(f"IVRANDEL-{i}")
            monitor.primary = 1 - i
            monitor.x, monitor.y = i * MONITOR[0], 0
            monitor.width, monitor.height = MONITOR
            monitor.mwidth, monitor.mheight = 508, 286
            if i == 0:
                monitor.outputs[0] = output
            xrandr.XRRSetMonitor(d, root, ctypes.byref(monitor))
        connection.sync()
        monitors = xrandr.XRRGetMonitors(d, root, 0, ctypes.byref(count))
        shown = sorted((monitors[i].x, monitors[i].width) for i in range(count.value))
        xrandr.XRRFreeMonitors(monitors)
        if shown != [(0, MONITOR[0]), (MONITOR[0], MONITOR[0])]:
            raise RuntimeError(f"the monitors are {shown}")
    finally:
        connection.close()


class TwoMonitors(x11.X11Session):
    """The screen split once the window manager is up: the X server forgets the monitors when its
    last client leaves, as the one that splits it does."""

    def start_servers(self, size):
        super().start_servers(size)
        split(self.env["DISPLAY"])


def test_x11(s, binary):
    failed = []
    for factors in ("1;2", "2;1"):
        env = dict(s.env, QT_QPA_PLATFORM="xcb", QT_SCREEN_SCALE_FACTORS=factors, LC_ALL="C.UTF-8")
        done = subprocess.run([binary], env=env, capture_output=True, text=True, timeout=120)
        s.say(f"tst_x11 with the monitors scaled by {factors}:\n{done.stdout}{done.stderr}")
        if done.returncode != 0:
            failed.append(f"tst_x11 failed with the monitors scaled by {factors}:\n{done.stdout}{done.stderr}")
    assert not failed, "\n".join(failed)


if __name__ == "__main__":
    x11.main(test_x11, session_class=lambda outdir: TwoMonitors(outdir, (2 * MONITOR[0], MONITOR[1])))

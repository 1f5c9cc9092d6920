#!/usr/bin/python3
"""What a player's machine pays for the game on a real display, measured on Xvfb with openbox:
CPU of the program and of the X server, the cadence of the balls as the X server sees it,
start-up, peak memory and the delay from the pointer to the screen. Every figure is a ratio to
a baseline program measured in the same run, the two taking turns, each pair repeated; see
bench/README.md. Run by hand, never by the test suite:

    PYTHONPATH=tests/e2e /usr/bin/python3 bench/bench_display.py [BUILD_DIR] [--pairs N] [--seconds S] [--only FIGURE]

The Wayland figures run the same game on weston, nested in Xvfb as in the end-to-end tests,
against the game on Xvfb + openbox, both sessions alive at once and measured in turns; and the
game window open on sway (a tiling compositor, nested the same way) against weston.
"""

import argparse
import ctypes
import os
import select
import shutil
import statistics
import sys
import tempfile
import time

# The end-to-end tests' sessions (tests/e2e, on PYTHONPATH): Xvfb + openbox, and the nested
# Wayland compositors.
try:
    import wayland
    import x11
    import xdirect
    from session import poll
except ModuleNotFoundError as e:
    sys.exit(f"bench_display: {e}: run it with PYTHONPATH=tests/e2e (bench/README.md)")

MAP_NOTIFY = 19
SUBSTRUCTURE_NOTIFY_MASK = 1 << 19
DAMAGE_REPORT_RAW_RECTANGLES = 0

# Where the game draws, in pixels of its client area (layout twips / 15). The balls keep within
# x < 810 and y < 540; the score label is the 65x33 box at 0,24; the target starts at 296,216.
SCORE_BOX = (0, 24, 65, 33)
TARGET_START = (296, 216, 185, 167)
NEUTRAL = (1000, 620)  # off the balls, the target and the score
STORM = ((880, 580), (1240, 740))  # the pointer storm's corners, far from the balls


def library(load, *args):
    """A library bound by the harness (xdirect), or the end of the benchmark, saying which."""
    try:
        return load(*args)
    except RuntimeError as e:
        sys.exit(f"bench_display: {e} (tools/setup.sh installs it)")


class XEvent(ctypes.Union):
    _fields_ = [("type", ctypes.c_int), ("longs", ctypes.c_long * 24)]


class XDamageNotifyEvent(ctypes.Structure):
    _fields_ = [("type", ctypes.c_int), ("serial", ctypes.c_ulong), ("send_event", ctypes.c_int),
                ("display", ctypes.c_void_p), ("drawable", ctypes.c_ulong), ("damage", ctypes.c_ulong),
                ("level", ctypes.c_int), ("more", ctypes.c_int), ("timestamp", ctypes.c_ulong),
                ("x", ctypes.c_short), ("y", ctypes.c_short), ("width", ctypes.c_ushort),
                ("height", ctypes.c_ushort)]


class XMapEvent(ctypes.Structure):
    _fields_ = [("type", ctypes.c_int), ("serial", ctypes.c_ulong), ("send_event", ctypes.c_int),
                ("display", ctypes.c_void_p), ("event", ctypes.c_ulong), ("window", ctypes.c_ulong),
                ("override_redirect", ctypes.c_int)]


ERROR_HANDLER = ctypes.CFUNCTYPE(ctypes.c_int, ctypes.c_void_p, ctypes.c_void_p)


class Watcher:
    """A connection of our own to the X server: maps of top-level windows, damage of one window,
    pointer motion through XTest. Xlib is the harness's binding (xdirect), with the functions that
    only the benchmark calls."""

    def __init__(self, name):
        self.x11, self.xtst = library(xdirect.libx11), library(xdirect.libxtst)
        self.xdamage = library(xdirect.library, "Xdamage")
        x = self.x11
        x.XSelectInput.argtypes = [ctypes.c_void_p, ctypes.c_ulong, ctypes.c_long]
        x.XPending.argtypes = [ctypes.c_void_p]
        x.XNextEvent.argtypes = [ctypes.c_void_p, ctypes.POINTER(XEvent)]
        x.XConnectionNumber.argtypes = [ctypes.c_void_p]
        x.XFlush.argtypes = [ctypes.c_void_p]
        x.XTranslateCoordinates.argtypes = [ctypes.c_void_p, ctypes.c_ulong, ctypes.c_ulong, ctypes.c_int,
                                            ctypes.c_int, ctypes.POINTER(ctypes.c_int),
                                            ctypes.POINTER(ctypes.c_int), ctypes.POINTER(ctypes.c_ulong)]
        self.xdamage.XDamageQueryExtension.argtypes = [ctypes.c_void_p, ctypes.POINTER(ctypes.c_int),
                                                       ctypes.POINTER(ctypes.c_int)]
        self.xdamage.XDamageCreate.restype = ctypes.c_ulong
        self.xdamage.XDamageCreate.argtypes = [ctypes.c_void_p, ctypes.c_ulong, ctypes.c_int]
        self.xdamage.XDamageDestroy.argtypes = [ctypes.c_void_p, ctypes.c_ulong]
        # A window that goes while we watch it is no reason to end the benchmark.
        self.on_error = ERROR_HANDLER(lambda display, error: 0)
        x.XSetErrorHandler(self.on_error)
        self.display = x.XOpenDisplay(name.encode())
        if not self.display:
            raise RuntimeError(f"cannot open display {name}")
        self.root = x.XDefaultRootWindow(self.display)
        base, error = ctypes.c_int(), ctypes.c_int()
        if not self.xdamage.XDamageQueryExtension(self.display, ctypes.byref(base), ctypes.byref(error)):
            raise RuntimeError("the X server has no Damage extension")
        self.damage_notify = base.value
        x.XQueryTree.argtypes = [ctypes.c_void_p, ctypes.c_ulong, ctypes.POINTER(ctypes.c_ulong),
                                 ctypes.POINTER(ctypes.c_ulong), ctypes.POINTER(ctypes.POINTER(ctypes.c_ulong)),
                                 ctypes.POINTER(ctypes.c_uint)]
        x.XGetWindowProperty.argtypes = [ctypes.c_void_p, ctypes.c_ulong, ctypes.c_ulong, ctypes.c_long, ctypes.c_long,
                                         ctypes.c_int, ctypes.c_ulong, ctypes.POINTER(ctypes.c_ulong),
                                         ctypes.POINTER(ctypes.c_int), ctypes.POINTER(ctypes.c_ulong),
                                         ctypes.POINTER(ctypes.c_ulong), ctypes.POINTER(ctypes.POINTER(ctypes.c_ubyte))]
        self.net_wm_pid = x.XInternAtom(self.display, b"_NET_WM_PID", 0)
        self.fd = x.XConnectionNumber(self.display)
        x.XSelectInput(self.display, self.root, SUBSTRUCTURE_NOTIFY_MASK)
        x.XSync(self.display, 0)
        self.drain()

    def close(self):
        self.x11.XCloseDisplay(self.display)

    def events(self, until):
        """Yields (arrival time, event) until the monotonic time `until`."""
        event = XEvent()
        while True:
            while self.x11.XPending(self.display):
                self.x11.XNextEvent(self.display, ctypes.byref(event))
                yield time.monotonic(), event
            left = until - time.monotonic()
            if left <= 0:
                return
            select.select([self.fd], [], [], left)

    def drain(self):
        for _ in self.events(time.monotonic()):
            pass

    def wait_map(self, mine, timeout=20.0):
        """The arrival time of the first map of a top-level window (the window manager's frame)
        that holds a window for which mine(window) is true, or None."""
        for at, event in self.events(time.monotonic() + timeout):
            if event.type == MAP_NOTIFY:
                m = ctypes.cast(ctypes.byref(event), ctypes.POINTER(XMapEvent)).contents
                if not m.override_redirect and any(mine(w) for w in self.tree(m.window)):
                    return at
        return None

    def tree(self, window):
        """The window and every window under it."""
        root, parent = ctypes.c_ulong(), ctypes.c_ulong()
        children, count = ctypes.POINTER(ctypes.c_ulong)(), ctypes.c_uint()
        found = [window]
        if self.x11.XQueryTree(self.display, window, ctypes.byref(root), ctypes.byref(parent),
                               ctypes.byref(children), ctypes.byref(count)):
            below = [children[i] for i in range(count.value)]
            if children:
                self.x11.XFree(children)
            for child in below:
                found += self.tree(child)
        return found

    def pid(self, window):
        """The _NET_WM_PID of the window, or None."""
        kind, size = ctypes.c_ulong(), ctypes.c_int()
        items, after = ctypes.c_ulong(), ctypes.c_ulong()
        data = ctypes.POINTER(ctypes.c_ubyte)()
        if self.x11.XGetWindowProperty(self.display, window, self.net_wm_pid, 0, 1, 0, 0, ctypes.byref(kind),
                                       ctypes.byref(size), ctypes.byref(items), ctypes.byref(after),
                                       ctypes.byref(data)) != 0 or not data:
            return None
        value = ctypes.cast(data, ctypes.POINTER(ctypes.c_ulong))[0] if items.value == 1 else None
        self.x11.XFree(data)
        return value

    def watch(self, window):
        damage = self.xdamage.XDamageCreate(self.display, window, DAMAGE_REPORT_RAW_RECTANGLES)
        self.x11.XSync(self.display, 0)
        return damage

    def unwatch(self, damage):
        self.xdamage.XDamageDestroy(self.display, damage)
        self.x11.XSync(self.display, 0)
        self.drain()

    def damages(self, until):
        """Yields (arrival time, server time in ms, rectangle) of each damage event."""
        for at, event in self.events(until):
            if event.type == self.damage_notify:
                d = ctypes.cast(ctypes.byref(event), ctypes.POINTER(XDamageNotifyEvent)).contents
                yield at, d.timestamp, (d.x, d.y, d.width, d.height)

    def origin(self, window):
        x, y, child = ctypes.c_int(), ctypes.c_int(), ctypes.c_ulong()
        self.x11.XTranslateCoordinates(self.display, window, self.root, 0, 0, ctypes.byref(x), ctypes.byref(y),
                                       ctypes.byref(child))
        return x.value, y.value

    def move(self, x, y):
        self.xtst.XTestFakeMotionEvent(self.display, -1, int(x), int(y), 0)
        self.x11.XFlush(self.display)


class Session:
    """Xvfb + openbox of the given size, with a watcher, running one program at a time, started as
    the end-to-end tests start it (session.Session.start: in a process group of its own, its
    output kept in the session's folder) and ended with whatever it left in that group."""

    def __init__(self, size, outdir):
        # A desktop session of its own, with its session bus, which Qt's bridge to assistive
        # technology and its menu bar ask before a window with controls is mapped (a bare window
        # asks after). Without one in the environment, each program would first start
        # dbus-launch to make one.
        self.x = x11.X11Session(os.path.join(outdir, f"x{size[0]}x{size[1]}"), size=size)
        self.watcher = Watcher(self.x.env["DISPLAY"])
        self.server = self.x.procs[0].pid
        self.program = None

    def start(self, argv):
        self.watcher.drain()
        started = time.monotonic()
        self.program = self.x.start(argv[0], args=argv[1:])
        pid = self.program.pid
        mapped = self.watcher.wait_map(lambda window: self.watcher.pid(window) == pid)
        if mapped is None:
            raise RuntimeError(f"{argv[0]} mapped no window")
        return mapped - started

    def window(self):
        """The program's mapped top-level window."""
        shown = poll(lambda: self.x.run(["xdotool", "search", "--onlyvisible", "--pid", str(self.program.pid)]).split(),
                     5, 0.05, "a window of the program")
        return int(shown[-1])

    def stop(self):
        self.x.stop_program()
        self.program = None
        time.sleep(0.2)  # the X server cleans up after the program
        self.watcher.drain()

    def close(self):
        self.stop()
        self.watcher.close()
        self.x.close()


class WaylandSession:
    """Weston of the given output size, nested in Xvfb (the end-to-end tests' Wayland session),
    running one program at a time, started and ended as in Session; or another compositor's
    session of the end-to-end tests (`kind`, sway's). Wayland tells no client when a window is mapped: a run waits a fixed time
    after the start instead, and a start-up is timed to weston's first frame on its X11 window,
    which an idle weston draws only once a client's window shows."""

    def __init__(self, size, outdir, kind=wayland.WestonSession):
        name = kind.KIND[1]
        at = type("WaylandAt", (kind,), {"OUTPUT": size})
        self.w = at(os.path.join(outdir, f"{name}{size[0]}x{size[1]}"))
        # Xvfb first, then the compositor.
        self.servers = [p.pid for p in self.w.procs]
        self.program = None
        self.watcher = Watcher(self.w.env["DISPLAY"])
        self.output = None
        if kind is wayland.WestonSession:
            shown = self.w.run(["xdotool", "search", "--onlyvisible", "--name", ""]).split()
            if not shown:
                raise RuntimeError("weston shows no window on its X server")
            self.output = int(shown[0])

    def start(self, argv, timed=False):
        """Starts the program; timed, returns the seconds to weston's first frame after it."""
        damage = self.watcher.watch(self.output) if timed else None
        self.watcher.drain()
        started = time.monotonic()
        self.program = self.w.start(argv[0], args=argv[1:])
        if not timed:
            return None
        first = next(iter(self.watcher.damages(started + 20)), None)
        self.watcher.unwatch(damage)
        if first is None:
            raise RuntimeError(f"{argv[0]} showed nothing on weston within 20 s")
        return first[0] - started

    def stop(self):
        self.w.stop_program()
        self.program = None
        time.sleep(0.2)

    def close(self):
        self.stop()
        self.watcher.close()
        self.w.close()


def cpu_ns(pid):
    """Time on a CPU of every thread of the process so far, in nanoseconds (/proc schedstat)."""
    total = 0
    base = f"/proc/{pid}/task"
    for task in os.listdir(base):
        try:
            with open(f"{base}/{task}/schedstat") as f:
                total += int(f.read().split()[0])
        except (FileNotFoundError, ProcessLookupError):
            pass
    return total


def peak_rss_kib(pid):
    with open(f"/proc/{pid}/status") as f:
        for line in f:
            if line.startswith("VmHWM:"):
                return int(line.split()[1])
    raise RuntimeError("no VmHWM")


def spread(values):
    return min(values), statistics.median(values), max(values)


def fmt(values, unit="", digits=2):
    lo, mid, hi = spread(values)
    return f"{mid:.{digits}f}{unit} [{lo:.{digits}f}-{hi:.{digits}f}]"


def percentile(values, q):
    ordered = sorted(values)
    return ordered[min(len(ordered) - 1, int(round(q / 100 * (len(ordered) - 1))))]


class Bench:
    def __init__(self, args):
        self.args = args
        build = args.build
        self.game = [os.path.join(build, "ivrandel")]
        self.bench_game = os.path.join(build, "bench", "ivrandel_bench")
        self.naive = [os.path.join(build, "bench", "naive_window")]
        self.bare = os.path.join(build, "bench", "bare_window")
        for path in (self.game[0], self.bench_game, self.naive[0], self.bare):
            if not os.access(path, os.X_OK):
                sys.exit(f"bench_display: {path} is missing: build the project first (tools/build.sh {build})")
        self.outdir = tempfile.mkdtemp(prefix="bench-display-")

    def pairs(self, measure_a, measure_b):
        """Runs the two measurements in turn, `pairs` times, starting with either in turn."""
        a, b = [], []
        for i in range(self.args.pairs):
            order = [(measure_a, a), (measure_b, b)]
            if i % 2:
                order.reverse()
            for measure, into in order:
                into.append(measure())
        return a, b

    # CPU while playing.

    def cpu(self, session, argv, storm=False):
        """Percent of one core used by the program and by the X server over the measured span,
        from 1.5 s after its window is mapped."""
        session.start(argv)
        time.sleep(1.5)
        w = session.watcher
        pid, server = session.program.pid, session.server
        t0, p0, s0 = time.monotonic(), cpu_ns(pid), cpu_ns(server)
        end = t0 + self.args.seconds
        if storm:
            (x0, y0), (x1, y1) = STORM
            n = 0
            while time.monotonic() < end:
                # A zigzag across the corner, 30 moves a second, each to a new place.
                n += 1
                w.move(x0 + (n * 37) % (x1 - x0), y0 + (n * 23) % (y1 - y0))
                time.sleep(max(0.0, t0 + n / 30 - time.monotonic()))
        else:
            time.sleep(self.args.seconds)
        t1, p1, s1 = time.monotonic(), cpu_ns(pid), cpu_ns(server)
        session.stop()
        span = (t1 - t0) * 1e9
        return 100 * (p1 - p0) / span, 100 * (s1 - s0) / span

    def cpu_figures(self, session):
        print("CPU while playing, % of one core, program + X server (program, X server), "
              f"{self.args.seconds:g} s spans; {session.x.env['DISPLAY']} is "
              f"{self.size[0]}x{self.size[1]}", flush=True)
        for label, argv, storm in (
                ("one ball", [self.bench_game, "1"], False),
                ("two balls", [self.bench_game, "2"], False),
                ("two balls, pointer storm 30/s", [self.bench_game, "2"], True)):
            game, naive = self.pairs(lambda: self.cpu(session, argv, storm),
                                     lambda: self.cpu(session, self.naive, storm))
            g = [p + s for p, s in game]
            n = [p + s for p, s in naive]
            ratios = [a / b for a, b in zip(g, n)]
            print(f"  {label:30} game {fmt(g, ' %')} ({statistics.median(p for p, _ in game):.2f} + "
                  f"{statistics.median(s for _, s in game):.2f})   naive {fmt(n, ' %', 1)} "
                  f"({statistics.median(p for p, _ in naive):.1f} + {statistics.median(s for _, s in naive):.1f})",
                  flush=True)
            print(f"  {'':30} game / naive {fmt(ratios, '', 4)}  = 1/{1 / statistics.median(ratios):.1f}",
                  flush=True)

    # On Wayland.

    def cpu_all(self, session, argv, settle):
        """Percent of one core used by the program and by each display server of its session
        (the X server; or weston and the Xvfb that it draws into), from `settle` seconds after
        the start, as [program, server...]."""
        session.start(argv)
        time.sleep(settle)
        pids = [session.program.pid] + (session.servers if isinstance(session, WaylandSession) else [session.server])
        t0, c0 = time.monotonic(), [cpu_ns(p) for p in pids]
        time.sleep(self.args.seconds)
        t1, c1 = time.monotonic(), [cpu_ns(p) for p in pids]
        session.stop()
        span = (t1 - t0) * 1e9
        return [100 * (b - a) / span for a, b in zip(c0, c1)]

    def wayland_figures(self):
        """The game on weston against the same game on X11, at two sizes, the four sessions alive
        at once and the runs taking turns."""
        sizes = ((1280, 800), (2560, 1600))
        sessions = {}
        try:
            for size in sizes:
                sessions[("x11", size)] = Session(size, self.outdir)
                sessions[("wayland", size)] = WaylandSession(size, self.outdir)
            print("On Wayland: CPU while playing, % of one core, program + servers (program + Xvfb + weston "
                  "on Wayland; program + X server on X11), pointer parked, "
                  f"{self.args.seconds:g} s spans, the four sessions taking turns:", flush=True)
            keys = list(sessions)
            # The floor of a Wayland client on this compositor: weston's demo of a small ball moved
            # at every frame, of which only the places are damaged, taking turns with the game.
            floor = shutil.which("weston-simple-damage")
            for label, argv in (("one ball", [self.bench_game, "1"]), ("two balls", [self.bench_game, "2"])):
                runs = {key: [] for key in keys}
                demo = []
                for i in range(self.args.pairs):
                    # Each round in another order, so that no session always comes first.
                    order = keys[i % len(keys):] + keys[:i % len(keys)]
                    if i % 2:
                        order.reverse()
                    for key in order:
                        settle = 2.5 if key[0] == "wayland" else 1.5
                        runs[key].append(self.cpu_all(sessions[key], argv, settle))
                    if floor and label == "one ball":
                        demo.append(self.cpu_all(sessions[("wayland", sizes[0])], [floor], 2.5))
                for size in sizes:
                    w, x = runs[("wayland", size)], runs[("x11", size)]
                    wt, xt = [sum(r) for r in w], [sum(r) for r in x]

                    def parts(rs):
                        return " + ".join(f"{statistics.median(r[i] for r in rs):.2f}" for i in range(len(rs[0])))
                    print(f"  {label:9} {size[0]}x{size[1]}  wayland {fmt(wt, ' %')} ({parts(w)})   x11 "
                          f"{fmt(xt, ' %')} ({parts(x)})   wayland / x11 {fmt([a / b for a, b in zip(wt, xt)])}",
                          flush=True)
                if demo:
                    x = [sum(r) for r in runs[("x11", sizes[0])]]
                    print(f"  {'':9} 1280x800  weston-simple-damage {fmt([sum(r) for r in demo], ' %')} "
                          f"({parts(demo)})   / game on x11 {fmt([sum(a) / b for a, b in zip(demo, x)])}",
                          flush=True)
                small = [sum(r) for r in runs[("wayland", sizes[0])]]
                large = [sum(r) for r in runs[("wayland", sizes[1])]]
                print(f"  {label:9} wayland 2560x1600 / 1280x800 {fmt([b / a for a, b in zip(small, large)])}",
                      flush=True)
        finally:
            for session in sessions.values():
                session.close()

    def size_figures(self):
        """The same two-ball game on the smallest and the largest screen, taking turns."""
        small = Session((640, 480), self.outdir)
        large = Session((3840, 2160), self.outdir)
        try:
            argv = [self.bench_game, "2"]
            a, b = self.pairs(lambda: sum(self.cpu(small, argv)), lambda: sum(self.cpu(large, argv)))
        finally:
            small.close()
            large.close()
        ratios = [y / x for x, y in zip(a, b)]
        print("Cost with the screen's size, two balls, program + X server:")
        print(f"  640x480 {fmt(a, ' %')}   3840x2160 {fmt(b, ' %')}   3840x2160 / 640x480 {fmt(ratios)}",
              flush=True)

    # The balls' cadence as the X server sees it.

    def frames(self, session, argv):
        """The periods between the frames the X server was given, in ms of server time: damage
        reported within 4 ms of the last is the same frame."""
        session.start(argv)
        time.sleep(1.0)
        w = session.watcher
        damage = w.watch(session.window())
        stamps = [stamp for _, stamp, _ in w.damages(time.monotonic() + self.args.seconds)]
        w.unwatch(damage)
        session.stop()
        starts, last = [], None
        for stamp in stamps:
            if last is None or stamp - last > 4:
                starts.append(stamp)
            last = stamp
        return [b - a for a, b in zip(starts, starts[1:])]

    def cadence_figures(self, session):
        print("Served period of the balls' steps as the X server sees them (damage events), ms "
              "(median of runs; [min-max] over runs):", flush=True)
        for label, argv in (("one ball", [self.bench_game, "1"]), ("two balls", [self.bench_game, "2"])):
            game, base = self.pairs(lambda: self.frames(session, argv),
                                    lambda: self.frames(session, [self.bare, "tick"]))

            def stats(runs):
                return ([statistics.median(r) for r in runs], [percentile(r, 99) for r in runs],
                        [max(r) for r in runs])
            gm, gp, gx = stats(game)
            bm, bp, bx = stats(base)
            print(f"  {label:10} game  median {fmt(gm, '', 1)}  p99 {fmt(gp, '', 1)}  max {fmt(gx, '', 1)}")
            print(f"  {'':10} base  median {fmt(bm, '', 1)}  p99 {fmt(bp, '', 1)}  max {fmt(bx, '', 1)}")
            print(f"  {'':10} game / base: median {fmt([a / b for a, b in zip(gm, bm)])}  "
                  f"p99 {fmt([a / b for a, b in zip(gp, bp)])}  max {fmt([a / b for a, b in zip(gx, bx)])}",
                  flush=True)

    # Start-up and memory.

    def startup(self, session, argv):
        took = session.start(argv)
        time.sleep(1.0)
        peak = peak_rss_kib(session.program.pid)
        session.stop()
        return took * 1000, peak / 1024

    def startup_figures(self, session):
        game, bare = self.pairs(lambda: self.startup(session, self.game), lambda: self.startup(session, [self.bare]))
        print("Start-up to the first window mapped (the welcome window; the bare window), and peak RSS 1 s later:")
        print(f"  start-up  welcome {fmt([g for g, _ in game], ' ms', 1)}   bare Qt window "
              f"{fmt([b for b, _ in bare], ' ms', 1)}   ratio {fmt([g[0] / b[0] for g, b in zip(game, bare)])}")
        print(f"  peak RSS  welcome {fmt([g for _, g in game], ' MiB', 1)}   bare Qt window "
              f"{fmt([b for _, b in bare], ' MiB', 1)}   ratio {fmt([g[1] / b[1] for g, b in zip(game, bare)])}",
              flush=True)

    def wayland_startup(self, session):
        took = session.start(self.game, timed=True)
        time.sleep(1.0)
        peak = peak_rss_kib(session.program.pid)
        session.stop()
        return took * 1000, peak / 1024

    def wayland_startup_figures(self):
        """The game's start on weston against its start on X11, the two sessions taking turns."""
        openbox = Session(self.size, self.outdir)
        weston = WaylandSession(self.size, self.outdir)
        try:
            on_x11, on_wayland = self.pairs(lambda: self.startup(openbox, self.game),
                                            lambda: self.wayland_startup(weston))
        finally:
            weston.close()
            openbox.close()
        print("Start-up of the game on Wayland (weston, to its first frame with the welcome window) against X11 "
              "(Xvfb + openbox, to the welcome window's map), and peak RSS 1 s later:")
        print(f"  start-up  weston {fmt([w for w, _ in on_wayland], ' ms', 1)}   x11 "
              f"{fmt([x for x, _ in on_x11], ' ms', 1)}   weston / x11 "
              f"{fmt([w[0] / x[0] for w, x in zip(on_wayland, on_x11)])}")
        print(f"  peak RSS  weston {fmt([w for _, w in on_wayland], ' MiB', 1)}   x11 "
              f"{fmt([x for _, x in on_x11], ' MiB', 1)}   weston / x11 "
              f"{fmt([w[1] / x[1] for w, x in zip(on_wayland, on_x11)])}", flush=True)
        self.sway_figures()

    def sway_figures(self):
        """The game window open (one ball, the pointer parked) on sway, which tiles it, against
        weston, which maximises it: CPU of the program and of the compositor over the same spans,
        the two sessions alive at once and the runs taking turns."""
        if not shutil.which("sway"):
            print("  sway is not installed: no figure on sway (tools/setup.sh installs it)", flush=True)
            return
        weston = WaylandSession(self.size, self.outdir)
        sway = WaylandSession(self.size, self.outdir, kind=wayland.SwaySession)
        try:
            argv = [self.bench_game, "1"]
            on_sway, on_weston = self.pairs(lambda: self.cpu_all(sway, argv, 2.5),
                                            lambda: self.cpu_all(weston, argv, 2.5))
        finally:
            sway.close()
            weston.close()
        # cpu_all gives [program, Xvfb, compositor].
        print(f"The game window open on sway against weston, % of one core over {self.args.seconds:g} s spans "
              "(program; compositor), taking turns:")
        print(f"  program sway {fmt([r[0] for r in on_sway], ' %')}   weston {fmt([r[0] for r in on_weston], ' %')}"
              f"   sway / weston {fmt([a[0] / b[0] for a, b in zip(on_sway, on_weston)])};   compositor sway "
              f"{fmt([r[2] for r in on_sway], ' %')}   weston {fmt([r[2] for r in on_weston], ' %')}   sway / weston "
              f"{fmt([a[2] / b[2] for a, b in zip(on_sway, on_weston)])}", flush=True)

    # From the pointer to the screen.

    def latency(self, session, argv, target, neutral):
        """From the pointer's motion onto the target, from a place off every control, to the first
        damage of the score box, which is repainted with the target's old and new places."""
        session.start(argv)
        window = session.window()
        time.sleep(1.0)
        w = session.watcher
        ox, oy = w.origin(window)
        w.move(ox + neutral[0], oy + neutral[1])
        time.sleep(0.3)
        damage = w.watch(window)
        w.drain()
        x, y, width, height = target
        sx, sy, sw, sh = SCORE_BOX
        t0 = time.monotonic()
        w.move(ox + x + width // 2, oy + y + height // 2)
        took = None
        for at, _, (dx, dy, dw, dh) in w.damages(t0 + 2.0):
            if dx < sx + sw and sx < dx + dw and dy < sy + sh and sy < dy + dh:
                took = at - t0
                break
        w.unwatch(damage)
        session.stop()
        if took is None:
            raise RuntimeError(f"{argv[0]}: no repaint after the pointer reached the target")
        return took * 1000

    def latency_figures(self, session):
        game, bare = self.pairs(lambda: self.latency(session, [self.bench_game, "1"], TARGET_START, NEUTRAL),
                                lambda: self.latency(session, [self.bare, "follow"], TARGET_START, (600, 450)))
        print("Pointer motion onto the target to the target drawn at its new place (first damage of "
              "the repainted score box):")
        print(f"  game {fmt(game, ' ms')}   bare Qt window {fmt(bare, ' ms')}   ratio "
              f"{fmt([g / b for g, b in zip(game, bare)])}", flush=True)

    def run(self):
        with open("/proc/loadavg") as f:
            load = f.read().split()[:3]
        print(f"bench_display: {self.args.pairs} pairs a figure, taking turns; load average "
              f"{' '.join(load)} on {os.cpu_count()} CPUs", flush=True)
        self.size = (1280, 800)
        session = Session(self.size, self.outdir)
        try:
            self.startup_figures(session)
            self.cpu_figures(session)
            self.cadence_figures(session)
            self.latency_figures(session)
        finally:
            session.close()
        self.size_figures()
        self.wayland_startup_figures()
        self.wayland_figures()
        with open("/proc/loadavg") as f:
            print(f"load average at the end {' '.join(f.read().split()[:3])}")


def main():
    parser = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    parser.add_argument("build", nargs="?", default=os.path.join(os.path.dirname(os.path.abspath(__file__)), "..",
                                                                   "build"))
    parser.add_argument("--pairs", type=int, default=5, help="pairs of runs a figure (at least 5)")
    parser.add_argument("--seconds", type=float, default=3.0, help="span of each CPU and cadence run")
    parser.add_argument("--only", choices=["startup", "cpu", "cadence", "latency", "size", "wayland",
                                           "wayland_startup"])
    args = parser.parse_args()
    bench = Bench(args)
    if args.only:
        bench.size = (1280, 800)
        if args.only in ("size", "wayland", "wayland_startup"):
            getattr(bench, args.only + "_figures")()
            return
        session = Session(bench.size, bench.outdir)
        try:
            getattr(bench, args.only + "_figures")(session)
        finally:
            session.close()
        return
    bench.run()


if __name__ == "__main__":
    main()

"""A real X server for end-to-end tests: Xvfb with the openbox window manager, the program under
test, and the player's means: the pointer through xdotool, the screen through ImageMagick.

Every session is a desktop session of its own, as a player's login gives one (Desktop): nothing in
it reaches the machine's session bus, its user's runtime folder or its configuration."""

import json
import os
import re
import shutil
import subprocess
import sys
import tempfile
import time

from PIL import Image


# What the machine's environment may hold of another session, which a test's session replaces or
# goes without.
FOREIGN = ("DISPLAY", "WAYLAND_DISPLAY", "QT_QPA_PLATFORM", "XDG_SESSION_TYPE", "XDG_CURRENT_DESKTOP",
           "XDG_SESSION_DESKTOP", "DESKTOP_SESSION", "DBUS_SESSION_BUS_ADDRESS", "AT_SPI_BUS_ADDRESS",
           "XDG_RUNTIME_DIR", "XDG_CONFIG_HOME", "XDG_DATA_HOME", "XDG_CACHE_HOME", "XDG_STATE_HOME",
           "SESSION_MANAGER", "XAUTHORITY")


def limiter(limits):
    """What a child runs before the program to set its resource limits, or None for none."""
    if not limits:
        return None
    import resource

    def apply():
        for which, (soft, hard) in limits:
            resource.setrlimit(which, (soft, hard))
    return apply


def stop(procs):
    """Ends the processes, the last started first: each is asked, then killed if it lingers."""
    for p in reversed(procs):
        if p.poll() is None:
            p.terminate()
            try:
                p.wait(5)
            except subprocess.TimeoutExpired:
                p.kill()
        p.wait()


class Desktop:
    """What a login gives a desktop session: a runtime folder of its own (mode 0700), a session bus
    of its own (dbus-daemon, ended with the session; the accessibility bus starts on it when asked),
    configuration, data and cache folders of its own, and the variables a desktop sets. Made before
    the display server, so that everything started in the session shares them."""

    def __init__(self, outdir, kind, name):
        self.home = tempfile.mkdtemp(prefix="ivrandel-session-")
        self.runtime = os.path.join(self.home, "runtime")
        os.mkdir(self.runtime, 0o700)
        self.env = {k: v for k, v in os.environ.items() if k not in FOREIGN}
        self.env.update(XDG_RUNTIME_DIR=self.runtime, XDG_SESSION_TYPE=kind, XDG_CURRENT_DESKTOP=name,
                        XDG_SESSION_DESKTOP=name, DESKTOP_SESSION=name)
        for variable, folder in (("XDG_CONFIG_HOME", "config"), ("XDG_DATA_HOME", "data"),
                                 ("XDG_CACHE_HOME", "cache"), ("XDG_STATE_HOME", "state")):
            self.env[variable] = os.path.join(self.home, folder)
            os.mkdir(self.env[variable], 0o700)
        self.bus = subprocess.Popen(
            ["dbus-daemon", "--session", "--nofork", "--nopidfile", "--print-address=1",
             f"--address=unix:path={self.runtime}/bus"],
            env=self.env, stdout=subprocess.PIPE, stderr=open(os.path.join(outdir, "dbus.log"), "a"), text=True)
        address = self.bus.stdout.readline().strip()
        if not address:
            self.close()
            raise RuntimeError(f"dbus-daemon gave no session bus address (status {self.bus.poll()})")
        self.env["DBUS_SESSION_BUS_ADDRESS"] = address

    def close(self):
        """Ends the bus, and with it what it started (the accessibility bus), and removes the
        session's folders."""
        if self.bus.poll() is None:
            self.bus.terminate()
            try:
                self.bus.wait(5)
            except subprocess.TimeoutExpired:
                self.bus.kill()
                self.bus.wait()
        self.bus.stdout.close()
        shutil.rmtree(self.home, ignore_errors=True)


class XSession:
    KIND = ("x11", "openbox")

    def __init__(self, outdir, size=(1280, 800)):
        self.outdir = outdir
        os.makedirs(outdir, exist_ok=True)
        self.log = open(os.path.join(outdir, "moves.log"), "w")
        self.procs = []
        self.desktop = Desktop(outdir, *self.KIND)
        self.program = None
        self.direct = None
        self.on_failure = []
        for attempt in range(3):
            try:
                number = self.start_x(size)
                break
            except RuntimeError as e:
                # Seen once in a while on a loaded machine: openbox ends at once, saying nothing.
                self.say(f"{e}; again")
                self.stop_x()
        else:
            self.desktop.close()
            raise RuntimeError("no X server with openbox after three tries")
        self.say(f"X server on :{number} with {self.KIND[1]}")

    def start_xvfb(self, size):
        """Starts Xvfb on a display number of its own choosing and returns that number."""
        read_fd, write_fd = os.pipe()
        xvfb = subprocess.Popen(
            ["Xvfb", "-displayfd", str(write_fd), "-screen", "0", f"{size[0]}x{size[1]}x24", "-nolisten", "tcp"],
            env=self.desktop.env, pass_fds=[write_fd], stdout=subprocess.DEVNULL, stderr=open(os.path.join(self.outdir, "xvfb.log"), "a"))
        os.close(write_fd)
        self.procs.append(xvfb)
        with os.fdopen(read_fd) as pipe:
            number = pipe.readline().strip()
        if not number:
            raise RuntimeError(f"Xvfb did not start (status {xvfb.poll()})")
        return number

    # Whether the window manager takes a window's word (its Motif hints) that it may not be
    # minimised or maximised: openbox offers both all the same.
    HONOURS_HINTS = False
    # The window manager's shortcut that un-maximises the focused window, if the test uses it.
    UNMAXIMISE = None

    def start_x(self, size):
        number = self.start_xvfb(size)
        self.env = dict(self.desktop.env, DISPLAY=":" + number)
        name = self.KIND[1]
        wm = self.start_wm(open(os.path.join(self.outdir, f"{name}.log"), "a"))
        self.procs.append(wm)
        end = time.monotonic() + 30
        while "_NET_SUPPORTING_WM_CHECK(WINDOW)" not in self.run(["xprop", "-root"]):
            if wm.poll() is not None or time.monotonic() > end:
                raise RuntimeError(f"{name} did not start on :{number} (status {wm.poll()})")
            time.sleep(0.05)
        return number

    def start_wm(self, log):
        return subprocess.Popen(["openbox", "--sm-disable"], env=self.env, stdout=subprocess.DEVNULL, stderr=log)

    def stop_x(self):
        stop(self.procs)
        self.procs = []

    # The session's own housekeeping.

    def say(self, line):
        self.log.write(f"{time.monotonic():10.3f} {line}\n")
        self.log.flush()

    def run(self, argv, check=False):
        done = subprocess.run(argv, env=self.env, capture_output=True, text=True)
        if check and done.returncode != 0:
            raise RuntimeError(f"{' '.join(argv)}: {done.stderr.strip()}")
        return done.stdout

    def wait(self, ready, timeout, what):
        end = time.monotonic() + timeout
        while time.monotonic() < end:
            if ready():
                return
            time.sleep(0.05)
        raise AssertionError(what)

    def close(self):
        if self.direct:
            self.direct.close()
        if self.program and self.program.poll() is None:
            self.program.kill()
            self.program.wait()
        self.stop_x()
        self.desktop.close()
        self.log.close()

    # The program.

    def start(self, binary, limits=(), env=None):
        """Starts the program, with resource limits of its own (pairs of a resource.RLIMIT_* and
        its soft and hard limits, as `ulimit` sets them in a shell that starts it) and variables
        of its own added to the session's."""
        self.program = subprocess.Popen([binary], env=dict(self.env, **(env or {})),
                                        stdout=open(os.path.join(self.outdir, "program.out"), "w"),
                                        stderr=subprocess.STDOUT, preexec_fn=limiter(limits))
        self.say(f"started {binary}" + "".join(f" limit {r}={v}" for r, v in limits))
        return self.program

    def said(self):
        """What the program wrote on its standard output and error."""
        with open(os.path.join(self.outdir, "program.out")) as out:
            return out.read()

    def exit_status(self, timeout=10):
        try:
            return self.program.wait(timeout)
        except subprocess.TimeoutExpired:
            return None

    # Windows.

    def windows(self, title):
        """The program's shown windows of that title: its own client windows, those that carry its
        process id (_NET_WM_PID), not a window manager's frames, which may carry their client's
        title (mutter's decorations on X11 are windows of another client, mutter-x11-frames). A
        window that goes while xdotool walks the tree makes it fail with an X error: then it walks
        it again."""
        argv = ["xdotool", "search", "--all", "--onlyvisible", "--name", f"^{title}$"]
        if self.program:
            argv[3:3] = ["--pid", str(self.program.pid)]
        for _ in range(5):
            done = subprocess.run(argv, env=self.env, capture_output=True, text=True)
            if not done.stderr.strip():
                break
            self.say(f"xdotool search: {done.stderr.strip()}")
        return [int(w) for w in done.stdout.split()]

    def wait_window(self, title, count=1, timeout=15):
        self.wait(lambda: len(self.windows(title)) >= count, timeout, f"no window {title!r} appeared")
        return self.windows(title)

    def geometry(self, window):
        """The window's client rectangle on the screen: x, y, width, height (frame excluded)."""
        out = self.run(["xwininfo", "-id", str(window)], check=True)
        info = dict(line.strip().split(":", 1) for line in out.splitlines() if ":" in line)
        return (int(info["Absolute upper-left X"]), int(info["Absolute upper-left Y"]),
                int(info["Width"]), int(info["Height"]))

    def activate(self, window):
        self.run(["xdotool", "windowactivate", "--sync", str(window)], check=True)
        self.say(f"activate {window}")

    def active_window(self):
        out = self.run(["xdotool", "getactivewindow"]).strip()
        return int(out) if out else None

    # The player's means.

    def move(self, x, y):
        self.run(["xdotool", "mousemove", str(int(x)), str(int(y))], check=True)
        self.say(f"move {int(x)} {int(y)}")

    def click(self, x, y):
        self.run(["xdotool", "mousemove", str(int(x)), str(int(y)), "click", "1"], check=True)
        self.say(f"click {int(x)} {int(y)}")

    def key(self, keys):
        self.run(["xdotool", "key", keys], check=True)
        self.say(f"key {keys}")

    def display(self):
        """A straight connection to the X server, for grabs and moves at the game's pace."""
        if not self.direct:
            import xdirect
            self.direct = xdirect.Display(self.env["DISPLAY"])
        return self.direct

    def screenshot(self, name):
        path = os.path.join(self.outdir, name + ".png")
        self.run(["import", "-silent", "-window", "root", path], check=True)
        self.say(f"screenshot {path}")
        return Image.open(path).convert("RGB")


class WaylandSession(XSession):
    """A Wayland session: weston's desktop shell, nested by its x11 backend in an Xvfb larger than
    its output, so that the player's means stay X's (xdotool and XTest for the pointer and the
    keys, grabs of the X screen for what it shows) while the program runs natively on Wayland.
    Weston's output lies at the top-left corner of the X screen, one pixel for one. Wayland tells
    no client where a window stands: the tests find windows on the screen by their pictures."""

    OUTPUT = (1280, 800)
    BACKGROUND = (0x20, 0x40, 0x60)
    CONFIG = """[core]
idle-time=0
[shell]
panel-position=none
background-color=0xff204060
animation=none
close-animation=none
startup-animation=none
focus-animation=none
locking=false
"""

    KIND = ("wayland", "weston")

    def __init__(self, outdir, size=None):
        super().__init__(outdir, size=(self.OUTPUT[0] + 120, self.OUTPUT[1] + 100))

    def start_x(self, size):
        number = self.start_xvfb(size)
        # The X server is only the compositor's output and the player's means: the session, the
        # program's, is Wayland's.
        self.env = dict(self.desktop.env, DISPLAY=":" + number, XDG_SESSION_TYPE="x11")
        self.runtime = self.desktop.runtime
        socket = f"wayland-ivrandel-{number}"
        self.program_env = dict(self.env, WAYLAND_DISPLAY=socket, XDG_SESSION_TYPE="wayland")
        # The program sees a Wayland session only: were it to open an X window, the test would
        # not find it.
        self.program_env.pop("DISPLAY")
        name = self.KIND[1]
        compositor = self.start_compositor(number, socket, open(os.path.join(self.outdir, f"{name}.log"), "a"))
        self.procs.append(compositor)
        end = time.monotonic() + 30
        while not self.desktop_shown():
            if compositor.poll() is not None or time.monotonic() > end:
                raise RuntimeError(f"{name} did not start on :{number} (status {compositor.poll()})")
            time.sleep(0.1)
        self.enter()
        return number

    def start_compositor(self, number, socket, log):
        config = os.path.join(self.outdir, "weston.ini")
        with open(config, "w") as f:
            f.write(self.CONFIG)
        return subprocess.Popen(
            ["weston", "--backend=x11-backend.so", f"--width={self.OUTPUT[0]}", f"--height={self.OUTPUT[1]}",
             f"--socket={socket}", "--use-pixman", f"--config={config}"],
            env=self.env, stdout=subprocess.DEVNULL, stderr=log)

    def socket_made(self):
        return os.path.exists(os.path.join(self.runtime, self.program_env["WAYLAND_DISPLAY"]))

    def desktop_shown(self):
        """Weston's window is up and its shell has painted the background."""
        if not self.socket_made() or not self.run(["xdotool", "search", "--class", "^weston"]).strip():
            return False
        return self.display().grab().pixel(self.OUTPUT[0] // 2, self.OUTPUT[1] // 2) == self.BACKGROUND

    def stop_x(self):
        if self.direct:
            self.direct.close()
            self.direct = None
        super().stop_x()
        # A socket left by a weston that did not start stands in the way of the next try.
        if os.path.isdir(self.desktop.runtime):
            for name in os.listdir(self.desktop.runtime):
                if name.startswith("wayland-"):
                    os.remove(os.path.join(self.desktop.runtime, name))

    def enter(self, x=None, y=None):
        """Takes the pointer out of weston's window and back in. Weston's x11 backend moves its
        pointer by the differences between the X pointer's places, and learns its true place only
        when the X pointer enters its window."""
        self.run(["xdotool", "mousemove", str(self.OUTPUT[0] + 60), str(self.OUTPUT[1] + 50)], check=True)
        time.sleep(0.05)
        x = self.OUTPUT[0] - 1 if x is None else x
        y = self.OUTPUT[1] - 1 if y is None else y
        self.run(["xdotool", "mousemove", str(int(x)), str(int(y))], check=True)
        time.sleep(0.05)

    def geometry(self, window):
        """A window is the client rectangle that the test found on the screen."""
        return window

    def start(self, binary, limits=(), env=None):
        self.program = subprocess.Popen([binary], env=dict(self.program_env, **(env or {})),
                                        stdout=open(os.path.join(self.outdir, "program.out"), "w"),
                                        stderr=subprocess.STDOUT, preexec_fn=limiter(limits))
        self.say(f"started {binary} on Wayland" + "".join(f" limit {r}={v}" for r, v in limits))
        return self.program

    def click(self, x, y):
        self.enter(x, y)
        self.run(["xdotool", "click", "1"], check=True)
        self.say(f"click {int(x)} {int(y)}")

    def key(self, keys):
        # X sends keys to the window under the pointer: weston's.
        self.run(["xdotool", "key", keys], check=True)
        self.say(f"key {keys}")

    def rest_pointer(self):
        """Leaves weston's pointer, which weston draws into its output, at its bottom-right
        corner, clear of the windows' middles."""
        self.enter()

    # What the compositor gives the player: its decoration of the windows it decorates (the
    # toolkit's own, on weston), its window switcher and its shortcuts.

    def decorations(self, program, top):
        """The title bars that the welcome window, whose top edge is seen at `top`, may have here,
        most likely first (wayland.Program.menu_height takes the one it sees): each a dict of the
        title bar's height and the middles of its close and minimise buttons, counted from the
        window's right edge and the title bar's top."""
        return (BRADIENT,)

    # The shortcut that un-maximises the focused window, and the one that minimises it (weston
    # has none).
    UNMAXIMISE = "super+shift+m"
    MINIMISE = None
    # Whether the compositor lets a program bring its own window forward (xdg-activation), in
    # place; where not, the program maps the window anew.
    ACTIVATES = False

    def switch(self, tabs):
        """Holds the switcher's modifier and presses Tab `tabs` times: the window selected last
        comes forward when the modifier is released. Weston's goes from the top down."""
        self.enter()
        self.run(["xdotool", "keydown", "super"] + ["key", "Tab"] * tabs + ["keyup", "super"], check=True)
        self.say(f"super and {tabs} tabs")

    def find(self, picture, frame=None):
        """The places on the screen where the picture (a player.Picture) stands, whole or nearly."""
        frame = frame or self.display().grab(time.monotonic())
        rgb = frame.image().tobytes()
        return picture.find(rgb, frame.width, frame.height, max(3, len(picture.probes) - 3))

    def screenshot(self, name):
        path = os.path.join(self.outdir, name + ".png")
        self.run(["import", "-silent", "-window", "root", "-crop",
                  f"{self.OUTPUT[0]}x{self.OUTPUT[1]}+0+0", path], check=True)
        self.say(f"screenshot {path}")
        return Image.open(path).convert("RGB")


# The toolkit's decorations of its Wayland windows, where the compositor leaves them to it: its
# plain one (bradient), and the GNOME-like one (adwaita) that it prefers in a GNOME session where
# it has one, with the buttons that GNOME's settings ask for (through the desktop portal): GNOME's
# own, a close button alone, to the right.
BRADIENT = {"bar": 30, "close": (14, 15), "minimise": (14 + 2 * 23, 15)}
ADWAITA = {"bar": 38, "close": (23, 19)}


class MutterSession(WaylandSession):
    """A GNOME session's compositor: mutter, nested in the Xvfb as a window of its own at its
    top-left corner, with its output of the same size. It decorates no Wayland window (the
    toolkit draws its own) and paints a blue gradient behind the windows."""

    KIND = ("wayland", "GNOME")
    # A nested compositor painting with software GL passes a move on to the program and the
    # program's frame on to the screen a good deal later than weston does (up to a quarter
    # second under load): the player foresees the balls that far.
    REACTION = 0.25
    UNMAXIMISE = "super+Down"
    MINIMISE = "super+h"
    ACTIVATES = True

    def start_compositor(self, number, socket, log):
        # The session's settings, from a key file of its own, ask for no animations (mutter
        # without GNOME's shell animates a minimise all the same).
        settings = os.path.join(self.desktop.env["XDG_CONFIG_HOME"], "glib-2.0", "settings")
        os.makedirs(settings, exist_ok=True)
        with open(os.path.join(settings, "keyfile"), "w") as f:
            f.write("[org/gnome/desktop/interface]\nenable-animations=false\n")
        # Nested in Xvfb (software GL), mutter's painting goes wrong in two ways, which its own
        # paint switches mend. It redraws only what changed into a back buffer that may hold an
        # older frame than it thinks: a part that did not change shows a stale picture of itself
        # for a second or more (a score already changed read as before); it redraws the whole
        # output each frame instead. And it paces its frames by swap events that do not always
        # come: a minimise animation stalled half way, the window drawn shrunk and still seen;
        # it paces them by its own clock instead.
        env = dict(self.env, MUTTER_DEBUG_DUMMY_MODE_SPECS=f"{self.OUTPUT[0]}x{self.OUTPUT[1]}",
                   GSETTINGS_BACKEND="keyfile", CLUTTER_PAINT="disable-clipped-redraws,disable-swap-events")
        return subprocess.Popen(["mutter", "--nested", "--wayland", "--no-x11", f"--wayland-display={socket}"],
                                env=env, stdout=log, stderr=subprocess.STDOUT)

    def desktop_shown(self):
        if not self.socket_made() or '"mutter"' not in self.run(["xwininfo", "-root", "-children"]):
            return False
        return self.display().grab().pixel(self.OUTPUT[0] // 2, self.OUTPUT[1] // 2) != (0, 0, 0)

    def start_x(self, size):
        number = super().start_x(size)
        self.start_portal()
        return number

    def start_portal(self):
        """The desktop portal, as a GNOME session has it on its bus (xdg-desktop-portal with GNOME's
        backend): the toolkit's GNOME-like decoration asks it for GNOME's settings, the buttons of a
        title bar among them, and shows none without it. Like a GNOME session, this one tells its
        bus the compositor's display for the services that the bus starts; the first question
        starts the portal."""
        self.run(["dbus-send", "--session", "--print-reply", "--dest=org.freedesktop.DBus", "/org/freedesktop/DBus",
                  "org.freedesktop.DBus.UpdateActivationEnvironment",
                  f"dict:string:string:WAYLAND_DISPLAY,{self.program_env['WAYLAND_DISPLAY']}"], check=True)
        done = subprocess.run(["dbus-send", "--session", "--print-reply", "--reply-timeout=30000",
                               "--dest=org.freedesktop.portal.Desktop", "/org/freedesktop/portal/desktop",
                               "org.freedesktop.portal.Settings.Read",
                               "string:org.gnome.desktop.wm.preferences", "string:button-layout"],
                              env=self.env, capture_output=True, text=True)
        layout = re.search(r'string "([^"]*)"', done.stdout)
        if done.returncode != 0 or not layout:
            raise RuntimeError("the desktop portal (xdg-desktop-portal, xdg-desktop-portal-gnome) told no button "
                               f"layout: {done.stderr.strip() or done.stdout.strip()}")
        self.say(f"the desktop portal's button layout: {layout.group(1)}")

    def decorations(self, program, top):
        return (ADWAITA, BRADIENT)

    def switch(self, tabs):
        """Mutter's switcher, without a shell, shows no list: alt+Tab goes through the windows from
        the top down."""
        self.enter()
        self.run(["xdotool", "keydown", "alt"] + ["key", "Tab"] * tabs + ["keyup", "alt"], check=True)
        self.say(f"alt and {tabs} tabs")


class KWinSession(WaylandSession):
    """A KDE Plasma session's compositor: kwin_wayland, nested in the Xvfb as a window of its own
    at its top-left corner, with no shell (the desktop is black). It draws Breeze's decoration on
    the windows that have none of their own. Its scripting interface on the session bus tells
    each window's caption, state, place and stacking (stacking())."""

    KIND = ("wayland", "KDE")
    REACTION = MutterSession.REACTION
    UNMAXIMISE = "super+Page_Up"
    MINIMISE = "super+Page_Down"
    ACTIVATES = True
    MARK = "ivrandel-window"

    def start_compositor(self, number, socket, log):
        # The packaged binary carries a file capability that some containers refuse to execute;
        # a copy carries none. Its own platform plugin wants the name kept.
        folder = os.path.join(self.desktop.home, "bin")
        os.makedirs(folder, exist_ok=True)
        binary = os.path.join(folder, "kwin_wayland")
        shutil.copy(shutil.which("kwin_wayland"), binary)
        self.kwin_log = log.name
        env = dict(self.env, KWIN_COMPOSE="Q", QT_LOGGING_RULES="kwin_scripting.debug=true")
        return subprocess.Popen(
            [binary, "--x11-display", self.env["DISPLAY"], "--socket", socket,
             "--width", str(self.OUTPUT[0]), "--height", str(self.OUTPUT[1]), "--no-lockscreen", "--no-kactivities"],
            env=env, stdout=log, stderr=subprocess.STDOUT)

    def desktop_shown(self):
        if not self.socket_made() or "KDE Wayland Compositor" not in self.run(["xwininfo", "-root", "-children"]):
            return False
        return "true" in self.run(["dbus-send", "--session", "--print-reply", "--dest=org.freedesktop.DBus",
                                   "/org/freedesktop/DBus", "org.freedesktop.DBus.NameHasOwner", "string:org.kde.KWin"])

    def decorations(self, program, top):
        """Breeze's title bar, as high as KWin tells (a pixel less in Plasma 6 than in 5): from the
        top of the welcome window's frame to its surface."""
        [welcome] = self.stacking("Ivrandel")
        return ({"bar": welcome["surface"][1] - welcome["frame"][1], "close": (18, 17.5), "minimise": (79, 17.5)},)

    def switch(self, tabs):
        """KWin's switcher goes through the windows from the most recently active."""
        self.enter()
        self.run(["xdotool", "keydown", "alt"] + ["key", "Tab"] * tabs + ["keyup", "alt"], check=True)
        self.say(f"alt and {tabs} tabs")

    def script_path(self, number):
        """The object path of the script that loadScript numbered: KWin has put it at /<number>, and
        later under /Scripting as Script<number>; the path is found among the children of each."""
        for parent, node in (("/Scripting", f"Script{number}"), ("/", number)):
            xml = self.run(["dbus-send", "--session", "--print-reply=literal", "--dest=org.kde.KWin", parent,
                            "org.freedesktop.DBus.Introspectable.Introspect"])
            if re.search(f'<node name="{re.escape(node)}"', xml):
                return parent.rstrip("/") + "/" + node
        raise RuntimeError(f"KWin shows no object for its script {number}, neither /Scripting/Script{number} nor /{number}")

    def stacking(self, title=None):
        """KWin's windows from the bottom of its stacking to the top, each a dict of its caption,
        whether it is minimised and active, its frame and its surface (x, y, width, height); only
        those whose caption starts with the title, if given. A script loaded into KWin prints
        them to its log, each line marked with the call's own number."""
        self.calls = getattr(self, "calls", 0) + 1
        mark = f"{self.MARK}-{self.calls}"
        script = os.path.join(self.outdir, "windows.js")
        with open(script, "w") as f:
            # KWin has named the list of windows clientList, and later windowList.
            f.write("""
const windows = typeof workspace.windowList === "function" ? workspace.windowList() : workspace.clientList();
const order = windows.slice().sort((a, b) => a.stackingOrder - b.stackingOrder);
for (const w of order) {
    if (!w.normalWindow && !w.dialog) continue;
    const f = w.frameGeometry, b = w.bufferGeometry;
    print("%s " + JSON.stringify({caption: w.caption, minimized: w.minimized, active: w.active,
        frame: [f.x, f.y, f.width, f.height], surface: [b.x, b.y, b.width, b.height]}));
}
print("%s end");
""" % (mark, mark))
        reply = self.run(["dbus-send", "--session", "--print-reply", "--dest=org.kde.KWin", "/Scripting",
                          "org.kde.kwin.Scripting.loadScript", f"string:{script}", f"string:{mark}"], check=True)
        self.run(["dbus-send", "--session", "--print-reply", "--dest=org.kde.KWin", self.script_path(reply.split()[-1]),
                  "org.kde.kwin.Script.run"], check=True)
        found, end = None, time.monotonic() + 5
        while found is None and time.monotonic() < end:
            with open(self.kwin_log) as f:
                lines = [line.split(mark + " ", 1)[1] for line in f if mark + " " in line]
            if "end\n" in lines:
                found = [json.loads(line) for line in lines if line != "end\n"]
            else:
                time.sleep(0.05)
        self.run(["dbus-send", "--session", "--print-reply", "--dest=org.kde.KWin", "/Scripting",
                  "org.kde.kwin.Scripting.unloadScript", f"string:{mark}"])
        if found is None:
            with open(self.kwin_log) as f:
                errors = [line.strip() for line in f if script in line and "error" in line.lower()]
            raise RuntimeError("KWin's script told no windows" + (": " + "; ".join(errors) if errors else ""))
        return [w for w in found if title is None or w["caption"].startswith(title)]


class SwaySession(WaylandSession):
    """A tiling compositor's session: sway, nested in the Xvfb by its x11 backend as a window at
    the X screen's top-left corner, its output of the same size, with a player's defaults (a title
    bar on every window, windows tiled side by side, dialogs floating) and no bar or wallpaper (the
    desktop is black). It decorates every tiled window itself, with a title bar that has no
    buttons, and tells each window's place and its decoration's through its IPC socket (tree()).
    Sway refuses to run as root: as root, the session runs it as the unprivileged user nobody, in
    a runtime folder of that user's, and the program, as root, reaches its socket by its path."""

    KIND = ("wayland", "sway")
    # Wider than the others: the game window plays in a tile of half the output, and its balls
    # stay in view in one this wide.
    OUTPUT = (1600, 900)
    CONFIG = """output * resolution {width}x{height} position 0 0
default_border normal
focus_on_window_activation focus
"""
    USER = ("nobody", "nogroup")

    def start_compositor(self, number, socket, log):
        self.sway_runtime = tempfile.mkdtemp(prefix="ivrandel-sway-")
        config = os.path.join(self.sway_runtime, "config")
        with open(config, "w") as f:
            f.write(self.CONFIG.format(width=self.OUTPUT[0], height=self.OUTPUT[1]))
        argv = ["sway", "--config", config]
        if os.geteuid() == 0:
            import grp
            import pwd
            try:
                uid, gid = pwd.getpwnam(self.USER[0]).pw_uid, grp.getgrnam(self.USER[1]).gr_gid
            except KeyError:
                raise RuntimeError(f"sway refuses to run as root, and this machine has no user {self.USER[0]} "
                                   f"and group {self.USER[1]} to run it as")
            os.chown(self.sway_runtime, uid, gid)
            os.chown(config, uid, gid)
            argv = ["setpriv", f"--reuid={self.USER[0]}", f"--regid={self.USER[1]}", "--clear-groups"] + argv
        # Its socket's name is its own choice (wayland-1 or so, in its runtime folder): the program
        # is given its path once it is made (socket_made).
        env = dict(self.env, XDG_RUNTIME_DIR=self.sway_runtime, HOME=self.sway_runtime, WLR_BACKENDS="x11",
                   WLR_RENDERER="pixman", WLR_LIBINPUT_NO_DEVICES="1")
        env.pop("DBUS_SESSION_BUS_ADDRESS", None)
        return subprocess.Popen(argv, env=env, stdout=log, stderr=subprocess.STDOUT)

    def socket_made(self):
        sockets = [name for name in os.listdir(self.sway_runtime)
                   if re.fullmatch(r"wayland-\d+", name) or name.startswith("sway-ipc.")]
        for name in sockets:
            if name.startswith("wayland-"):
                self.program_env["WAYLAND_DISPLAY"] = os.path.join(self.sway_runtime, name)
            else:
                self.ipc = os.path.join(self.sway_runtime, name)
        return len(sockets) == 2

    def desktop_shown(self):
        return self.socket_made() and bool(self.outputs())

    def outputs(self):
        done = subprocess.run(["swaymsg", "-s", self.ipc, "-r", "-t", "get_outputs"], capture_output=True, text=True)
        return json.loads(done.stdout) if done.returncode == 0 and done.stdout.strip() else []

    def stop_x(self):
        super().stop_x()
        if getattr(self, "sway_runtime", None):
            shutil.rmtree(self.sway_runtime, ignore_errors=True)
            self.sway_runtime = None

    def command(self, text):
        """Runs a sway command, as a binding or swaymsg would."""
        done = subprocess.run(["swaymsg", "-s", self.ipc, "-r", text], capture_output=True, text=True)
        if done.returncode != 0:
            raise RuntimeError(f"sway refused {text!r}: {done.stdout.strip()} {done.stderr.strip()}")
        self.say(f"sway: {text}")

    def tree(self, title=None):
        """Sway's windows, in the order of its tree (the older first), each a dict of its id,
        title, whether it floats and has the focus, its surface (x, y, width, height on the screen)
        and the title bar that sway draws above it (empty where it draws none); only those of
        that title, if given."""
        done = subprocess.run(["swaymsg", "-s", self.ipc, "-r", "-t", "get_tree"], capture_output=True, text=True)
        if done.returncode != 0:
            raise RuntimeError(f"sway told no tree: {done.stderr.strip()}")
        found = []

        def walk(node, floating):
            if node.get("pid"):
                r, w, d = node["rect"], node["window_rect"], node["deco_rect"]
                found.append({"id": node["id"], "title": node["name"], "floating": floating,
                              "focused": node["focused"],
                              "surface": [r["x"] + w["x"], r["y"] + w["y"], w["width"], w["height"]],
                              "bar": [r["x"], r["y"] - d["height"], r["width"], d["height"]] if d["height"] else []})
            for child in node.get("nodes", []):
                walk(child, floating)
            for child in node.get("floating_nodes", []):
                walk(child, True)
        walk(json.loads(done.stdout), False)
        return [w for w in found if title is None or w["title"] == title]

    def decorations(self, program, top):
        """Sway's title bar is not the window's top edge, which the menu bar's is; it has no
        buttons to look for."""
        return ({"bar": 0},)

    def switch(self, tabs):
        """Sway has no switcher: every tiled window is in view."""
        raise NotImplementedError("sway has no window switcher")

    UNMAXIMISE = None
    MINIMISE = None
    ACTIVATES = True


COMPOSITORS = {"weston": WaylandSession, "mutter": MutterSession, "kwin": KWinSession, "sway": SwaySession}


class KWinX11Session(XSession):
    """A KDE Plasma session on X11: KWin's window manager, compositing off (Xvfb has no GL to
    composite with), drawing Breeze's decoration. Of a window's Motif hints it takes the close,
    move and resize functions, not minimise and maximise: it offers both on every window, as on
    Wayland."""

    KIND = ("x11", "KDE")
    UNMAXIMISE = "super+Page_Up"

    def start_wm(self, log):
        # The packaged binary carries a file capability that some containers refuse to execute;
        # a copy carries none.
        folder = os.path.join(self.desktop.home, "bin")
        os.makedirs(folder, exist_ok=True)
        binary = os.path.join(folder, "kwin_x11")
        shutil.copy(shutil.which("kwin_x11"), binary)
        return subprocess.Popen([binary, "--replace"], env=dict(self.env, KWIN_COMPOSE="N"),
                                stdout=log, stderr=subprocess.STDOUT)


class MutterX11Session(XSession):
    """A GNOME session on X11: mutter as the window manager, with its own decoration."""

    KIND = ("x11", "GNOME")
    HONOURS_HINTS = True
    # Its shortcut (super+Down) un-maximises the game window all the same, and it maximises no
    # window that lacks a maximise button, on request or mapped anew (the program does not ask
    # where it is not allowed): left out.
    UNMAXIMISE = None

    def start_wm(self, log):
        return subprocess.Popen(["mutter", "--x11", "--replace", "--sm-disable"], env=self.env,
                                stdout=log, stderr=subprocess.STDOUT)


WINDOW_MANAGERS = {"openbox": XSession, "kwin": KWinX11Session, "mutter": MutterX11Session}


def compositor():
    """The Wayland session that the test's third argument names, weston's by default."""
    return COMPOSITORS[sys.argv[3] if len(sys.argv) > 3 else "weston"]


def window_manager():
    """The X11 session that the test's third argument names, openbox's by default."""
    return WINDOW_MANAGERS[sys.argv[3] if len(sys.argv) > 3 else "openbox"]


def main(test, session_class=XSession):
    """Runs test(session, binary) in a fresh X session (or the session class given); the output
    folder keeps the screenshots and the log of moves, and is removed when the test passes unless
    E2E_KEEP is set."""
    binary = sys.argv[1]
    outdir = sys.argv[2] if len(sys.argv) > 2 else os.path.join(os.getcwd(), "e2e-" + test.__name__)
    shutil.rmtree(outdir, ignore_errors=True)
    session = session_class(outdir)
    try:
        test(session, binary)
    except BaseException as e:
        session.say(f"FAILED: {e!r}")
        for keep in session.on_failure:
            try:
                keep()
            except Exception as error:
                session.say(f"could not keep what led to the failure: {error!r}")
        try:
            session.screenshot("failure")
            running = session.program and session.program.poll() is None
            session.say(f"the program is {'running' if running else 'not running'}; the windows:\n"
                        + session.run(["xwininfo", "-root", "-tree"]))
        except Exception:
            pass
        session.close()
        print(f"FAIL {test.__name__}: {e}\n  screenshots and log kept in {outdir}", file=sys.stderr)
        raise
    session.close()
    if not os.environ.get("E2E_KEEP"):
        shutil.rmtree(outdir, ignore_errors=True)
    print(f"PASS {test.__name__}")

"""Wayland sessions: the program natively on a compositor nested, by its x11 backend, in a private
X server larger than its output (session.Xserver, with no window manager), so that the player's
means stay X's (xdotool and XTest for the pointer and the keys, grabs of the X screen for what it
shows). The compositor's output lies at the top-left corner of the X screen, one pixel for one.
Weston's session, GNOME's (mutter), KDE Plasma's (KWin) and a tiling one (sway); what sets them
apart beyond starting the compositor is data: its decorations, its shortcuts, its switcher,
whether it activates windows, how late it shows a move.

Wayland tells no client where a window stands: the tests find windows on the screen by their
pictures (driver.WaylandProgram)."""

import json
import os
import re
import shutil
import subprocess
import tempfile
import time

import session


# The toolkit's decorations of its Wayland windows, where the compositor leaves them to it: its
# plain one (bradient), and the GNOME-like one (adwaita) that it prefers in a GNOME session where
# it has one, with the buttons that GNOME's settings ask for (through the desktop portal): GNOME's
# own, a close button alone, to the right.
BRADIENT = {"bar": 30, "close": (14, 15), "minimise": (14 + 2 * 23, 15)}
ADWAITA = {"bar": 38, "close": (23, 19)}


class WaylandSession(session.Session):
    """A compositor nested in the Xvfb: start_compositor and desktop_shown are each compositor's."""

    OUTPUT = (1280, 800)
    # The shortcut that un-maximises the focused window, and the one that minimises it, if any.
    UNMAXIMISE = None
    MINIMISE = None
    # Whether the compositor lets a program bring its own window forward (xdg-activation), in
    # place; where not, the program maps the window anew.
    ACTIVATES = True
    # The modifier held for the window switcher (with Tab), if the compositor has one.
    SWITCHER = None
    # The title bars that the welcome window may have here, most likely first (the driver's
    # WaylandProgram.menu_height takes the one it sees): each a dict of the title bar's height and
    # the middles of its close and minimise buttons, counted from the window's right edge and the
    # title bar's top.
    DECORATIONS = (BRADIENT,)

    def __init__(self, outdir, size=None):
        super().__init__(outdir, (self.OUTPUT[0] + 120, self.OUTPUT[1] + 100))

    def start_servers(self, size):
        self.xserver = session.Xserver(self, size)
        # The X server is only the compositor's output and the player's means: the session, the
        # program's, is Wayland's.
        self.env = dict(self.desktop.env, DISPLAY=self.xserver.display, XDG_SESSION_TYPE="x11")
        self.runtime = self.desktop.runtime
        socket = f"wayland-ivrandel-{self.xserver.number}"
        self.program_env = dict(self.env, WAYLAND_DISPLAY=socket, XDG_SESSION_TYPE="wayland")
        # The program sees a Wayland session only: were it to open an X window, the test would
        # not find it.
        self.program_env.pop("DISPLAY")
        # In the address-sanitized build: the graphics library's leak as it starts for the
        # toolkit's title bars (tools/lsan.supp) is named only by full unwinding.
        if "ASAN_OPTIONS" in self.program_env:
            self.program_env["ASAN_OPTIONS"] += ":fast_unwind_on_malloc=0"
        self.serve(self.KIND[1], lambda log: self.start_compositor(socket, log), self.desktop_shown, pause=0.1)
        self.enter()

    def start_compositor(self, socket, log):
        raise NotImplementedError

    def socket_made(self):
        return os.path.exists(os.path.join(self.runtime, self.program_env["WAYLAND_DISPLAY"]))

    def desktop_shown(self):
        raise NotImplementedError

    def stop_servers(self):
        super().stop_servers()
        # A socket left by a compositor that did not start stands in the way of the next try.
        if os.path.isdir(self.desktop.runtime):
            for name in os.listdir(self.desktop.runtime):
                if name.startswith("wayland-"):
                    os.remove(os.path.join(self.desktop.runtime, name))

    def enter(self, x=None, y=None):
        """Takes the pointer out of the compositor's window and back in. An x11 backend moves its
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

    def click(self, x, y):
        self.enter(x, y)
        self.run(["xdotool", "click", "1"], check=True)
        self.say(f"click {int(x)} {int(y)}")

    # X sends keys to the window under the pointer: the compositor's (session.Session.key).

    def rest_pointer(self):
        """Leaves the compositor's pointer, which it draws into its output, at its bottom-right
        corner, clear of the windows' middles."""
        self.enter()

    # What the compositor gives the player: its decoration of the windows it decorates, its window
    # switcher and its shortcuts.

    def decorations(self, program, top):
        """The title bars that the welcome window, whose top edge is seen at `top`, may have here
        (DECORATIONS)."""
        return self.DECORATIONS

    def switch(self, tabs):
        """Holds the switcher's modifier and presses Tab `tabs` times: the window selected last
        comes forward when the modifier is released."""
        if not self.SWITCHER:
            raise NotImplementedError(f"{self.KIND[1]} has no window switcher")
        self.enter()
        self.run(["xdotool", "keydown", self.SWITCHER] + ["key", "Tab"] * tabs + ["keyup", self.SWITCHER], check=True)
        self.say(f"{self.SWITCHER} and {tabs} tabs")

    def find(self, picture, frame=None):
        """The places on the screen where the picture (a player.Picture) stands, whole or nearly."""
        frame = frame or self.display().grab(time.monotonic())
        rgb = frame.image().tobytes()
        return picture.find(rgb, frame.width, frame.height, max(3, len(picture.probes) - 3))


class WestonSession(WaylandSession):
    """Weston's desktop shell, which leaves the decoration to the toolkit (bradient) and paints a
    plain background."""

    KIND = ("wayland", "weston")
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
    UNMAXIMISE = "super+shift+m"
    ACTIVATES = False
    # Weston's switcher goes from the top down.
    SWITCHER = "super"

    def __init__(self, outdir, size=None, output_scale=None):
        """`output_scale` scales weston's output (its [output] section), as a screen of more
        pixels to the inch is."""
        self.output_scale = output_scale
        super().__init__(outdir, size)

    def start_compositor(self, socket, log):
        # weston looks for a relative configuration among its own folders, not here.
        config = os.path.abspath(os.path.join(self.outdir, "weston.ini"))
        with open(config, "w") as f:
            f.write(self.CONFIG)
            if self.output_scale is not None:
                f.write(f"[output]\nname=screen0\nscale={self.output_scale}\n")
        return subprocess.Popen(
            ["weston", "--backend=x11-backend.so", f"--width={self.OUTPUT[0]}", f"--height={self.OUTPUT[1]}",
             f"--socket={socket}", "--use-pixman", f"--config={config}"],
            env=self.env, stdout=subprocess.DEVNULL, stderr=log)

    def desktop_shown(self):
        """Weston's window is up and its shell has painted the background."""
        if not self.socket_made() or not self.run(["xdotool", "search", "--class", "^weston"]).strip():
            return False
        return self.display().grab().pixel(self.OUTPUT[0] // 2, self.OUTPUT[1] // 2) == self.BACKGROUND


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
    # Mutter's switcher, without a shell, shows no list: alt+Tab goes through the windows from the
    # top down.
    SWITCHER = "alt"
    DECORATIONS = (ADWAITA, BRADIENT)

    def start_compositor(self, socket, log):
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

    def start_servers(self, size):
        super().start_servers(size)
        self.start_portal()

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


class KWinSession(WaylandSession):
    """A KDE Plasma session's compositor: kwin_wayland, nested in the Xvfb as a window of its own
    at its top-left corner, with no shell (the desktop is black). It draws Breeze's decoration on
    the windows that have none of their own. Its scripting interface on the session bus tells
    each window's caption, state, place and stacking (stacking())."""

    KIND = ("wayland", "KDE")
    REACTION = MutterSession.REACTION
    UNMAXIMISE = "super+Page_Up"
    MINIMISE = "super+Page_Down"
    # KWin's switcher goes through the windows from the most recently active.
    SWITCHER = "alt"
    MARK = "ivrandel-window"

    def start_compositor(self, socket, log):
        binary = self.uncapped("kwin_wayland")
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
        def told():
            """The script's lines once it has printed them all (a list in a tuple, which holds
            also when the list is empty)."""
            with open(self.kwin_log) as f:
                lines = [line.split(mark + " ", 1)[1] for line in f if mark + " " in line]
            return ("end\n" in lines) and ([json.loads(line) for line in lines if line != "end\n"],)
        found = session.within(told, 5)
        found = found[0] if found else None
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
    # Sway's title bar is not the window's top edge, which the menu bar's is; it has no buttons to
    # look for. It has no switcher either (SWITCHER): every tiled window is in view.
    DECORATIONS = ({"bar": 0},)

    def start_compositor(self, socket, log):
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

    def stop_servers(self):
        super().stop_servers()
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



COMPOSITORS = {"weston": WestonSession, "mutter": MutterSession, "kwin": KWinSession, "sway": SwaySession}


def compositor():
    """The Wayland session that the test's third argument names, weston's by default."""
    return session.named(COMPOSITORS, "weston")


def main(test, session_class=None):
    """Runs test(session, binary) in a fresh Wayland session, the compositor's that the test's
    third argument names unless a class is given (session.main)."""
    session.main(test, session_class or compositor())

"""X11 sessions: the program on a private X server (session.Xserver) under a window manager,
openbox by default, or the window managers of KDE Plasma (KWin's) and GNOME (mutter) on X11. What
sets them apart is data: the window manager's command, whether it takes a window's hints, its
shortcut to un-maximise."""

import subprocess

import session


class X11Session(session.Session):
    """Xvfb with the openbox window manager, which a maximised window needs to fill the screen."""

    KIND = ("x11", "openbox")
    # Whether the window manager takes a window's word (its Motif hints) that it may not be
    # minimised or maximised: openbox offers both all the same.
    HONOURS_HINTS = False
    # The window manager's shortcut that un-maximises the focused window, if the test uses it.
    UNMAXIMISE = None

    def __init__(self, outdir, size=(1280, 800)):
        super().__init__(outdir, size)

    def start_servers(self, size):
        self.xserver = session.Xserver(self, size)
        self.env = dict(self.desktop.env, DISPLAY=self.xserver.display)
        self.serve(self.KIND[1], self.start_manager,
                   lambda: "_NET_SUPPORTING_WM_CHECK(WINDOW)" in self.run(["xprop", "-root"]))

    def start_manager(self, log):
        return subprocess.Popen(self.manager(), env=self.manager_env(), stdout=log,
                                stderr=subprocess.STDOUT)

    def manager(self):
        """The window manager's command."""
        return ["openbox", "--sm-disable"]

    def manager_env(self):
        return self.env

    @property
    def program_env(self):
        """The program shares the session's environment, as a test changes it."""
        return self.env

    # Windows.

    def windows(self, title):
        """The program's shown windows of that title: its own client windows, those that carry its
        process id (_NET_WM_PID), not a window manager's frames, which may carry their client's
        title (mutter's decorations on X11 are windows of another client, mutter-x11-frames)."""
        argv = ["xdotool", "search", "--all", "--onlyvisible", "--name", f"^{title}$"]
        if self.program:
            argv[3:3] = ["--pid", str(self.program.pid)]
        return self.xdotool_search(argv)

    def xdotool_search(self, argv):
        """The windows that an xdotool search finds. A window that goes while xdotool walks the
        tree makes it fail with an X error: then it walks it again."""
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

    def click(self, x, y):
        self.run(["xdotool", "mousemove", str(int(x)), str(int(y)), "click", "1"], check=True)
        self.say(f"click {int(x)} {int(y)}")


class KWinX11Session(X11Session):
    """A KDE Plasma session on X11: KWin's window manager, compositing off (Xvfb has no GL to
    composite with), drawing Breeze's decoration. Of a window's Motif hints it takes the close,
    move and resize functions, not minimise and maximise: it offers both on every window, as on
    Wayland."""

    KIND = ("x11", "KDE")
    UNMAXIMISE = "super+Page_Up"

    def manager(self):
        return [self.uncapped("kwin_x11"), "--replace"]

    def manager_env(self):
        return dict(self.env, KWIN_COMPOSE="N")


class MutterX11Session(X11Session):
    """A GNOME session on X11: mutter as the window manager, with its own decoration."""

    KIND = ("x11", "GNOME")
    HONOURS_HINTS = True
    # Its shortcut (super+Down) un-maximises the game window all the same, and it maximises no
    # window that lacks a maximise button, on request or mapped anew (the program does not ask
    # where it is not allowed): left out.
    UNMAXIMISE = None

    def manager(self):
        return ["mutter", "--x11", "--replace", "--sm-disable"]


WINDOW_MANAGERS = {"openbox": X11Session, "kwin": KWinX11Session, "mutter": MutterX11Session}


def window_manager():
    """The X11 session that the test's third argument names, openbox's by default."""
    return session.named(WINDOW_MANAGERS, "openbox")


def main(test, session_class=X11Session):
    """Runs test(session, binary) in a fresh X11 session (session.main)."""
    session.main(test, session_class)

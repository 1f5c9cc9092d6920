"""What every end-to-end session has, X11's (x11.py) and Wayland's (wayland.py) alike: a desktop
session of its own (Desktop), a private X server (Xserver) for the program or for the compositor
nested in it, the program under test, and the player's means: the pointer and the keys through
xdotool, the screen through ImageMagick and a straight connection (xdirect).

Every session is a desktop session of its own, as a player's login gives one: nothing in it
reaches the machine's session bus, its user's runtime folder or its configuration."""

import os
import shutil
import signal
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


class TimedOut(AssertionError):
    """What poll raises when the condition it waits for does not come in time."""


def poll(until, timeout, every=0.05, what="the condition"):
    """Calls until() every `every` seconds until it gives something true, and returns that. Past
    `timeout` seconds it raises TimedOut, whose message is `what` (or what `what()` gives then,
    when it is a function): the failure names what did not come."""
    end = time.monotonic() + timeout
    while True:
        value = until()
        if value:
            return value
        if time.monotonic() >= end:
            raise TimedOut(f"{what() if callable(what) else what} (after {timeout:g} s)")
        time.sleep(every)


def within(until, timeout, every=0.05):
    """Whether until() comes to hold within the timeout (poll, for a wait that may fail)."""
    try:
        return poll(until, timeout, every)
    except TimedOut:
        return False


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


class Xserver:
    """Xvfb on a display number of its own choosing (-displayfd), so that two runs never share a
    display; the first of the session's processes."""

    def __init__(self, session, size):
        read_fd, write_fd = os.pipe()
        self.proc = subprocess.Popen(
            ["Xvfb", "-displayfd", str(write_fd), "-screen", "0", f"{size[0]}x{size[1]}x24", "-nolisten", "tcp"],
            env=session.desktop.env, pass_fds=[write_fd], stdout=subprocess.DEVNULL,
            stderr=open(os.path.join(session.outdir, "xvfb.log"), "a"))
        os.close(write_fd)
        session.procs.append(self.proc)
        with os.fdopen(read_fd) as pipe:
            self.number = pipe.readline().strip()
        if not self.number:
            raise RuntimeError(f"Xvfb did not start (status {self.proc.poll()})")
        self.display = ":" + self.number


class Session:
    """A desktop session on a private X server: what it runs on that server (a window manager, or
    a compositor nested in it) is its kind's (start_servers). `env` is the environment of the
    session's own tools, `program_env` the program's."""

    # The session's type and its desktop's name, as XDG_SESSION_TYPE and XDG_CURRENT_DESKTOP say.
    KIND = None
    # The part of the X screen that the session shows, from its top-left corner; None for all of it.
    OUTPUT = None
    # How long a move takes to reach the program and its frame to reach the screen, if longer than
    # the player allows by default (player.REACTION).
    REACTION = None

    def __init__(self, outdir, size):
        self.outdir = outdir
        os.makedirs(outdir, exist_ok=True)
        self.log = open(os.path.join(outdir, "moves.log"), "w")
        self.procs = []
        self.desktop = Desktop(outdir, *self.KIND)
        self.program = None
        self.direct = None
        self.on_failure = []
        name = self.KIND[1]
        for attempt in range(3):
            try:
                self.start_servers(size)
                break
            except RuntimeError as e:
                # Seen once in a while on a loaded machine: openbox ends at once, saying nothing.
                self.say(f"{e}; again")
                self.stop_servers()
        else:
            self.desktop.close()
            raise RuntimeError(f"no X server with {name} after three tries")
        self.say(f"X server on {self.env['DISPLAY']} with {name}")

    def start_servers(self, size):
        """Starts the X server (self.xserver) and what runs on it; sets self.env."""
        raise NotImplementedError

    def serve(self, name, start, ready, pause=0.05):
        """Starts one of the session's servers, start(log) giving its process, and waits until
        ready() holds."""
        server = start(open(os.path.join(self.outdir, f"{name}.log"), "a"))
        self.procs.append(server)
        failed = f"{name} did not start on {self.env['DISPLAY']}"
        try:
            poll(lambda: server.poll() is not None or ready(), 30, pause, failed)
        except TimedOut as e:
            raise RuntimeError(str(e)) from None
        if server.poll() is not None:
            raise RuntimeError(f"{failed} (status {server.poll()})")

    def uncapped(self, program):
        """A copy of an installed program, to run in its place: some packaged binaries (KWin's)
        carry a file capability that some containers refuse to execute, and a copy carries none.
        The copy keeps the name, which some of them want."""
        folder = os.path.join(self.desktop.home, "bin")
        os.makedirs(folder, exist_ok=True)
        binary = os.path.join(folder, program)
        shutil.copy(shutil.which(program), binary)
        return binary

    def stop_servers(self):
        if self.direct:
            self.direct.close()
            self.direct = None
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
        """Waits until ready() holds (poll); `what` is the failure's message."""
        return poll(ready, timeout, 0.05, what)

    def close(self):
        self.stop_program()
        self.stop_servers()
        self.desktop.close()
        self.log.close()

    # The program.

    def start(self, binary, limits=(), env=None, args=()):
        """Starts the program, with arguments, resource limits of its own (pairs of a
        resource.RLIMIT_* and its soft and hard limits, as `ulimit` sets them in a shell that
        starts it) and variables of its own added to the session's, in a process group of its
        own (stop_program ends the whole group)."""
        self.program = subprocess.Popen([binary, *args], env=dict(self.program_env, **(env or {})),
                                        stdout=open(os.path.join(self.outdir, "program.out"), "w"),
                                        stderr=subprocess.STDOUT, preexec_fn=limiter(limits),
                                        start_new_session=True)
        self.say(f"started {binary}" + (" on Wayland" if self.KIND[0] == "wayland" else "")
                 + "".join(f" limit {r}={v}" for r, v in limits))
        return self.program

    def stop_program(self):
        """Kills the program if it still runs, and whatever it started that is still there in its
        process group (a child forked to start a session bus, stuck before its exec in the
        sanitized build), lest it spin through the tests that follow."""
        if not self.program:
            return
        if self.program.poll() is None:
            self.program.kill()
            self.program.wait()
        try:
            os.killpg(self.program.pid, signal.SIGKILL)
        except ProcessLookupError:
            pass

    def said(self):
        """What the program wrote on its standard output and error."""
        with open(os.path.join(self.outdir, "program.out")) as out:
            return out.read()

    def exit_status(self, timeout=10):
        try:
            return self.program.wait(timeout)
        except subprocess.TimeoutExpired:
            return None

    # The player's means.

    def move(self, x, y):
        self.run(["xdotool", "mousemove", str(int(x)), str(int(y))], check=True)
        self.say(f"move {int(x)} {int(y)}")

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
        crop = ["-crop", f"{self.OUTPUT[0]}x{self.OUTPUT[1]}+0+0"] if self.OUTPUT else []
        self.run(["import", "-silent", "-window", "root"] + crop + [path], check=True)
        self.say(f"screenshot {path}")
        return Image.open(path).convert("RGB")


def named(sessions, default):
    """The session class that the test's third argument names in the table, `default` if none."""
    return sessions[sys.argv[3] if len(sys.argv) > 3 else default]


def keep_stacks(session):
    """Where each thread of a program that is still running stands, in stacks.txt: a program
    that stalls, rarely, says where."""
    gdb = ["timeout", "120", "gdb", "-p", str(session.program.pid), "-batch", "-nx", "-ex", "thread apply all bt"]
    if not shutil.which("gdb"):
        return
    done = subprocess.run(gdb, capture_output=True, text=True)
    with open(os.path.join(session.outdir, "stacks.txt"), "w") as out:
        out.write(done.stdout + done.stderr)
    session.say("the program's threads where they stand: stacks.txt")


def in_session(session_class, outdir, test, *args):
    """Runs test(session, *args) in a fresh session of the class, made in outdir, ends the session
    and returns what the test returned. A failure keeps there what led to it (what the test's own
    keepers keep, a screenshot, the windows and, if the program still runs, where its threads
    stand) before the session ends."""
    session = session_class(outdir)
    try:
        return test(session, *args)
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
            if running:
                keep_stacks(session)
        except Exception as error:
            session.say(f"could not keep the screen, the windows or the stacks: {error!r}")
        raise
    finally:
        session.close()


def main(test, session_class):
    """Runs test(session, binary) in a fresh session of the class given (in_session); the output
    folder keeps the screenshots and the log of moves, and is removed when the test passes unless
    E2E_KEEP is set."""
    binary = sys.argv[1]
    outdir = sys.argv[2] if len(sys.argv) > 2 else os.path.join(os.getcwd(), "e2e-" + test.__name__)
    shutil.rmtree(outdir, ignore_errors=True)
    try:
        in_session(session_class, outdir, test, binary)
    except BaseException as e:
        print(f"FAIL {test.__name__}: {e}\n  screenshots and log kept in {outdir}", file=sys.stderr)
        raise
    if not os.environ.get("E2E_KEEP"):
        shutil.rmtree(outdir, ignore_errors=True)
    print(f"PASS {test.__name__}")

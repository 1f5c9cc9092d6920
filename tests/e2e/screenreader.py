"""Orca, the screen reader that blind players on Linux use, in a test's desktop session: it speaks
through speech-dispatcher's dummy output module, which makes no sound, and what it speaks is read
from its debug file, where each utterance is a `SPEECH OUTPUT:` line.

Everything is the session's own: speech-dispatcher's configuration and socket, Orca's settings
(under the session's XDG folders), the session bus and so the accessibility bus. Orca has started
once it listens: once it has asked the accessibility registry for the events it reads."""

import os
import re
import subprocess
import time

from gi.repository import Gio, GLib

import session

# Orca's own start-up script, run by Python with two changes: the debug file is written line by
# line (Orca opens it with a block buffer, which would hold back what it spoke), and this Orca
# neither calls itself "orca" nor looks for other processes of that name, so that another
# session's Orca on the same machine, under the same user, is none of its business.
LAUNCH = """
import builtins, runpy, sys
sys.argv = ["orca"] + sys.argv[1:]
# run_path gives back a copy of the script's globals; its functions hold the real ones.
launcher = runpy.run_path("/usr/bin/orca", run_name="orca_launcher")["main"].__globals__
for name in ("setProcessName", "otherOrcas"):
    if name not in launcher:
        print(f"Orca's start-up script has no {name}(): that part of it is left as it is", file=sys.stderr)
launcher["open"] = lambda name, mode="r": builtins.open(name, mode, buffering=1, encoding="utf-8")
launcher["setProcessName"] = lambda name: True
launcher["otherOrcas"] = lambda: []
sys.exit(launcher["main"]())
"""

SPOKEN = re.compile(r"^[0-9:.]+ - SPEECH OUTPUT: '(.*)$")
# The words, then the closing quote, the voice's name and the voice's settings (some Orcas write
# the settings with a space before them, some without).
ENDS = re.compile(r"^(.*)'( voice=\S+)?( ?\{.*\})?$", re.S)
# Orca writes a text's line breaks as a break and 18 spaces.
CONTINUED = " " * 18


def connect(address):
    return Gio.DBusConnection.new_for_address_sync(
        address, Gio.DBusConnectionFlags.AUTHENTICATION_CLIENT | Gio.DBusConnectionFlags.MESSAGE_BUS_CONNECTION,
        None, None)


def call(bus, name, path, interface, method, reply, arguments=None):
    """A method's reply on a bus, unpacked; a GLib.Error when it fails."""
    return bus.call_sync(name, path, interface, method, arguments, GLib.VariantType(reply),
                         Gio.DBusCallFlags.NONE, 5000, None).unpack()


class ScreenReader:
    """speech-dispatcher and Orca started in the session (which must be a desktop session with its
    own bus), and the utterances Orca has spoken so far."""

    def __init__(self, session):
        self.s = session
        home = os.path.join(session.desktop.home, "speech")
        os.makedirs(os.path.join(home, "modules"))
        with open(os.path.join(home, "speechd.conf"), "w") as conf:
            # libao, which falls back to its null device: the dummy module opens an audio output
            # as it starts, and a session with neither a sound card nor a sound server has none.
            conf.write('AddModule "dummy" "sd_dummy" ""\nDefaultModule dummy\nAudioOutputMethod "libao"\n')
        self.socket = os.path.join(session.env["XDG_RUNTIME_DIR"], "speech-dispatcher", "speechd.sock")
        self.env = dict(session.env, SPEECHD_ADDRESS=f"unix_socket:{self.socket}")
        self.debug = os.path.join(session.outdir, "orca-debug.out")
        self.procs = []
        # Whether Orca listens is read from the accessibility registry, on the accessibility bus.
        self.a11y = None
        self.pids = {}
        self.trouble = None
        self.listening, self.since = None, time.monotonic()
        try:
            self.start(home)
        except BaseException:
            self.close()
            raise
        session.say(f"Orca is listening to {len(self.listening)} kinds of events")

    def start(self, home):
        """Starts speech-dispatcher, then Orca, and waits until Orca listens."""
        self.speechd = self.spawn(
            ["speech-dispatcher", "-s", "-t", "0", "-C", home, "-S", self.socket, "-L", home], "speechd.log")
        self.s.wait(lambda: os.path.exists(self.socket) or self.speechd.poll() is not None, 15,
                    "speech-dispatcher opened no socket")
        assert self.speechd.poll() is None, f"speech-dispatcher ended with status {self.speechd.poll()}"
        self.orca = self.spawn(["/usr/bin/python3", "-c", LAUNCH, "--debug-file", self.debug], "orca.log")
        try:
            self.s.wait(lambda: self.started() or self.orca.poll() is not None, 60, "")
        except AssertionError:
            registry = f" (the registry: {self.trouble})" if self.listening is None and self.trouble else ""
            raise AssertionError("Orca did not start: in 60 s it asked the accessibility registry for no events, "
                                 f"or for more all the while{registry}; the last lines of its debug file:\n"
                                 + "\n".join(self.lines()[-15:])) from None
        assert self.orca.poll() is None, \
            f"Orca ended with status {self.orca.poll()}: see orca.log and {self.debug}"

    def spawn(self, argv, log):
        p = subprocess.Popen(argv, env=self.env, stdout=subprocess.DEVNULL, stdin=subprocess.DEVNULL,
                             stderr=open(os.path.join(self.s.outdir, log), "a"))
        self.procs.append(p)
        return p

    def started(self):
        """Whether Orca listens: it has asked the accessibility registry for the events it reads
        (one by one as it starts), and asked for no more for a while."""
        events = self.registered()
        now = time.monotonic()
        if events != self.listening:
            self.listening, self.since = events, now
        return bool(events) and now - self.since >= 0.5

    def registered(self):
        """The events that Orca's process has asked the accessibility registry for, or None while
        the accessibility bus or its registry is not there yet."""
        try:
            if self.a11y is None:
                session_bus = connect(self.env["DBUS_SESSION_BUS_ADDRESS"])
                try:
                    [address] = call(session_bus, "org.a11y.Bus", "/org/a11y/bus", "org.a11y.Bus", "GetAddress",
                                     "(s)")
                finally:
                    session_bus.close_sync(None)
                self.a11y = connect(address)
            [listeners] = call(self.a11y, "org.a11y.atspi.Registry", "/org/a11y/atspi/registry",
                               "org.a11y.atspi.Registry", "GetRegisteredEvents", "(a(ss))")
        except GLib.Error as e:
            if e.message != self.trouble:
                self.trouble = e.message
                self.s.say(f"no accessibility registry yet: {e.message}")
            return None
        for name in {name for name, _ in listeners} - self.pids.keys():
            try:
                [self.pids[name]] = call(self.a11y, "org.freedesktop.DBus", "/org/freedesktop/DBus",
                                         "org.freedesktop.DBus", "GetConnectionUnixProcessID", "(u)",
                                         GLib.Variant("(s)", (name,)))
            except GLib.Error:
                pass  # gone since; asked again if it is still listed next time
        return frozenset(event for name, event in listeners if self.pids.get(name) == self.orca.pid)

    def lines(self):
        try:
            with open(self.debug, encoding="utf-8", errors="replace") as f:
                return f.read().split("\n")
        except FileNotFoundError:
            return []

    def spoken(self):
        """Every utterance so far, in order. Orca writes an utterance as `SPEECH OUTPUT: 'words'`
        and the voice after the closing quote; words with a line break go on over the next lines."""
        said = []
        words = None
        for line in self.lines():
            m = SPOKEN.match(line)
            if m:
                words = m.group(1)
            elif words is not None and line.startswith(CONTINUED):
                words += "\n" + line[len(CONTINUED):]
            else:
                words = None
                continue
            end = ENDS.match(words)
            if end:
                said.append(end.group(1))
                words = None
        return said

    def wait_spoken(self, test, since, timeout, what):
        """The utterances after the first `since` once they pass `test`, a test of that list."""
        found = []

        def heard():
            found[:] = self.spoken()[since:]
            return test(found)
        try:
            self.s.wait(heard, timeout, what)
        except AssertionError:
            raise AssertionError(f"{what}; heard since: {found}") from None
        return found

    def quiet(self, still=0.5, timeout=10):
        """Waits until Orca has written nothing to its debug file for `still` seconds, that is until
        it has dealt with all it was told, as a player waits to hear where the last key led before
        the next move (a loaded Orca deals with a key late: if a window opens before it does, it takes
        that window as active already and never says its title). Goes on after `timeout` all the same,
        saying so in the log."""
        last = {"size": -1, "since": time.monotonic()}

        def idle():
            size = os.path.getsize(self.debug) if os.path.exists(self.debug) else 0
            if size != last["size"]:
                last.update(size=size, since=time.monotonic())
                return False
            return time.monotonic() - last["since"] >= still
        if not session.within(idle, timeout):
            self.s.say(f"Orca was still busy after {timeout} s; going on")

    def close(self):
        if self.a11y is not None:
            self.a11y.close_sync(None)
        session.stop(self.procs)

"""The Windows program under Wine, in an X11 session of its own (x11.X11Session: Xvfb with
openbox). Wine draws each Windows window as an X window that carries the Windows title as its X
title and the program's file name as its class; its _NET_WM_PID is Wine's, not the program's, so
the program's windows are found by title and class. `wine PROGRAM` ends with the program's own
exit status.

The Wine prefix is the caller's (WINEPREFIX, made by tools/windows/build.sh with wineboot), its
programs find their DLLs through WINEPATH; each session starts Wine's server afresh on its own
display and ends it with the session, so that no Windows process outlives its test."""

import os
import re
import subprocess
import sys

HERE = os.path.dirname(os.path.abspath(__file__))
sys.path.insert(0, os.path.join(HERE, "..", "e2e"))

import session  # noqa: E402
import x11  # noqa: E402

CLASS = "ivrandel.exe"


def wineserver_kill(env):
    """Ends the Wine server of the prefix and every Windows process under it."""
    subprocess.run(["wineserver", "-k"], env=env, capture_output=True)
    subprocess.run(["wineserver", "-w"], env=env, capture_output=True, timeout=30)


class WineSession(x11.X11Session):
    """Xvfb with openbox, and the program run by Wine."""

    def start_servers(self, size):
        super().start_servers(size)
        wineserver_kill(self.env)

    def start(self, binary, limits=(), env=None, args=()):
        """Starts the program under Wine (limits, which Windows does not have, must be none)."""
        assert not limits, "Windows has no resource limits to set"
        return super().start("wine", env=env, args=(binary, *args))

    def search(self, field, pattern):
        """The shown windows whose title or class (field: --name or --class) matches the pattern."""
        return self.xdotool_search(["xdotool", "search", "--onlyvisible", field, pattern])

    def windows(self, title):
        """The program's shown windows of that title: those of its class, whoever's process id
        they carry. xdotool matches one pattern a search: the two searches' common windows."""
        titled = self.search("--name", f"^{re.escape(title)}$")
        ours = set(self.search("--class", f"^{re.escape(CLASS)}$")) if titled else set()
        return [w for w in titled if w in ours]

    def shown(self, lister):
        """The shown top-level Windows windows, as Windows keeps them (lister: window_styles.exe):
        (title, class, style, extended style, [(child class, child text)]) each."""
        done = subprocess.run(["wine", lister], env=self.env, capture_output=True, text=True, timeout=60)
        assert done.returncode == 0, f"window_styles.exe ended with status {done.returncode}: {done.stderr[-1000:]}"
        found = []
        for line in done.stdout.splitlines():
            fields = line.split("\t")
            if len(fields) == 4:
                found.append((fields[0], fields[1], int(fields[2], 16), int(fields[3], 16), []))
            elif len(fields) == 3 and fields[0] == "child" and found:
                found[-1][4].append((fields[1], fields[2]))
        return found

    def stop_program(self):
        super().stop_program()
        wineserver_kill(self.env)


def main(test):
    """Runs test(session, program) under Wine in a fresh session (session.main)."""
    session.main(test, WineSession)

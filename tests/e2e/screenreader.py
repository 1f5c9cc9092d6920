"""Orca, the screen reader that blind players on Linux use, in a test's desktop session: it speaks
through speech-dispatcher's dummy output module, which makes no sound, and what it speaks is read
from its debug file, where each utterance is a `SPEECH OUTPUT:` line.

Everything is the session's own: speech-dispatcher's configuration and socket, Orca's settings
(under the session's XDG folders), the session bus and so the accessibility bus."""

import os
import re
import subprocess
import time

import xsession

# Orca's own start-up script, run by Python with two changes: the debug file is written line by
# line (Orca opens it with a block buffer, which would hold back what it spoke), and this Orca
# neither calls itself "orca" nor looks for other processes of that name, so that another
# session's Orca on the same machine, under the same user, is none of its business.
LAUNCH = """
import builtins, runpy, sys
sys.argv = ["orca"] + sys.argv[1:]
# run_path gives back a copy of the script's globals; its functions hold the real ones.
launcher = runpy.run_path("/usr/bin/orca", run_name="orca_launcher")["main"].__globals__
launcher["open"] = lambda name, mode="r": builtins.open(name, mode, buffering=1, encoding="utf-8")
launcher["setProcessName"] = lambda name: True
launcher["otherOrcas"] = lambda: []
sys.exit(launcher["main"]())
"""

SPOKEN = re.compile(r"^[0-9:.]+ - SPEECH OUTPUT: '(.*)$")
# The words, then the closing quote, a voice's name and the voice's settings.
ENDS = re.compile(r"^(.*)'( voice=\S+)?(\{.*\})?$", re.S)
# Orca writes a text's line breaks as a break and 18 spaces.
CONTINUED = " " * 18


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
        self.speechd = self.spawn(
            ["speech-dispatcher", "-s", "-t", "0", "-C", home, "-S", self.socket, "-L", home], "speechd.log")
        session.wait(lambda: os.path.exists(self.socket) or self.speechd.poll() is not None, 15,
                     "speech-dispatcher opened no socket")
        assert self.speechd.poll() is None, f"speech-dispatcher ended with status {self.speechd.poll()}"
        self.orca = self.spawn(["/usr/bin/python3", "-c", LAUNCH, "--debug-file", self.debug], "orca.log")
        session.wait(lambda: self.started() or self.orca.poll() is not None, 30, "Orca did not start")
        assert self.orca.poll() is None, f"Orca ended with status {self.orca.poll()}"
        session.say("Orca is listening")

    def spawn(self, argv, log):
        p = subprocess.Popen(argv, env=self.env, stdout=subprocess.DEVNULL, stdin=subprocess.DEVNULL,
                             stderr=open(os.path.join(self.s.outdir, log), "a"))
        self.procs.append(p)
        return p

    def started(self):
        return any("ORCA: Starting registry" in line for line in self.lines())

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
        """The utterances after the first `since` once one of them passes `test`."""
        found = []

        def heard():
            found[:] = self.spoken()[since:]
            return any(test(u) for u in found)
        try:
            self.s.wait(heard, timeout, what)
        except AssertionError:
            raise AssertionError(f"{what}; heard since: {found}") from None
        return found

    def close(self):
        xsession.stop(self.procs)

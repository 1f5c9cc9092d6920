"""The program under the resource limits that a shell's `ulimit`, a desktop or a container sets:
open files (descriptors), address space and data. At every limit it either plays (a game window, a
catch, the about window, "quitter" with status 0, nothing said) or declines at once with one line
that names the limit, its value and what it needs, and status 1, opening no window. A soft limit
below the need that the hard limit allows raising is raised, and the program plays.

The needs come from the program's own lines: a limit set to exactly what a line asks for plays,
with the bridge to assistive technology on (which takes the most). Address space and data are
not checked in the address-sanitized build (E2E_SANITIZED), which reserves terabytes of memory."""

import os
import re
import resource

import driver
import player
import x11

MB = 1024 * 1024
UNLIMITED = resource.RLIM_INFINITY
SANITIZED = bool(os.environ.get("E2E_SANITIZED"))
# The bridge to assistive technology on, as a screen reader's session has it.
ACCESSIBLE = {"QT_LINUX_ACCESSIBILITY_ALWAYS_ON": "1"}

FILES = ("ulimit -n", resource.RLIMIT_NOFILE, r"the limit on open files \(ulimit -n\) is (\d+), below the (\d+) it needs")
SPACE = ("ulimit -v", resource.RLIMIT_AS, r"the limit on address space \(ulimit -v\) is (\d+) KiB \(\d+ MiB\), below the (\d+) KiB")
DATA = ("ulimit -d", resource.RLIMIT_DATA, r"the limit on data \(ulimit -d\) is (\d+) KiB \(\d+ MiB\), below the (\d+) KiB")

# (what, soft, hard): a number, or "need" for what the declining line of that limit asked for.
# Descriptors and memory in the units of `ulimit` (memory in KiB).
CASES = [
    (FILES, 4, 4, "declines"),
    (FILES, 10, 10, "declines"),
    (FILES, "need", "need", "plays"),
    (FILES, 8, 4096, "plays"),
    (SPACE, 50 * 1024, 50 * 1024, "declines"),
    (SPACE, 400 * 1024, 400 * 1024, "declines"),
    (SPACE, "need", "need", "plays"),
    (SPACE, 100 * 1024, UNLIMITED, "plays"),
    (DATA, 25 * 1024, 25 * 1024, "declines"),
    (DATA, "need", "need", "plays"),
    (DATA, 16 * 1024, UNLIMITED, "plays"),
]


def bytes_of(what, value):
    if value == UNLIMITED or what is FILES:
        return value
    return value * 1024


def declines(s, binary, what, soft, hard, needs):
    s.start(binary, limits=[(what[1], (bytes_of(what, soft), bytes_of(what, hard)))])
    status = s.exit_status(15)
    said = s.said()
    assert status == 1, f"status {status} (not 1) at {soft}/{hard}; it said:\n{said}"
    lines = said.splitlines()
    assert len(lines) == 1 and lines[0].startswith("Ivrandel: "), f"at {soft}/{hard} it said:\n{said}"
    m = re.search(what[2], lines[0])
    assert m and int(m.group(1)) == soft, f"the line names no limit of {soft}: {lines[0]}"
    needs[what] = int(m.group(2))
    assert not s.windows("Ivrandel"), "a window stayed"


def plays(s, binary, what, soft, hard, needs):
    limits = [(what[1], (bytes_of(what, soft), bytes_of(what, hard)))]
    program = driver.Program(s, binary, start=lambda: s.start(binary, limits=limits, env=ACCESSIBLE))
    program.open_about()
    game = program.press_start()
    p = player.Player(s, game)
    p.first_state()
    p.first_catch(player.Tally())
    status = program.quit()
    said = s.said()
    assert status == 0, f"status {status} at {soft}/{hard}; it said:\n{said}"
    assert not said, f"at {soft}/{hard} it said:\n{said}"


def test_limits(s, binary):
    needs = {}
    for what, soft, hard, expected in CASES:
        if what is not FILES and SANITIZED:
            continue
        soft, hard = (needs[what] if v == "need" else v for v in (soft, hard))
        s.say(f"{what[0]} {soft}/{hard}, expected: {expected}")
        (declines if expected == "declines" else plays)(s, binary, what, soft, hard, needs)
        s.say(f"{what[0]} {soft}/{hard}: {expected}, as it should")


if __name__ == "__main__":
    x11.main(test_limits)

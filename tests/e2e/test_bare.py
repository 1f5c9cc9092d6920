"""The program in a bare X session, as in a container or a minimal window manager's login: no
session bus, no runtime folder, no desktop's variables, only the display and what a shell gives.
It starts, a game is caught once, "quitter" ends it with status 0, and it says nothing on the way:
with no bus to reach for assistive technology it goes without, quietly."""

import os

import driver
import player
import x11

# What a bare session lacks: everything that a desktop session adds (session.Desktop).
LACKING = ("DBUS_SESSION_BUS_ADDRESS", "AT_SPI_BUS_ADDRESS", "XDG_RUNTIME_DIR", "XDG_CONFIG_HOME",
           "XDG_DATA_HOME", "XDG_CACHE_HOME", "XDG_STATE_HOME", "XDG_SESSION_TYPE", "XDG_CURRENT_DESKTOP",
           "XDG_SESSION_DESKTOP", "DESKTOP_SESSION")


def test_bare(s, binary):
    # Openbox and the X server keep their session; the program gets none of it.
    s.env = {k: v for k, v in s.env.items() if k not in LACKING}
    # In the address-sanitized build: the toolkit's leak without a session bus (tools/lsan.supp)
    # is named on each of its blocks only by full unwinding.
    if "ASAN_OPTIONS" in s.env:
        s.env["ASAN_OPTIONS"] += ":fast_unwind_on_malloc=0"
    program = driver.Program(s, binary)
    game = program.press_start()
    p = player.Player(s, game)
    p.first_state()
    p.first_catch(player.Tally())
    status = program.quit()
    assert status == 0, f"the program ended with status {status}"
    with open(os.path.join(s.outdir, "program.out")) as out:
        said = out.read()
    assert not said, f"the program said, in a bare session:\n{said}"


if __name__ == "__main__":
    x11.main(test_bare)

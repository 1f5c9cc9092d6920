"""The X server killed under the program, mid-game: it ends within seconds with one line that says
the connection to the display broke, and status 1, and nothing else (in the sanitized build, no
leak report: what the program holds when it is cut off is reachable, or freed)."""

import signal

import driver
import player
import x11


def test_xserver_gone(s, binary):
    program = driver.Program(s, binary)
    program.open_about()
    game = program.press_start()
    player.Player(s, game).first_state()
    # The test's own connection goes first: Xlib ends a client whose server goes.
    s.direct.close()
    s.direct = None
    xvfb = s.procs[0]
    xvfb.send_signal(signal.SIGKILL)
    xvfb.wait()
    s.say("the X server is killed")
    status = s.exit_status(15)
    said = s.said()
    assert status == 1, f"the program ended with status {status}; it said:\n{said}"
    assert len(said.splitlines()) == 1, f"the program said more than one line:\n{said}"


if __name__ == "__main__":
    x11.main(test_xserver_gone)

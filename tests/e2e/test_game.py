"""A game on the real program: the game window opens maximised, asks the window manager for no
minimise or maximise button, starts at "0", and a move of the pointer onto the target makes it
jump to one of its places and the score read "1". Minimised, the game window comes back
maximised with "C'est parti !". Under a window manager that takes the hints (KWin's, mutter's:
the test's third argument), the window allows neither, and its shortcut to un-maximise leaves it
maximised."""

import re
import time

import driver
import player
import x11

# _MOTIF_WM_HINTS: its flags, then the functions the window allows.
MWM_HINTS_FUNCTIONS = 0x1
MWM_FUNC_ALL, MWM_FUNC_MINIMIZE, MWM_FUNC_MAXIMIZE, MWM_FUNC_CLOSE = 0x1, 0x8, 0x10, 0x20


def maximised(s, program, game):
    width, height = s.display().width, s.display().height
    title = program.title_bar(game)
    state = s.run(["xprop", "-id", str(game), "_NET_WM_STATE"])
    return ("_NET_WM_STATE_MAXIMIZED_VERT" in state and "_NET_WM_STATE_MAXIMIZED_HORZ" in state
            and s.geometry(game) == (0, title, width, height - title))


def test_game(s, binary):
    program = driver.Program(s, binary)
    game = program.press_start()
    s.screenshot("game")

    program.fills_screen(game)
    state = s.run(["xprop", "-id", str(game), "_NET_WM_STATE"])
    assert "_NET_WM_STATE_MAXIMIZED_VERT" in state and "_NET_WM_STATE_MAXIMIZED_HORZ" in state, state

    hints = s.run(["xprop", "-id", str(game), "_MOTIF_WM_HINTS"])
    s.say(f"game window: {hints.strip()}")
    flags, functions = [int(v, 16) for v in re.findall(r"0x[0-9a-f]+", hints)[:2]]
    assert flags & MWM_HINTS_FUNCTIONS, hints
    assert not functions & (MWM_FUNC_ALL | MWM_FUNC_MINIMIZE | MWM_FUNC_MAXIMIZE), f"minimise or maximise allowed: {hints}"
    assert functions & MWM_FUNC_CLOSE, f"no close button: {hints}"

    p = player.Player(s, game)
    p.first_state()

    tally = player.Tally()
    after = p.first_catch(tally)
    assert after.target != player.TARGET_START and player.target_place(after.target), \
        f"the target went to {after.target}, none of its places"

    # The frame, once the window manager's animation of the window's coming is over.
    s.screenshot("frame")
    if s.HONOURS_HINTS:
        allowed = s.run(["xprop", "-id", str(game), "_NET_WM_ALLOWED_ACTIONS"])
        s.say(f"game window: {allowed.strip()}")
        assert "_NET_WM_ACTION_CLOSE" in allowed, allowed
        assert not any(a in allowed for a in ("_NET_WM_ACTION_MINIMIZE", "_NET_WM_ACTION_MAXIMIZE_HORZ",
                                              "_NET_WM_ACTION_MAXIMIZE_VERT")), f"minimise or maximise allowed: {allowed}"
    if s.UNMAXIMISE:
        # The window manager's shortcut un-maximises the window all the same: it maximises itself
        # again.
        s.activate(game)
        s.key(s.UNMAXIMISE)
        time.sleep(1)
        s.wait(lambda: maximised(s, program, game), 5, "the game window stayed un-maximised")
        game = program.games()[0]
        s.screenshot("game-again")
    if s.HONOURS_HINTS:
        return

    s.run(["xdotool", "windowminimize", "--sync", str(game)], check=True)
    s.wait(lambda: game not in program.games(), 5, "the game window is still shown once minimised")
    assert program.press_start() == game, "\"C'est parti !\" opened another game window"
    state = s.run(["xprop", "-id", str(game), "_NET_WM_STATE"])
    assert "_NET_WM_STATE_HIDDEN" not in state and "_NET_WM_STATE_MAXIMIZED_VERT" in state, state
    assert p.settle().score == "1", "the game came back changed"


if __name__ == "__main__":
    x11.main(test_game, x11.window_manager())

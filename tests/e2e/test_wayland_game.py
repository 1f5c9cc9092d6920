"""The game natively on a Wayland compositor (weston, mutter or KWin): the welcome window opens; "C'est parti !"
opens the game window maximised, with a title bar that offers neither minimise nor maximise and
that stays maximised when the compositor un-maximises it; the game starts at "0" and a catch
makes "1"; a ball ends it with "C'est tout!" standing over the game window, even when the player
clicks the game; the game window closes and "quitter" ends the program."""

import os
import re
import time

import player
import wayland
import xsession


def opengl_driver(pid):
    """The OpenGL driver that the program has loaded (Mesa's renderers, LLVM), if it has, and the
    version of its Qt, both read from its mappings."""
    with open(f"/proc/{pid}/maps") as f:
        files = {line.split()[-1] for line in f if "/" in line}
    driver = sorted(os.path.basename(f) for f in files if re.search(r"_dri\.so|libLLVM|libgallium", f))
    qt = [re.search(r"libQt6Core\.so\.(\d+)\.(\d+)", f) for f in files]
    version = next((tuple(int(n) for n in m.groups()) for m in qt if m), None)
    return driver, version


def test_wayland_game(s, binary):
    program = wayland.Program(s, binary)
    x, y, width, height = program.welcome
    # Nothing here draws with OpenGL: a toolkit that draws its title bars without it (Qt 6.8 and
    # later) has no reason to load a driver.
    driver, qt = opengl_driver(s.program.pid)
    assert qt, "the program's Qt library is not to be found in its mappings"
    assert qt < (6, 8) or not driver, f"the program loaded an OpenGL driver it never uses: {driver}"
    shot = s.screenshot("welcome")
    assert 10 <= program.menu <= 40, f"a menu bar of {program.menu} pixels"
    if hasattr(s, "stacking"):
        # KWin's desktop is as black as the window's edges: KWin tells the window's surface.
        [welcome] = s.stacking("Ivrandel")
        assert welcome["surface"] == [x, y - program.menu, width, height + program.menu], \
            f"the welcome window's surface {welcome['surface']} is not its client area {program.welcome} and menu bar"
    else:
        assert shot.getpixel((x + width - 1, y + 5)) == (0, 0, 0) != shot.getpixel((x + width, y + 5)), \
            "the welcome window's client area is not 537 pixels wide"
        assert shot.getpixel((x + 2, y + height - 1)) == (0, 0, 0) != shot.getpixel((x + 2, y + height)), \
            "the welcome window's client area is not 343 pixels high"

    game = program.press_start()
    frame = program.grab()
    frame.image().save(f"{s.outdir}/game.png")
    close, maximise, minimise = program.title_bar_buttons(frame)
    assert close and not maximise and not minimise, \
        f"the game window's title bar shows close {close}, maximise {maximise}, minimise {minimise}"

    p = player.Player(s, game)
    p.first_state()

    # The compositor's own shortcut un-maximises the window it has focused: the game window goes
    # back to filling the screen.
    s.key(s.UNMAXIMISE)
    time.sleep(1)
    s.wait(program.game_on_top, 5, "the game window stayed un-maximised")
    time.sleep(0.5)
    assert program.game_on_top(), "the game window went un-maximised again"

    tally = player.Tally()
    p.first_catch(tally)

    # Down to "0", then a ball.
    p.touch_ball(program.box_shown)
    s.screenshot("defeat-box")
    # A click on the game window leaves the box above it.
    s.click(program.width - 40, program.height - 40)
    time.sleep(0.5)
    assert program.box_shown(), "the defeat box went under the game window"
    # Return on the box, given the keyboard by a click on it (KWin leaves the keyboard with the
    # window clicked, mutter and weston with the box).
    s.click(*program.box_middle())
    s.key("Return")
    s.wait(lambda: not program.box_shown(), 10, "Return did not dismiss \"C'est tout!\"")
    s.rest_pointer()
    frozen = p.settle()
    p.keep(frozen, "frozen")
    assert frozen.score in ("0", "-1") and not frozen.balls and not frozen.targets, f"after the defeat: {frozen}"

    program.close_game(game)
    s.wait(lambda: program.welcome_on_top(), 10, "the welcome window is not seen once the game window closed")
    status = program.quit()
    assert status == 0, f"the program ended with status {status}"


if __name__ == "__main__":
    xsession.main(test_wayland_game, xsession.compositor())

"""Windows of the program destroyed from outside, as `xdotool windowclose` does (XDestroyWindow,
behind the window manager's back): the defeat box counts as answered, and leaves every window
taking input again; the about window and a game window (also one under the defeat box, which goes
with it) are unloaded as if closed, and open again when asked, a new game at "0"; the welcome window ends the program with status 0, as closing it
does. The program says nothing on the way (the X server's complaints about the windows it no
longer has are its own business)."""

import time

import driver
import player
import x11


def destroy(s, window):
    s.run(["xdotool", "windowclose", str(window)], check=True)
    s.say(f"destroyed {window}")


def test_destroyed(s, binary):
    program = driver.Program(s, binary)

    [about] = program.open_about()
    destroy(s, about)
    s.wait(lambda: not s.windows("à propos de..."), 10, "the destroyed about window is still shown")
    [again] = program.open_about()
    assert again != about
    program.close(again)

    game = program.press_start()
    p = player.Player(s, game)
    p.settle()
    p.touch_ball(lambda: s.windows("C'est tout!"), timeout=0.6, attempts=30)
    [box] = s.windows("C'est tout!")
    destroy(s, box)
    time.sleep(0.3)
    assert not s.windows("C'est tout!"), "the destroyed box is still shown"
    # Answered: the game window stands frozen, and closes as a player closes it.
    frozen = p.settle()
    assert not frozen.balls and not frozen.targets, f"the game goes on after the box: {frozen}"
    program.close(game)
    s.wait(lambda: not program.games(), 10, "the game window did not close after the box was destroyed")

    # A game window destroyed, the second time with the defeat box standing over it, which goes
    # with it: either way it opens again, a new game.
    for with_box in (False, True):
        game = program.press_start()
        p = player.Player(s, game)
        p.first_state()
        if with_box:
            p.touch_ball(lambda: s.windows("C'est tout!"), timeout=0.6, attempts=30)
        destroy(s, game)
        s.wait(lambda: not program.games() and not s.windows("C'est tout!"), 10,
               "the destroyed game window, or its box, is still shown")
    game = program.press_start()
    player.Player(s, game).first_state()

    destroy(s, program.welcome)
    status = s.exit_status(15)
    said = s.said()
    assert status == 0, f"the program ended with status {status} when its welcome window was destroyed:\n{said}"
    assert not said, f"the program said:\n{said}"


if __name__ == "__main__":
    x11.main(test_destroyed)

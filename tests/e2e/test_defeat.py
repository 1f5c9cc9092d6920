"""A defeat on the real program: at "0", a move of the pointer onto the ball opens "C'est
tout!"; once it is dismissed the game window stays, frozen, with no ball, no target and the
score "-1"."""

import time

import driver
import player
import x11


def test_defeat(s, binary):
    program = driver.Program(s, binary)
    game = program.press_start()
    p = player.Player(s, game)
    first = p.settle()
    assert first.score == "0", f"the score reads {first.score!r} at the start"

    p.touch_ball(lambda: s.windows("C'est tout!"))
    [box] = s.windows("C'est tout!")
    p.keep(p.look(), "defeat-box")
    s.activate(box)
    s.key("Return")
    s.wait(lambda: not s.windows("C'est tout!"), 10, "Return did not dismiss \"C'est tout!\"")
    assert game in program.games(), "the game window went with the message box"

    time.sleep(0.3)
    frozen = p.settle()
    p.keep(frozen, "frozen")
    # However many of the player's moves land on the ball, the first one ends the game at "0" and
    # hides the ball: the others land on nothing.
    assert frozen.score == "-1", f"the score reads {frozen.score!r} after the defeat"
    assert not frozen.balls and not frozen.targets, f"still shown after the defeat: {frozen}"
    time.sleep(1)
    later = p.look()
    assert later.frame.data == frozen.frame.data, "the frozen game window changed within a second"


if __name__ == "__main__":
    x11.main(test_defeat)

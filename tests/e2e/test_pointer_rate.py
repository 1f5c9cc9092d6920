"""The pointer counted as a standard mouse reports it, on the real program: with the score at 12
and the program held (SIGSTOP), forty small motions over a ball within 10 ms, as a gaming mouse
reports them (1000 a second) or as they queue up during a stall, are read when the program goes
on. Each would cost a point and end the game; counted at most once per 8 ms of their own time,
they cost at most a few."""

import ctypes
import signal
import time

import driver
import player
import x11

SCORE = 12
MOTIONS = 40
BURST = 0.010  # seconds
# The X server's clock may tick twice over the burst, and once more as the program goes on.
MOST_LOST = 6


def burst(d, x, y):
    """Forty motions around x, y, each to a pixel other than the one before, sent at once: the
    seconds they took."""
    start = time.monotonic()
    for i in range(MOTIONS):
        d.xtst.XTestFakeMotionEvent(d.display, -1, int(x + i % 7 - 3), int(y + i % 5 - 2), 0)
    d.x11.XSync(d.display, 0)
    return time.monotonic() - start


def test_pointer_rate(s, binary):
    program = driver.Program(s, binary)
    game = program.press_start()
    p = player.Player(s, game)
    p.first_state()
    tally = player.Tally()
    p.first_catch(tally)
    while tally.score < SCORE:
        p.catch(tally)
    s.say(f"score {tally.score}")
    d = s.display()

    for attempt in range(10):
        s.program.send_signal(signal.SIGSTOP)
        try:
            # Held, the program draws nothing more: the ball stays where the screen shows it.
            look = p.look()
            balls = [b for b in look.balls if 0 <= b[1] + player.BALL.height // 2]
            if len(balls) != 1:
                s.say(f"no ball whole enough to move over: {look}")
                continue
            bx, by = balls[0]
            middle = (p.origin[0] + bx + player.BALL.width // 2, p.origin[1] + by + player.BALL.height // 2)
            took = burst(d, *middle)
        finally:
            s.program.send_signal(signal.SIGCONT)
        s.say(f"{MOTIONS} motions around {middle} in {took * 1000:.1f} ms while the program was held")
        if took <= BURST:
            break
        # Too slow for the test to say anything (a loaded machine): the game goes on, again.
        s.say("the burst took too long; again")
        time.sleep(0.5)
        tally.score = int(p.settle().score)
        if tally.score < 2:
            raise AssertionError(f"slow bursts took the score to {tally.score}")
    else:
        raise AssertionError("no burst of motions over a ball within 10 ms")

    time.sleep(0.5)
    if s.windows("C'est tout!"):
        p.keep(p.look(), "defeat")
        raise AssertionError(f"{MOTIONS} motions over a ball within 10 ms, from {tally.score}, ended the game")
    after = p.settle()
    p.keep(after, "after-burst")
    lost = tally.score - int(after.score)
    s.say(f"the burst cost {lost} points")
    assert 1 <= lost <= MOST_LOST, f"{MOTIONS} motions over a ball within 10 ms cost {lost} points"


if __name__ == "__main__":
    x11.main(test_pointer_rate)

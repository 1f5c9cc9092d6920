"""A seeded monkey on the real program: bursts of random pointer moves, clicks, keys and window
operations (moving, minimising and restoring, raising, closing) over every window in turn (the
welcome window, the about window, the game window, the defeat box and "Gagné!"), between the moves
of a player who loses a first game and wins a second. Nothing it does may crash the program,
freeze a window, stop a catch from counting or make it say anything; "quitter" ends it with
status 0. E2E_SEED replays a run (the seed is in the log)."""

import os
import random
import time

import driver
import player
import x11

# Keys that no window takes as a command: the welcome window's button takes space and Return, and
# Alt opens its menu bar, whose first entry is "quitter".
KEYS = ["a", "z", "q", "x", "1", "9", "minus", "Tab", "shift+Tab", "Escape", "Left", "Right", "Up", "Down",
        "Home", "End", "BackSpace", "Delete", "ctrl+c", "F2"]


class Monkey:
    def __init__(self, s, program, rng):
        self.s = s
        self.program = program
        self.rng = rng
        self.actions = 0

    def focus(self, window):
        """Brings the window forward and waits until it has the focus: a window just restored from
        minimised may take a moment, and a key meant for it would go to another."""
        self.s.activate(window)
        self.s.wait(lambda: self.s.active_window() == window, 10, f"window {window} did not take the focus")

    def close(self, window, title):
        """Closes the window as a player does (alt+F4), once it has the focus."""
        self.focus(window)
        self.s.key("alt+F4")
        self.s.wait(lambda: not self.s.windows(title), 10, f"{title!r} did not close")

    def burst(self, window, count, operations=True, clicks=True, keys=True, avoid=None):
        """`count` random actions over `window` (xdotool's id): pointer moves anywhere over it, and
        as asked clicks and keys, and window operations that leave it shown. `avoid(x, y)` marks
        client points that a click must miss."""
        rng = self.rng
        x0, y0, width, height = self.s.geometry(window)
        display = self.s.display()
        for _ in range(count):
            self.actions += 1
            roll = rng.random()
            if roll < 0.6:
                # A short scribble, at the pace of a hand.
                for _ in range(rng.randint(1, 12)):
                    display.move(x0 + rng.randrange(width), y0 + rng.randrange(height))
                    time.sleep(rng.choice((0, 0.002, 0.01)))
                self.s.say("scribble")
            elif roll < 0.75 and clicks:
                x, y = rng.randrange(width), rng.randrange(height)
                if not (avoid and avoid(x, y)):
                    self.s.click(x0 + x, y0 + y)
            elif roll < 0.9 and keys:
                self.focus(window)
                self.s.key(rng.choice(KEYS))
            elif operations:
                op = rng.choice(("move", "minimise", "raise"))
                # A window manager may refuse (a maximised window does not move): xdotool's --sync
                # would then wait for ever.
                if op == "move":
                    self.s.run(["timeout", "3", "xdotool", "windowmove", "--sync", str(window),
                                str(rng.randrange(0, 400)), str(rng.randrange(0, 300))])
                elif op == "minimise":
                    self.s.run(["timeout", "3", "xdotool", "windowminimize", "--sync", str(window)])
                    time.sleep(0.1)
                self.focus(window)
                self.s.say(f"window {op} {window}")
                x0, y0, width, height = self.s.geometry(window)


def test_monkey(s, binary):
    seed = int(os.environ.get("E2E_SEED", "25"))
    s.say(f"seed {seed}")
    rng = random.Random(seed)
    program = driver.Program(s, binary)
    monkey = Monkey(s, program, rng)

    def on_start_or_menu(x, y):
        # The welcome window's button, and its menu bar (whose "quitter" ends the program).
        sx, sy = program.START
        return y < program.menu + 2 or (abs(x - sx) < 90 and abs(y - program.menu - sy) < 40)

    monkey.burst(program.welcome, 40, avoid=on_start_or_menu)
    program.corner = s.geometry(program.welcome)[:2]

    [about] = program.open_about()
    monkey.burst(about, 30)
    monkey.close(about, "à propos de...")

    # The first game: the monkey over it until a ball ends it, helped by the player.
    game = program.press_start()
    p = player.Player(s, game)
    p.balls_shown = 2
    p.settle()
    monkey.burst(game, 15, operations=False, keys=False)
    if not s.windows("C'est tout!"):
        p.reset()
        p.touch_ball(lambda: s.windows("C'est tout!"), timeout=0.6, attempts=60)
    [box] = s.wait_window("C'est tout!")
    monkey.burst(box, 10, clicks=False, keys=False)
    s.activate(box)
    s.key("Return")
    s.wait(lambda: not s.windows("C'est tout!"), 10, "Return did not dismiss \"C'est tout!\"")
    s.screenshot("defeat")
    monkey.focus(game)
    s.key("alt+F4")
    s.wait(lambda: not program.games(), 10, "the lost game's window did not close")

    # The second game, won, with the monkey over every window between catches.
    game = program.press_start()
    p = player.Player(s, game)
    p.balls_shown = 2
    tally = player.Tally(int(p.settle().score))
    while True:
        after, caught = p.catch(tally, won=lambda: s.windows("Gagné!") if tally.score >= 100 else None)
        if after is None:
            break
        if 20 <= tally.score < 90 and tally.catches % 12 == 0:
            # The monkey over the game, then over the other windows while the game runs.
            monkey.burst(game, 6, keys=False, clicks=False, operations=False)
            monkey.burst(game, 3, clicks=False)
            [about] = program.open_about()
            monkey.burst(about, 5)
            monkey.close(about, "à propos de...")
            monkey.focus(game)
            p.reset()
            time.sleep(0.1)
            look = p.settle()
            tally.score = int(look.score)
            s.say(f"after the monkey the score reads {tally.score}")
            if tally.score < 1:
                raise AssertionError(f"the monkey lost the second game: {look}")
    [gagne] = s.wait_window("Gagné!")
    s.screenshot("won")
    monkey.burst(gagne, 25)
    monkey.close(gagne, "Gagné!")
    s.say(f"{monkey.actions} monkey actions")

    program.corner = s.geometry(program.welcome)[:2]
    status = program.quit()
    said = s.said()
    assert status == 0, f"the program ended with status {status}; it said:\n{said}"
    assert not said, f"the program said:\n{said}"


if __name__ == "__main__":
    x11.main(test_monkey)

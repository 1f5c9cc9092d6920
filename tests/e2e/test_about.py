"""The about window beside a running game: "à propos de..." opens it, its address blinks between
dark green and the button text colour, and the game goes on behind it."""

import time

import driver
import player
import x11
from session import within

DARK_GREEN = (0, 64, 0)
BUTTON_TEXT = (0, 0, 0)
# The address label: 5040,5160 twips, 4215 x 495.
ADDRESS = (336, 344, 281, 33)


def address_colour(frame, corner):
    """The colour of the address's text in a frame: the one of the two that its strokes show,
    or None if they show neither or both."""
    x0, y0 = corner[0] + ADDRESS[0], corner[1] + ADDRESS[1]
    counts = {DARK_GREEN: 0, BUTTON_TEXT: 0}
    for y in range(y0, y0 + ADDRESS[3]):
        for x in range(x0, x0 + ADDRESS[2]):
            c = frame.pixel(x, y)
            if c in counts:
                counts[c] += 1
    shown = [c for c, n in counts.items() if n >= 20]
    return shown[0] if len(shown) == 1 else None


def test_about(s, binary):
    program = driver.Program(s, binary)
    game = program.press_start()
    p = player.Player(s, game)
    first = p.settle()

    [about] = program.open_about()
    x, y, width, height = s.geometry(about)
    assert (width, height) == (617, 403), f"the about window's client area is {width}x{height}"

    # Grabs a few tens of milliseconds apart catch the address in each of its colours.
    display = s.display()
    seen = {}

    def both_colours():
        frame = display.grab(time.monotonic())
        colour = address_colour(frame, (x, y))
        if colour and colour not in seen:
            seen[colour] = frame
            s.say(f"the address shows in {colour}")
        return len(seen) == 2
    within(both_colours, 5, 0.02)
    for colour, frame in seen.items():
        frame.image().save(f"{s.outdir}/address-{colour[1]}.png")
    assert set(seen) == {DARK_GREEN, BUTTON_TEXT}, f"the address showed only in {list(seen)}"

    # The game behind goes on: its ball is seen in new places, its score unchanged.
    places = {b for b in first.balls}
    within(lambda: places.update(p.look().balls) or len(places) >= 3, 5, 0.05)
    s.say(f"the ball seen at {sorted(places)}")
    assert len(places) >= 3, f"the ball stood still beside the about window: {places}"
    assert p.settle().score == "0"
    assert s.windows("à propos de...") == [about] and game in program.games()


if __name__ == "__main__":
    x11.main(test_about)

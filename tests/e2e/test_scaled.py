"""The program on a screen that scales its pixels (QT_SCALE_FACTOR, given as the third argument:
1, 1.5 or 2), at a size that leaves it 1280 x 800 logical pixels:

  * the welcome window's title and creature and the game window's target and ball are each its
    rendition of that scale, pixel for pixel (the picture itself at 1), where the layout puts it;
  * the X server's pointer over the game window is the hand of that scale, its hotspot scaled;
  * a move onto the target's first device pixel row and column, and onto its last, catches; one
    device pixel outside it does not."""

import math
import os
import re
import signal
import sys
import time

from PIL import Image, ImageChops

import player
import xcursor
import x11
from session import poll

SCALE = float(sys.argv[3]) if len(sys.argv) > 3 else 2.0
SCREEN = (round(1280 * SCALE), round(800 * SCALE))
# Logical places from the layouts, in pixels: the welcome window's title and creature, its
# button's middle; the target's first place and the score label.
TITLE, CREATURE, START = (32, 8), (360, 40), (448, 300)
TARGET_START = (296, 216)
TARGET_SIZE, BALL_SIZE = (185, 167), (109, 108)
SCORE = (0, 24, 65, 33)
# Logical pixels between a ball and the pointer's moves, besides the way that a ball goes (in
# pixels a second, across and down) between a look at the screen and the move.
CLEARANCE, BALL_SPEED = 30, 840


def rendition(name):
    """The file that the program draws at this scale, and its picture for finding it."""
    stem, ext = name.split(".")
    file = name if SCALE == 1 else f"{stem}@{SCALE:g}x.png"
    return file, player.Picture(file), Image.open(os.path.join(player.PICTURES, file)).convert("RGB")


def device(point):
    """A logical point in device pixels, rounded as the program places its pictures."""
    return tuple(math.floor(v * SCALE + 0.5) for v in point)


def box(origin, corner, size):
    """The device pixels of a picture of a logical size whose rectangle starts at a device
    corner: each edge on the nearest device pixel, so the rendition (rounded up) may lose its
    last column or row. origin is the window's client area on the screen."""
    place = [round((c - o) / SCALE) for c, o in zip(corner, origin)]
    right, bottom = device((place[0] + size[0], place[1] + size[1]))
    return (corner[0], corner[1], origin[0] + right, origin[1] + bottom)


def whole(shot, corner, image, clip=None):
    """Whether the picture stands whole at corner on the shot (within clip, a box)."""
    box = (corner[0], corner[1], corner[0] + image.width, corner[1] + image.height)
    if clip:
        box = (max(box[0], clip[0]), max(box[1], clip[1]), min(box[2], clip[2]), min(box[3], clip[3]))
    seen = shot.crop(box)
    expected = image.crop((box[0] - corner[0], box[1] - corner[1], box[2] - corner[0], box[3] - corner[1]))
    return ImageChops.difference(seen, expected).getbbox() is None


def test_scaled(s, binary):
    s.env["QT_SCALE_FACTOR"] = f"{SCALE:g}"
    s.start(binary)
    [welcome] = s.wait_window("Ivrandel", timeout=60)
    x, y, width, height = s.geometry(welcome)
    s.say(f"scale {SCALE:g}: welcome window at {x},{y} size {width}x{height}")
    time.sleep(0.5)
    shot = s.screenshot("welcome")
    client = (x, y, x + width, y + height)
    # The menu bar's height, in logical pixels, from where the title stands below it; then the
    # title and the creature must stand exactly at their places under it.
    file, title_picture, _ = rendition("title.gif")
    found = title_picture.find(shot.tobytes(), shot.width, shot.height, 3)
    assert len(found) == 1, f"{file} found at {found} on the welcome window"
    menu = round((found[0][1] - y) / SCALE) - TITLE[1]
    s.say(f"menu bar of {menu} logical pixels")
    for name, place, size in (("title.gif", TITLE, (284, 111)), ("creature.gif", CREATURE, (185, 167))):
        file, _, image = rendition(name)
        corner = device((place[0], place[1] + menu))
        corner = (x + corner[0], y + corner[1])
        seen = box((x, y), corner, size)
        seen = (seen[0], seen[1], min(seen[2], client[2]), min(seen[3], client[3]))
        assert whole(shot, corner, image, seen), f"{file} is not drawn whole at {corner} on the welcome window"

    # The welcome window's icon offers the desktop the program's icon set at many sizes, each
    # drawn for the screen's scale or reduced from a larger one, never one image enlarged.
    icons = s.run(["xprop", "-len", "16777216", "-id", str(welcome), "-notype", "_NET_WM_ICON"])
    sizes = sorted({int(n) for n in re.findall(r"Icon \((\d+) x \d+\)", icons)})
    s.say(f"window icon sizes {sizes}")
    assert len(sizes) >= 5 and sizes[-1] >= 128, f"the welcome window's icon comes in sizes {sizes}"

    s.click(x + START[0] * SCALE, y + (menu + START[1]) * SCALE)
    games = lambda: [w for w in s.windows("Ivrandel") if w != welcome]
    s.wait(lambda: len(games()) == 1, 15, "no game window")
    [game] = games()
    s.wait(lambda: s.geometry(game)[2] == SCREEN[0], 15, "the game window is not maximised")
    gx, gy, gwidth, gheight = s.geometry(game)
    d = s.display()
    target_file, target_picture, target = rendition("target.gif")
    ball_file, ball_picture, ball = rendition("ball.gif")

    def on(shot, corner, image, size):
        """Whether the picture stands whole at corner on the game window."""
        return whole(shot, corner, image, box((gx, gy), corner, size))

    def look():
        """The target's and the balls' corners on the screen, and the frame."""
        frame = d.grab(time.monotonic())
        rgb = frame.image()
        raw = rgb.tobytes()
        targets = target_picture.find(raw, frame.width, frame.height, 3)
        balls = ball_picture.find(raw, frame.width, frame.height, 3)
        look.time = frame.time
        return rgb, targets, balls

    # The first place of the target, whole and where the layout puts it; a ball, whole.
    start = device(TARGET_START)
    start = (gx + start[0], gy + start[1])
    seen = []

    def first_place():
        seen[:] = look()
        shot, targets, balls = seen
        return (targets == [start] and on(shot, start, target, TARGET_SIZE)
                and any(on(shot, b, ball, BALL_SIZE) for b in balls))

    def not_seen():
        shot, targets, balls = seen
        shot.save(os.path.join(s.outdir, "game.png"))
        return f"{target_file} not whole at {start} ({targets}) or no {ball_file} whole ({balls})"
    poll(first_place, 10, 0.02, not_seen)

    # The pointer over the game window, away from the pictures.
    d.move(gx + 4, gy + gheight - 4)
    time.sleep(0.3)
    cursor = xcursor.current(d)
    hot = math.floor(7 * SCALE)
    s.say(f"cursor {cursor.image.size} hotspot {cursor.hotspot} at {cursor.at}")
    assert cursor.hotspot == (hot, hot), f"the pointer's hotspot is {cursor.hotspot}, not {(hot, hot)}"
    if SCALE == 1:
        assert cursor.image.size == (32, 32), cursor.image.size
    else:
        hand = Image.open(os.path.join(player.PICTURES, f"pointer@{SCALE:g}x.png")).convert("RGBA")
        assert ImageChops.difference(cursor.image, hand).getbbox() is None, "the pointer is not the scaled hand"

    score_box = tuple(round(v * SCALE) for v in (SCORE[0], SCORE[1], SCORE[0] + SCORE[2], SCORE[1] + SCORE[3]))
    score_box = (gx + score_box[0], gy + score_box[1], gx + score_box[2], gy + score_box[3])

    # How long a step looks at the score after its move.
    SETTLE = 0.15

    def quiet(point, balls):
        """True when no ball can have come near the point since the last look, nor can reach the
        score before the step has read it."""
        room = (CLEARANCE + BALL_SPEED * (time.monotonic() - look.time)) * SCALE
        reach = room + BALL_SPEED * (SETTLE + 0.05) * SCALE
        px, py = point
        left, top, right, bottom = score_box
        for bx, by in balls:
            if max(bx - px, px - (bx + ball.width), by - py, py - (by + ball.height)) < room:
                return False
            if max(bx - right, left - (bx + ball.width), by - bottom, top - (by + ball.height)) < reach:
                return False
        return True

    def step(offset, catches, far):
        """One move of the pointer to offset from the target's first device pixel (its last
        when far), with no ball near; then the score must change if and only if it catches."""
        for attempt in range(500):
            shot, targets, balls = look()
            if len(targets) != 1 or not on(shot, targets[0], target, TARGET_SIZE):
                time.sleep(0.01)
                continue
            tx, ty = targets[0]
            _, _, right, bottom = box((gx, gy), (tx, ty), TARGET_SIZE)
            point = (right - 1 + offset[0], bottom - 1 + offset[1]) if far else (tx + offset[0], ty + offset[1])
            if not quiet(point, balls):
                time.sleep(0.01)
                continue
            d.move(*point)
            s.say(f"move {point[0]} {point[1]}: {offset} from the target at {tx},{ty}")
            time.sleep(SETTLE)
            after, _, balls = look()
            if any(bx < score_box[2] and bx + ball.width > score_box[0] and by < score_box[3] for bx, by in balls):
                # A step waits for the balls to be far from the score: one over it now moved
                # faster than a ball can.
                raise AssertionError("a ball over the score, which it could not reach so soon")
            changed = ImageChops.difference(shot.crop(score_box), after.crop(score_box)).getbbox() is not None
            if changed != catches:
                after.save(os.path.join(s.outdir, "step.png"))
                raise AssertionError(f"a move to {offset} from the target's {'last' if far else 'first'} pixel "
                                     f"{'did not catch' if catches else 'caught'} ({target.width}x{target.height})")
            return
        raise AssertionError("the balls never left the target alone")

    # One device pixel up, left, up and left of the first row and column, then onto it; the same
    # beyond the last row and column.
    for far, offsets in ((False, [(-1, -1), (-1, 0), (0, -1), (0, 0)]), (True, [(1, 1), (1, 0), (0, 1), (0, 0)])):
        for n, offset in enumerate(offsets):
            step(offset, catches=n == len(offsets) - 1, far=far)

    # Two moves that the program reads only after both happened (it is held meanwhile): onto the
    # target's middle, then away from it. Each is judged where it happened, not where the pointer
    # stands when the program reads it, so the first catches.
    for attempt in range(500):
        shot, targets, balls = look()
        if len(targets) != 1 or not on(shot, targets[0], target, TARGET_SIZE):
            time.sleep(0.01)
            continue
        onto = (targets[0][0] + target.width // 2, targets[0][1] + target.height // 2)
        away = (gx + 4, gy + gheight - 4)
        if not (quiet(onto, balls) and quiet(away, balls)):
            time.sleep(0.01)
            continue
        s.program.send_signal(signal.SIGSTOP)
        try:
            d.move(*onto)
            d.move(*away)
        finally:
            s.program.send_signal(signal.SIGCONT)
        s.say(f"moves to {onto} and {away} while the program was held")
        time.sleep(SETTLE)
        after, _, _ = look()
        if ImageChops.difference(shot.crop(score_box), after.crop(score_box)).getbbox() is None:
            after.save(os.path.join(s.outdir, "held.png"))
            raise AssertionError("a move onto the target, read after the pointer had left it, did not catch")
        break
    else:
        raise AssertionError("the balls never left the target alone")


if __name__ == "__main__":
    x11.main(test_scaled, session_class=lambda outdir: x11.X11Session(outdir, SCREEN))

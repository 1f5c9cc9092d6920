#!/usr/bin/python3
"""Shows that a change to the program leaves every window looking the same, pixel for pixel: two
built programs, OLD and NEW, are run one after the other, each in a fresh session of the same kind,
and the screen is grabbed at the same moments of each: the welcome window, the about window (its blinking address
dark green in both), the game window just after it opens, and the defeat's message box. Each
display is the end-to-end tests' own (tests/e2e): Xvfb with openbox, and weston nested in Xvfb,
each at the scales 1, 1.5 and 2 (QT_SCALE_FACTOR; on X11 with a screen of 1280 x 800 scaled
pixels, as test_scaled.py has it).

Each window is grabbed with the program held (SIGSTOP), once the screen stands still. In the game
window the ball moves on a timer, so it stands elsewhere in each program's grab: it is found by
its picture (the rendition of the scale) in each grab, and the two rectangles are left out of
the comparison; everything else must be equal. Run by hand:

    PYTHONPATH=tests/e2e /usr/bin/python3 tools/compare_screens.py OLD_PROGRAM NEW_PROGRAM [--out DIR] [--only x11|wayland]

where each program is a built `ivrandel` (build/ivrandel). One line per display, scale and
window tells the differing pixels, the area left out and the grabs kept in DIR (old, new, and a
picture of the differences: red where they differ, blue over the area left out). The exit status
is 1 if any pixel outside that area differs, 2 if a window could not be grabbed.
"""

import argparse
import os
import shutil
import signal
import sys
import time

from PIL import Image, ImageChops, ImageDraw

try:
    import driver
    import player
    import wayland
    import x11
    from session import TimedOut, poll
except ModuleNotFoundError as e:
    sys.exit(f"compare_screens: {e}: run it with PYTHONPATH=tests/e2e")

SCALES = (1, 1.5, 2)
# Logical places in the welcome window's client area, below its menu bar: the title picture
# (its top-left corner) and the middle of "C'est parti !" (driver.Program.START); the middle of
# "à propos de..." on the menu bar above (driver.Program.ABOUT), some 10 pixels up from its
# bottom. In the about window, from the ghosts' picture: the blinking address.
TITLE = (32, 8)
MENU_MIDDLE = -10
GHOSTS, ADDRESS = (0, 80), (336, 344, 281, 33)
DARK_GREEN = (0, 64, 0)


def rendition(name, scale):
    """The picture that the program draws at that scale, to be found on the screen, and its
    size."""
    stem, _ = name.split(".")
    picture = player.Picture(name if scale == 1 else f"{stem}@{scale:g}x.png")
    return picture, (picture.width, picture.height)


class Run:
    """One program in the session: it finds its windows by their pictures, clicks where the
    driver's places say, and grabs the screen with the program held."""

    def __init__(self, s, binary, scale):
        self.s, self.scale = s, scale
        self.title, _ = rendition("title.gif", scale)
        self.ghosts, _ = rendition("ghosts.bmp", scale)
        self.target, _ = rendition("target.gif", scale)
        self.ball, self.ball_size = rendition("ball.gif", scale)
        s.start(binary, env={"QT_SCALE_FACTOR": f"{scale:g}"})
        self.corner = self.wait(lambda f: self.one(self.title, f), "the welcome window")

    def grab(self):
        frame = self.s.display().grab(time.monotonic())
        if self.s.OUTPUT:
            frame.width, frame.height = self.s.OUTPUT  # the compositor's output, at the top left
        return frame

    def find(self, picture, frame):
        return picture.find(frame.image().tobytes(), frame.width, frame.height, 3)

    def one(self, picture, frame):
        found = self.find(picture, frame)
        return found[0] if len(found) == 1 else None

    def wait(self, seen, what, timeout=20):
        return poll(lambda: seen(self.grab()), timeout, 0.05, f"{what} was not seen")

    def click(self, x, y):
        """Clicks at a logical point of the welcome window's client area, below its menu bar."""
        s = self.scale
        self.s.click(self.corner[0] + (x - TITLE[0]) * s, self.corner[1] + (y - TITLE[1]) * s)

    def held(self, ready, what, timeout=20):
        """The screen with the program held, once it stands still and ready(frame) holds; the
        program is let go between tries, and stays held after the last (go_on lets it go)."""
        def still():
            self.s.program.send_signal(signal.SIGSTOP)
            last, frame = None, self.grab()
            while last is None or frame.data != last.data:
                time.sleep(0.15)
                last, frame = frame, self.grab()
            if ready(frame):
                return frame
            self.s.program.send_signal(signal.SIGCONT)
            return None
        return poll(still, timeout, 0.03, f"{what} was not seen still")

    def go_on(self):
        self.s.program.send_signal(signal.SIGCONT)

    def rest_pointer(self):
        """On Wayland the compositor draws the pointer: it rests at the output's bottom-right
        corner in every grab."""
        if self.s.KIND[0] == "wayland":
            self.s.rest_pointer()

    def end(self):
        self.go_on()
        self.s.stop_program()

    # The windows, each a grab and the rectangles left out of it.

    def welcome(self):
        self.rest_pointer()
        return self.held(lambda f: self.one(self.title, f) == self.corner, "the welcome window"), []

    def about(self):
        self.go_on()
        self.click(driver.Program.ABOUT[0], MENU_MIDDLE)
        self.rest_pointer()
        return self.held(self.address_dark_green, "the about window with its address dark green"), []

    def address_dark_green(self, frame):
        ghosts = self.one(self.ghosts, frame)
        if not ghosts:
            return False
        s = self.scale
        x0, y0 = (round(g + (a - o) * s) for g, a, o in zip(ghosts, ADDRESS, GHOSTS))
        return sum(frame.pixel(x, y) == DARK_GREEN for y in range(y0, y0 + round(ADDRESS[3] * s))
                   for x in range(x0, x0 + round(ADDRESS[2] * s))) >= 20

    def game(self):
        """The game window as it opens: its target in view, and one ball whole in view."""
        self.go_on()
        self.click(*driver.Program.START)
        self.wait(lambda f: self.one(self.target, f), "the game window's target")
        self.rest_pointer()
        frame = self.held(lambda f: self.one(self.target, f) and self.ball_whole(f), "the game window with its ball")
        return frame, [self.ball_box(self.one(self.ball, frame))]

    def ball_box(self, corner):
        return (corner[0], corner[1], corner[0] + self.ball_size[0], corner[1] + self.ball_size[1])

    def ball_whole(self, frame):
        """One ball found, and no part of its rectangle off the screen."""
        corner = self.one(self.ball, frame)
        if not corner:
            return False
        x0, y0, x1, y1 = self.ball_box(corner)
        return x0 >= 0 and y0 >= 0 and x1 <= frame.width and y1 <= frame.height

    def defeat(self, frame):
        """The message box of a defeat: the pointer moves onto the ball, seen in the held frame;
        the game hides its ball and target before the box."""
        for attempt in range(5):
            x0, y0, x1, y1 = self.ball_box(self.one(self.ball, frame))
            self.s.display().move((x0 + x1) // 2, (y0 + y1) // 2)
            self.go_on()
            try:
                self.wait(lambda f: not self.find(self.target, f) and not self.find(self.ball, f),
                          "the game without its ball and target", timeout=3)
                break
            except TimedOut:
                frame = self.held(self.ball_whole, "the ball")
        else:
            raise RuntimeError("no defeat after five moves onto the ball")
        self.rest_pointer()
        return self.held(lambda f: not self.find(self.ball, f), "the defeat's message box"), []


def sessions():
    """Each display and scale, with its session's class and screen size."""
    for scale in SCALES:
        yield "x11", scale, lambda d, scale=scale: x11.X11Session(d, (round(1280 * scale), round(800 * scale)))
    for scale in SCALES:
        yield "wayland", scale, lambda d: wayland.WestonSession(d)


def shots(session_class, outdir, binary, scale):
    """The grabs of one program's windows, each with the rectangles left out of it, in a session
    of its own: weston places each new window by a draw of its own, the same draws in each
    session."""
    s = session_class(outdir)
    try:
        return program_shots(s, binary, scale)
    finally:
        s.close()


def program_shots(s, binary, scale):
    got = {}
    run = Run(s, binary, scale)
    try:
        got["welcome"] = run.welcome()
        got["about"] = run.about()
    finally:
        run.end()
    run = Run(s, binary, scale)
    try:
        got["game"] = frame, _ = run.game()
        got["defeat"] = run.defeat(frame)
    finally:
        run.end()
    return {window: (frame.image().crop((0, 0, frame.width, frame.height)), boxes)
            for window, (frame, boxes) in got.items()}


def compare(old, new, boxes, path):
    """The pixels that differ outside the boxes, and the boxes' area; draws the differences
    (red) and the area left out (blue) over a faded NEW grab."""
    changed = [band.point(lambda v: 255 if v else 0) for band in ImageChops.difference(old, new).split()]
    mask = ImageChops.lighter(ImageChops.lighter(changed[0], changed[1]), changed[2])
    left_out = Image.new("L", old.size, 0)
    for box in boxes:
        ImageDraw.Draw(left_out).rectangle((box[0], box[1], box[2] - 1, box[3] - 1), fill=255)
    mask = ImageChops.subtract(mask, left_out)
    picture = Image.blend(new, Image.new("RGB", new.size, (255, 255, 255)), 0.6)
    picture.paste((0, 0, 255), mask=left_out.point(lambda v: v // 3))
    picture.paste((255, 0, 0), mask=mask)
    picture.save(path)
    return mask.histogram()[255], left_out.histogram()[255]


def main():
    parser = argparse.ArgumentParser(description=__doc__.split("\n\n")[0])
    parser.add_argument("old")
    parser.add_argument("new")
    parser.add_argument("--out", default="compare-screens")
    parser.add_argument("--only", choices=("x11", "wayland"), help="one display only")
    args = parser.parse_args()
    programs = {"old": os.path.abspath(args.old), "new": os.path.abspath(args.new)}
    os.makedirs(args.out, exist_ok=True)
    differ = failed = False
    for display, scale, session_class in sessions():
        if args.only and display != args.only:
            continue
        outdir = os.path.join(args.out, f"{display}-{scale:g}")
        shutil.rmtree(outdir, ignore_errors=True)
        try:
            grabs = {name: shots(session_class, os.path.join(outdir, name), binary, scale)
                     for name, binary in programs.items()}
        except Exception as e:
            print(f"{display:8}{scale:<4g}FAILED: {e} (logs in {outdir})", flush=True)
            failed = True
            continue
        for window, (old, old_boxes) in grabs["old"].items():
            new, new_boxes = grabs["new"][window]
            paths = [os.path.join(outdir, f"{window}-{which}.png") for which in ("old", "new", "diff")]
            old.save(paths[0])
            new.save(paths[1])
            count, area = compare(old, new, old_boxes + new_boxes, paths[2])
            differ |= count > 0
            print(f"{display:8}{scale:<4g}{window:8} differing {count:7}  masked {area:6}  "
                  + " ".join(paths), flush=True)
    sys.exit(2 if failed else 1 if differ else 0)


if __name__ == "__main__":
    main()

"""A player of Ivrandel with nothing but what a person has: the screen and the pointer.

It finds the target and the balls on the screen from their pictures, follows the balls from
frame to frame to foresee where they go, moves the pointer onto the target where no ball is or
is about to be, and reads the score from the screen by comparing its glyphs with digits drawn in
the label's own font. It keeps its own count of catches and contacts and checks the score read
from the screen against it."""

import math
import os
import re
import time
from collections import deque

from PIL import Image, ImageChops, ImageDraw, ImageFont

from session import poll, within


HERE = os.path.dirname(os.path.abspath(__file__))
PICTURES = os.path.join(HERE, "..", "..", "assets", "pictures")
TWIPS = 15

# The game's fixed numbers, in client pixels. The target's places come from its two tables of
# twips; a ball's top-left corner stays in the play field but for the one step that carries it
# over a limit before it turns.
TARGET_START = (296, 216)
TARGET_TOPS = [t / TWIPS for t in (1000, 2000, 3000, 4000)]
TARGET_LEFTS = [t / TWIPS for t in (1000, 2000, 3000, 4000, 6000, 7000, 8000, 9000)]
FIELD = (10200 / TWIPS, 6200 / TWIPS)
STEP = 200 / TWIPS
TICK = 0.016
SCORE_BOX = (0, 24, 65, 33)

# How long the player allows between a frame and the moment its move reaches the program (a
# session may say it takes longer: session.REACTION), and how far it keeps from a ball's foreseen
# path.
REACTION = 0.08
CLEARANCE = 10


class Picture:
    """A picture of the program, with a few short strips of its rows that are varied enough to
    be found on the screen by an exact byte search."""

    LENGTH = 24

    def __init__(self, name, cells=3):
        image = Image.open(os.path.join(PICTURES, name)).convert("RGB")
        self.name = name
        self.width, self.height = image.size
        whole = image.tobytes()
        # The most varied strip of each cell of a grid over the picture, so that a part of the
        # picture hidden under a ball or beyond an edge leaves others to find it by; a strip must
        # occur once in the picture, so that it votes for one place only.
        self.probes = []
        for cy in range(cells):
            for cx in range(cells):
                best = None
                for y in range(self.height * cy // cells, self.height * (cy + 1) // cells, 3):
                    for x in range(self.width * cx // cells, self.width * (cx + 1) // cells - self.LENGTH, 4):
                        strip = image.crop((x, y, x + self.LENGTH, y + 1))
                        colours = len(strip.getcolors(self.LENGTH))
                        data = strip.tobytes()
                        if colours >= 8 and (best is None or colours > best[0]) and whole.count(data) == 1:
                            best = (colours, x, y, data)
                if best:
                    self.probes.append(best[1:])
        if len(self.probes) < 6:
            raise RuntimeError(f"{name}: too few distinctive strips")

    def find(self, rgb, width, height, votes):
        """The top-left corners, on the screen, at which at least `votes` strips of the picture
        stand in their places: a picture partly covered or cut at an edge is still found."""
        counts = {}
        for px, py, strip in self.probes:
            start = 0
            while True:
                o = rgb.find(strip, start)
                if o < 0:
                    break
                start = o + 1
                if o % 3:
                    continue
                y, x = divmod(o // 3, width)
                if x + len(strip) // 3 > width:
                    continue
                corner = (x - px, y - py)
                counts[corner] = counts.get(corner, 0) + 1
        return sorted(c for c, n in counts.items() if n >= votes)


BALL = Picture("ball.gif")
TARGET = Picture("target.gif")


class Digits:
    """Reads the score label: its glyphs, cut apart at the blank columns between them, are
    compared with the digits and the minus sign drawn in the label's font at its size. The
    program places glyphs at fractions of a pixel, which changes their edges: each character is
    also drawn four times as large at four offsets and shrunk back, for a glyph at 0, 1/4, 1/2
    and 3/4 of a pixel. Some renderers draw the strokes heavier (DirectWrite under Wine thickens
    them by about a quarter of a pixel): each of those is also drawn with that much more ink."""

    FONT = "/usr/share/fonts/truetype/liberation/LiberationSans-Regular.ttf"
    CHARACTERS = "0123456789-"

    def __init__(self, size=32, height=SCORE_BOX[3]):
        self.height = height
        self.models = []
        font = ImageFont.truetype(self.FONT, size)
        large = ImageFont.truetype(self.FONT, 4 * size)
        for c in self.CHARACTERS:
            image = Image.new("L", (2 * size, height))
            ImageDraw.Draw(image).text((0, 0), c, font=font, fill=255)
            self.models.append((c, self.tight(image)))
            for quarter in range(4):
                for stroke in (0, 1):
                    image = Image.new("L", (8 * size, 4 * height))
                    ImageDraw.Draw(image).text((quarter + stroke, 0), c, font=large, fill=255,
                                               stroke_width=stroke, stroke_fill=255)
                    self.models.append((c, self.tight(image.resize((2 * size, height), Image.BOX))))
        self.known = {}

    @staticmethod
    def tight(image):
        left, _, right, _ = image.getbbox()
        return image.crop((left, 0, right, image.height))

    @staticmethod
    def blobs(image):
        """The column ranges of the glyphs in a white-on-black image."""
        width, height = image.size
        columns = [max(image.crop((x, 0, x + 1, height)).getdata()) > 60 for x in range(width)]
        ranges, start = [], None
        for x, ink in enumerate(columns + [False]):
            if ink and start is None:
                start = x
            elif not ink and start is not None:
                ranges.append((start, x))
                start = None
        return ranges

    def distance(self, glyph, model):
        """How unlike the two are, 0 to 1: their difference over their joined ink, at the best
        of three horizontal alignments."""
        width = max(glyph.width, model.width) + 2
        a = Image.new("L", (width, self.height))
        a.paste(glyph, (1, 0))
        best = 1.0
        for shift in (0, 1, 2):
            b = Image.new("L", (width, self.height))
            b.paste(model, (shift, 0))
            ink = sum(ImageChops.lighter(a, b).getdata())
            best = min(best, sum(ImageChops.difference(a, b).getdata()) / max(ink, 1))
        return best

    def read(self, image):
        """The text of the label in `image` (L, the label's box), or None when a glyph is not
        clearly one of the characters."""
        key = image.tobytes()
        if key not in self.known:
            self.known[key] = self.recognise(image)
        return self.known[key]

    def recognise(self, image):
        text = ""
        for left, right in self.blobs(image):
            glyph = image.crop((left, 0, right, self.height))
            nearest = {}
            for c, model in self.models:
                nearest[c] = min(nearest.get(c, 1.0), self.distance(glyph, model))
            (d1, c1), (d2, _) = sorted((d, c) for c, d in nearest.items())[:2]
            if d1 > 0.35 or d1 > 0.6 * d2:
                return None
            text += c1
        return text if re.fullmatch(r"-?\d+", text) else None


DIGITS = Digits()


class Look:
    """What one frame shows of the game, in client pixels."""

    def __init__(self, frame, origin):
        self.frame = frame
        self.time = frame.time
        ox, oy = origin
        image = frame.image()
        rgb = image.tobytes()
        w, h = frame.width, frame.height
        self.targets = [(x - ox, y - oy) for x, y in TARGET.find(rgb, w, h, 3)]
        self.balls = [(x - ox, y - oy) for x, y in BALL.find(rgb, w, h, 3)]
        self.score = None
        bx, by, bw, bh = SCORE_BOX
        if not any(overlap((x, y, BALL.width, BALL.height), (bx - 4, by - 4, bw + 8, bh + 8)) for x, y in self.balls):
            label = image.crop((ox + bx, oy + by, ox + bx + bw, oy + by + bh)).convert("L")
            self.score = DIGITS.read(label)

    @property
    def target(self):
        return self.targets[0] if len(self.targets) == 1 else None

    def __str__(self):
        return f"target {self.targets} balls {self.balls} score {self.score!r}"


def overlap(a, b):
    ax, ay, aw, ah = a
    bx, by, bw, bh = b
    return ax < bx + bw and bx < ax + aw and ay < by + bh and by < ay + ah


def target_place(corner):
    """The target's place as (left, top) indexes into its tables, or None when the corner is none
    of its places."""
    x, y = corner
    lefts = [i for i, v in enumerate(TARGET_LEFTS) if abs(v - x) <= 1]
    tops = [i for i, v in enumerate(TARGET_TOPS) if abs(v - y) <= 1]
    return (lefts[0], tops[0]) if lefts and tops else None


WON = "won"


class Defeated(AssertionError):
    """A ball ended the game."""


class Track:
    """One ball followed from frame to frame: where it was last seen and which diagonal it
    follows (None until it has been seen to move)."""

    def __init__(self, corner, when):
        self.corner, self.when, self.heading = corner, when, None

    def path(self, until):
        """The ball's corners from its last sighting to `until`, one per tick, bouncing at the
        limits of the play field as the game turns it; with both the bounced and the straight
        path, since the turn comes a tick early or late. A ball of unknown heading may take any
        of the four diagonals."""
        ticks = max(1, math.ceil((until - self.when) / TICK)) + 1
        headings = [self.heading] if self.heading else [(1, 1), (1, -1), (-1, 1), (-1, -1), (0, 2), (0, -2)]
        corners = [self.corner]
        for heading in headings:
            corners += self.course(heading, ticks, bounces=True)
            corners += self.course(heading, ticks, bounces=False)
        return corners

    def course(self, heading, ticks, bounces):
        (x, y), (hx, hy) = self.corner, heading
        for _ in range(ticks):
            x, y = x + hx * STEP, y + hy * STEP
            if bounces and ((x < 0 and hx < 0) or (x > FIELD[0] and hx > 0)):
                hx = -hx
            if bounces and ((y < 0 and hy < 0) or (y > FIELD[1] and hy > 0)):
                hy = -hy
            yield x, y

    def middle(self, when):
        """Where the middle of the ball will be at `when`, on its known heading."""
        x, y = self.corner
        ticks = round((when - self.when) / TICK)
        for x, y in self.course(self.heading, ticks, bounces=True):
            pass
        return x + BALL.width / 2, y + BALL.height / 2


class Player:
    """Plays in the game window `window` of the session."""

    def __init__(self, session, window):
        self.s = session
        self.display = session.display()
        x, y, _, _ = session.geometry(window)
        self.window = window
        self.origin = (x, y)
        self.tracks = []
        self.pointer = None
        self.recent = deque(maxlen=8)
        self.balls_shown = 1
        self.reaction = session.REACTION or REACTION
        session.on_failure.append(self.keep_recent)

    def reset(self):
        """Forgets the balls, for a game window shown again after they went on unseen."""
        self.tracks = []
        x, y, _, _ = self.s.geometry(self.window)
        self.origin = (x, y)

    # Seeing.

    def look(self):
        frame = self.display.grab(time.monotonic())
        look = Look(frame, self.origin)
        self.recent.append(look)
        self.follow(look)
        if len(look.balls) > self.balls_shown:
            raise AssertionError(f"{len(look.balls)} balls shown, {self.balls_shown} expected: {look}")
        return look

    def follow(self, look):
        tracks = []
        for corner in look.balls:
            near = [t for t in self.tracks if abs(t.corner[0] - corner[0]) < 80 and abs(t.corner[1] - corner[1]) < 80]
            if near:
                track = min(near, key=lambda t: abs(t.corner[0] - corner[0]) + abs(t.corner[1] - corner[1]))
                self.tracks.remove(track)
                dx, dy = corner[0] - track.corner[0], corner[1] - track.corner[1]
                if dx or dy:
                    # A diagonal, or straight down or up when both of a ball's downward (or
                    # upward) timers run at once.
                    track.heading = (((dx > 0) - (dx < 0)), ((dy > 0) - (dy < 0)) * (1 if dx else 2))
                    track.corner, track.when = corner, look.time
            else:
                track = Track(corner, look.time)
            tracks.append(track)
        self.tracks = tracks

    def keep(self, look, name):
        self.s.shots = getattr(self.s, "shots", 0) + 1
        path = os.path.join(self.s.outdir, f"{self.s.shots:03d}-{name}.png")
        look.frame.image().save(path)
        self.s.say(f"frame {path}: {look}")

    def keep_recent(self):
        for look in list(self.recent):
            self.keep(look, "recent")

    def settle(self, timeout=3.0):
        """A look in which the score can be read and the target is seen whole (or is hidden)."""
        def clear():
            look = self.look()
            return look if look.score is not None and len(look.targets) <= 1 else None
        return poll(clear, timeout, 0.01, lambda: f"the game cannot be made out: {self.recent[-1]}")

    def first_state(self):
        """Waits for a new game and checks its first state: the score "0", the target at its start
        and one ball shown."""
        first = self.settle()
        self.keep(first, "first-state")
        assert first.score == "0", f"the score reads {first.score!r} at the start"
        assert first.target == TARGET_START, f"the target at {first.targets} at the start"
        assert len(first.balls) == 1, f"balls at {first.balls} at the start: the second one is shown"
        return first

    def first_catch(self, tally):
        """Catches the target of a new game and checks that the score reads "1"."""
        after, caught = self.catch(tally)
        self.keep(after, "first-catch")
        assert caught, "the first move onto the target met a ball"
        assert after.score == "1", f"the score reads {after.score!r} after the first catch"
        return after

    # Acting.

    def move(self, x, y):
        """Moves the pointer to client x, y, never to where it stands already."""
        x, y = int(round(x)), int(round(y))
        if (x, y) == self.pointer:
            x += 1
        self.pointer = (x, y)
        self.display.move(self.origin[0] + x, self.origin[1] + y)
        self.s.say(f"move {x} {y}")

    def danger(self, point, until):
        """How far, in pixels, the point stays from every ball between now and `until`
        (negative inside one)."""
        px, py = point
        nearest = 1e9
        for track in self.tracks:
            for x, y in track.path(until):
                d = max(x - px, px - (x + BALL.width), y - py, py - (y + BALL.height))
                nearest = min(nearest, d)
        return nearest

    def safe_point(self, target):
        """The point of the target farthest from the balls' foreseen paths, or None when every
        point of it may meet a ball before the move arrives."""
        tx, ty = target
        until = time.monotonic() + self.reaction
        best, best_d = None, CLEARANCE
        cx, cy = tx + TARGET.width / 2, ty + TARGET.height / 2
        for i in range(7):
            for j in range(7):
                p = (tx + 8 + i * (TARGET.width - 16) / 6, ty + 8 + j * (TARGET.height - 16) / 6)
                d = min(self.danger(p, until), 60) - 0.01 * (abs(p[0] - cx) + abs(p[1] - cy))
                if d > best_d:
                    best, best_d = p, d
        return best

    def aim(self, timeout=30.0):
        """Looks until the target can be reached safely, with every ball's heading known; returns
        the look and the point. On a loaded machine a ball may stay near the target for a while
        (seen beyond 10 s with a nested mutter), hence the long timeout."""
        def way():
            look = self.look()
            known = all(t.heading for t in self.tracks)
            if look.score is not None and look.target and known:
                point = self.safe_point(look.target)
                if point:
                    return look, point
            return None
        return poll(way, timeout, 0.008, lambda: f"no safe way onto the target: {self.recent[-1]}")

    def wait_change(self, score, won=None, timeout=3.0):
        """The first look whose score differs from `score`, WON as soon as `won()` holds, or None
        if neither comes in time."""
        def changed():
            if won and won():
                return WON
            look = self.look()
            return look if look.score is not None and look.score != score else None
        return within(changed, timeout, 0.005) or None

    def catch(self, tally, won=None, balls=None, attempts=20):
        """Moves onto the target until a move changes the score; returns the look after it and
        whether it was a catch (True) or a contact with a ball (False). A catch that makes
        `won()` hold hides the game: it returns None and True then. `balls` is how many balls a
        catch may show (a contact shows none)."""
        for _ in range(attempts):
            before, point = self.aim()
            if before.score != str(tally.score):
                raise AssertionError(f"the score reads {before.score!r}, the count is {tally.score}")
            shown = self.balls_shown
            if balls:
                self.balls_shown = balls
            self.move(*point)
            after = self.wait_change(before.score, won)
            if after is None:
                self.s.say("the move changed nothing; again")
                continue
            if after is WON:
                tally.caught()
                self.s.say(f"winning catch: catches {tally.catches}, contacts {tally.contacts}, count {tally.score}")
                return None, True
            after = self.whole_target(after)
            read = int(after.score)
            if after.target is None:
                # Only a defeat hides the target.
                caught = False
                self.s.say(f"the target is gone: {after}")
            elif after.target != before.target:
                caught = True
            else:
                # The target may land where it stood after a catch, and a contact leaves it there.
                # The screen cannot always tell which: a ball that met the pointer may have moved
                # on before any frame showed it there (the frames the player sees come late). The
                # score does: a catch raises it, a contact lowers it (a score that moved otherwise
                # still fails the checks below).
                caught = read > tally.score
                self.s.say(f"the target stayed at {after.target}, and the score says a "
                           f"{'catch' if caught else 'contact'}")
            if caught:
                tally.caught()
            else:
                tally.touched(read)
                self.balls_shown = shown
            self.s.say(f"{'catch' if caught else 'contact'}: catches {tally.catches}, contacts {tally.contacts}, "
                       f"count {tally.score}, score read {after.score!r}, target at {after.target}")
            if read != tally.score:
                raise AssertionError(f"after a catch the score reads {after.score!r}, the count is {tally.score}")
            if not caught and tally.score < 1:
                raise Defeated(f"a ball met the pointer at {self.pointer} and ended the game at {after.score}")
            return after, caught
        raise AssertionError(f"{attempts} moves onto the target changed nothing")

    def touch_ball(self, happened, timeout=3.0, attempts=10):
        """Moves onto a ball, where it will be when the move arrives, until `happened()` holds.
        How late the frame seen and the move are, the player does not know, only that it is less
        than its reaction time: a run of moves goes each onto a place the ball reaches a little
        later than the one before (a ball that comes under a resting pointer makes no event).
        Each of those moves that lands on the ball costs a point: a run may cost one or several,
        and end the game however high the score was. The moves of a run that seemed to miss may
        still land, late (a loaded or sanitized program deals with them late): what they did ends
        the wait for a ball to move, which the game they ended would never show."""
        for _ in range(attempts):
            def moving():
                if happened():
                    return "happened"
                self.look()
                return self.tracks and all(t.heading for t in self.tracks)
            if poll(moving, 10, 0, lambda: f"no ball to be seen moving: {self.recent[-1]}") == "happened":
                return
            track = self.tracks[0]
            lead = 0.03
            while True:
                self.move(*track.middle(time.monotonic() + lead))
                lead += 0.04
                if lead > self.reaction + 0.03:
                    break
                time.sleep(0.01)
            if within(happened, timeout, 0.01):
                return
            self.s.say("the moves onto the ball changed nothing seen; again")
            self.look()
        raise AssertionError(f"{attempts} moves onto a ball changed nothing")

    def whole_target(self, look, timeout=2.0):
        """The same look, or a later one with the same score, in which the target is made out."""
        seen = [look]

        def whole():
            if seen[-1].target is None:
                later = self.look()
                if later.score == look.score:
                    seen.append(later)
            return seen[-1].target is not None
        within(whole, timeout, 0)
        return seen[-1]


class Tally:
    """The player's own count: catches and contacts, and the score they make. A catch adds a
    point: the target jumps away from the pointer at once. A contact costs a point for each
    movement event over the ball, as many as the pointer's moves that land on it (at most one for
    each 8 ms): one or several, which only the score read tells."""

    def __init__(self, score=0):
        self.score = score
        self.catches = 0
        self.contacts = 0

    def caught(self):
        self.catches += 1
        self.score += 1

    def touched(self, score):
        """A contact, after which the score reads `score`: any fall of a point or more."""
        if score >= self.score:
            raise AssertionError(f"a contact took the score from {self.score} to {score}")
        self.contacts += 1
        self.score = score

"""The real program read as a screen reader reads it, through the desktop's accessibility tree
(AT-SPI): the welcome window with its title, story, pictures, button and menus; the game window,
opened from the keyboard, with the score, the target and the first ball where they are drawn;
the score's new name told after a catch; the about window, opened from the keyboard through the
menu bar, with its labels and pictures; the defeat box read as an alert.

The session's own bus (session.Desktop) is the one that the reader joins too: the accessibility
bus starts on it."""

import os
import time

import gi
gi.require_version("Atspi", "2.0")
from gi.repository import Atspi, GLib
import pyatspi

import driver
import player
import x11
from session import within

# What a reader hears of: a new name or text, an object shown or hidden, an object moved (the
# toolkit tells a move only on some desktops, but never for a ball's step).
HEARD = ("object:property-change:accessible-name", "object:text-changed", "object:state-changed:showing",
         "object:bounds-changed", "object:visible-data-changed")
# Roles are compared as AT-SPI's roles, not by their names: a role's name is a word that changes
# between releases of AT-SPI (a push button is called "button" in newer ones).
BUTTON, LABEL, IMAGE = pyatspi.ROLE_PUSH_BUTTON, pyatspi.ROLE_LABEL, pyatspi.ROLE_IMAGE
MENU_BAR, MENU_ITEM, FILLER = pyatspi.ROLE_MENU_BAR, pyatspi.ROLE_MENU_ITEM, pyatspi.ROLE_FILLER
STORY = "L'ivrandel est un jeu (un peu débile ) où il faut attraper un brimal (devinez lequel!!)"


class Node:
    """One accessible object as read at one moment: role, name, extents on the screen, whether it
    shows, and its children."""

    def __init__(self, acc):
        self.role = acc.getRole()
        self.name = acc.name
        e = acc.queryComponent().getExtents(pyatspi.DESKTOP_COORDS)
        self.extents = (e.x, e.y, e.width, e.height)
        self.showing = acc.getState().contains(pyatspi.STATE_SHOWING)
        self.children = [Node(acc.getChildAtIndex(i)) for i in range(acc.childCount)]

    def lines(self, depth=0):
        name = self.name if len(self.name) < 60 else self.name[:57] + "..."
        hidden = "" if self.showing else " (hidden)"
        yield f"{'  ' * depth}{Atspi.role_get_name(self.role)} {name!r} {self.extents}{hidden}"
        for child in self.children:
            yield from child.lines(depth + 1)

    def find(self, role):
        return [c for c in self.children if c.role == role]

    def everything(self):
        """The roles and names of all its descendants."""
        pairs = []
        for c in self.children:
            pairs.append((c.role, c.name))
            pairs += c.everything()
        return pairs

    def summary(self):
        return [(c.role, c.name) for c in self.children]

    def told(self):
        """The summary with the roles by name, for messages."""
        return named(self.summary())


def named(pairs):
    return [(Atspi.role_get_name(role), name) for role, name in pairs]


class Reader:
    """The program's application in the accessibility tree, and the events it sends."""

    def __init__(self, session):
        self.s = session
        self.events = []
        pyatspi.Registry.registerEventListener(self.heard, *HEARD)
        self.app = None

    def heard(self, event):
        # The name as the event's source tells it now, as a reader asks for it on hearing.
        self.events.append((event.type, event.source_role, event.source.name, event.detail1))

    def pump(self, seconds):
        """Lets the events come in for a while."""
        context = GLib.MainContext.default()
        end = time.monotonic() + seconds
        while time.monotonic() < end:
            if not context.iteration(False):
                time.sleep(0.01)

    def application(self):
        def found():
            desktop = pyatspi.Registry.getDesktop(0)
            apps = [a for a in desktop if a is not None and a.name == "Ivrandel" and a.childCount]
            self.app = apps[0] if apps else None
            return self.app
        self.s.wait(found, 30, "the program is not in the accessibility tree")

    def frames(self, name):
        return [Node(f) for f in self.app if f is not None and f.getRole() == pyatspi.ROLE_FRAME and f.name == name]

    def frame(self, name, test, what):
        """The first frame of that name whose tree passes `test`, waiting for it to come."""
        def ready():
            try:
                self.found = [f for f in self.frames(name) if test(f)]
            except GLib.Error as e:
                # An object that goes while the tree is read; read it again.
                self.s.say(f"reading the tree: {e}")
                return False
            return self.found
        self.s.wait(ready, 15, f"no frame {name!r} with {what} in the accessibility tree")
        return self.found[0]

    def keep(self, frame, title):
        text = "\n".join(frame.lines())
        with open(os.path.join(self.s.outdir, "tree.txt"), "a") as out:
            out.write(f"== {title}\n{text}\n")
        self.s.say(f"tree of {title}:\n{text}")
        print(f"== {title}\n{text}")


def surface(frame):
    [filler] = frame.find(FILLER)
    return filler


def check_welcome(reader, program):
    welcome = reader.frame("Ivrandel", lambda f: f.find(MENU_BAR), "a menu bar")
    reader.keep(welcome, "welcome window")
    controls = surface(welcome).children
    assert [(c.role, c.name[:len(STORY)]) for c in controls] == [
        (BUTTON, "C'est parti !"), (LABEL, STORY), (LABEL, "Bienvenue dans l'Ivrandel"),
        (IMAGE, "zirlou"), (IMAGE, "brimal")], surface(welcome).told()
    assert all(c.showing for c in controls), [c.name for c in controls if not c.showing]
    [menus] = welcome.find(MENU_BAR)
    assert menus.summary() == [(MENU_ITEM, "fichier"), (MENU_ITEM, "à propos de...")], menus.told()
    [[popup]] = [m.children for m in menus.children if m.name == "fichier"]
    assert popup.summary() == [(MENU_ITEM, "quitter")], popup.told()

    # Each control where the layout puts it, counted from the client area under the menu bar.
    x, y = program.corner[0], program.corner[1] + program.menu
    expected = {"C'est parti !": (368, 272, 161, 57), "Bienvenue dans l'Ivrandel": (24, 152, 409, 145),
                "zirlou": (360, 40, 185, 167), "brimal": (32, 8, 284, 111)}
    for c in controls:
        if c.name in expected:
            ex, ey, w, h = expected[c.name]
            assert c.extents == (x + ex, y + ey, w, h), f"{c.name!r} at {c.extents}, drawn at {(x + ex, y + ey)}"


def test_accessible(s, binary):
    # The reader, this process, is a client of the session like the program.
    os.environ["DBUS_SESSION_BUS_ADDRESS"] = s.env["DBUS_SESSION_BUS_ADDRESS"]
    os.environ["XDG_RUNTIME_DIR"] = s.env["XDG_RUNTIME_DIR"]
    os.environ.pop("AT_SPI_BUS_ADDRESS", None)
    s.env["QT_LINUX_ACCESSIBILITY_ALWAYS_ON"] = "1"
    reader = Reader(s)
    program = driver.Program(s, binary)
    reader.application()
    check_welcome(reader, program)

    # Without the mouse: the button holds the focus, and space presses it.
    s.activate(program.welcome)
    s.key("space")
    s.wait(lambda: len(program.games()) == 1, 15, "space on the welcome window opened no game window")
    [game] = program.games()
    s.wait(lambda: s.geometry(game)[2] == s.display().width, 15, "the game window is not maximised")
    p = player.Player(s, game)
    p.settle()

    def game_frame(test=lambda f: True):
        return reader.frame("Ivrandel", lambda f: not f.find(MENU_BAR) and test(f), "the game's controls")

    # The ball moves all the time: where it is drawn lies between two readings of its extents.
    # Readings far apart (a loaded machine reads slowly) may have a bounce between them: read
    # again then.
    for attempt in range(5):
        before = game_frame()
        look = p.look()
        after = game_frame()
        read = [surface(f).children[0].extents[:2] for f in (before, after)]
        if max(abs(read[0][axis] - read[1][axis]) for axis in (0, 1)) <= 40:
            break
    reader.keep(after, "game window")
    assert surface(after).summary() == [(IMAGE, "tirlote"), (IMAGE, "tirlote"), (IMAGE, "zirlou"),
                                        (LABEL, "0")], surface(after).told()
    glomo, zarn, target, score = surface(after).children
    assert glomo.showing and not zarn.showing and target.showing and score.showing
    ox, oy = p.origin
    assert target.extents == (ox + 296, oy + 216, 185, 167), f"the target read at {target.extents}"
    assert look.targets == [(296, 216)], f"the target drawn at {look.targets}"
    assert score.extents == (ox + 0, oy + 24, 65, 33), f"the score read at {score.extents}"
    assert glomo.extents[2:] == (109, 108), glomo.extents
    [ball] = look.balls
    spans = [surface(before).children[0].extents[:2], glomo.extents[:2]]
    for axis in (0, 1):
        low, high = sorted(spot[axis] for spot in spans)
        assert low - player.STEP - 1 <= ball[axis] + p.origin[axis] <= high + player.STEP + 1, \
            f"the ball drawn at {ball}, read between {spans} (client origin {p.origin})"

    # A catch: the score's new name is told, and read.
    reader.pump(0.2)
    reader.events.clear()
    tally = player.Tally()
    caught, _ = p.catch(tally)
    assert caught.score == "1"
    within(lambda: any(e[1] == pyatspi.ROLE_LABEL and e[2] == "1" for e in reader.events) or reader.pump(0.05),
           5, 0)
    s.say(f"events heard after the catch: {reader.events}")
    assert any(e[0].startswith("object:property-change:accessible-name") and e[1] == pyatspi.ROLE_LABEL
               and e[2] == "1" for e in reader.events), f"no new name told for the score: {reader.events}"
    later = game_frame(lambda f: surface(f).children[3].name == "1")
    jumped = surface(later).children[2].extents
    assert jumped == (ox + caught.target[0], oy + caught.target[1], 185, 167), \
        f"the target read at {jumped}, drawn at {caught.target}"
    # The ball's steps, dozens a second all the while, are not told.
    assert not [e for e in reader.events if e[2] == "tirlote"], f"the ball was told of: {reader.events}"

    # The about window from the keyboard: alt opens the menu bar on "fichier", right goes to
    # "à propos de...", return chooses it.
    # On a loaded machine a key can come before the menu bar has taken the previous one: then
    # escape closes whatever opened, and the keys go again.
    for attempt in range(3):
        s.activate(program.welcome)
        for key in ("alt", "Right", "Return"):
            s.key(key)
            time.sleep(0.2 * (attempt + 1))
        try:
            s.wait_window("à propos de...", timeout=5)
            break
        except AssertionError:
            s.say("the keys opened no about window; again")
            s.key("Escape")
            s.key("Escape")
    s.wait_window("à propos de...")
    about = reader.frame("à propos de...", lambda f: len(surface(f).children) == 10, "its ten controls")
    reader.keep(about, "about window")
    controls = surface(about).children
    assert [(c.role, c.name[:20]) for c in controls] == [
        (LABEL, "Ivrandel, ses images"), (IMAGE, "bannière de glyphes"), (LABEL, "www.ivrandel.example"),
        (IMAGE, "petit fantôme"), (IMAGE, "bannière du site"), (LABEL, "D'autres jeux et des"),
        (LABEL, "Ce jeu se partage li"), (IMAGE, "deux fantômes"), (IMAGE, "www.ivrandel.example"),
        (LABEL, "Ivrandel 1.0, un jeu")], surface(about).told()
    # The icon is named by its tooltip, which says more than the address.
    assert controls[8].name.startswith("www.ivrandel.example ( ça ne sert à rien"), controls[8].name

    # A defeat: its box is an alert that says its title and its text.
    program.close(s.wait_window("à propos de...")[0])
    s.activate(game)
    p.reset()
    reader.events.clear()
    p.touch_ball(lambda: s.windows("C'est tout!"))
    boxes = []

    def box_read():
        boxes[:] = [Node(a) for a in reader.app if a is not None and a.name == "C'est tout!"]
        return boxes
    s.wait(box_read, 15, "the defeat box is not in the accessibility tree")
    [box] = boxes
    reader.keep(box, "defeat box")
    assert box.role == pyatspi.ROLE_ALERT, f"the defeat box reads as {Atspi.role_get_name(box.role)!r}"
    assert (LABEL, "Désolé vous avez perdu!") in box.everything(), named(box.everything())
    # The defeat hid the shown ball and the target, and said so (the second ball was hidden already).
    reader.pump(0.5)
    # (The window's announcer, a notification, is hidden and shown again to tell the new score.)
    hidden = sorted(e[2] for e in reader.events if e[0] == "object:state-changed:showing" and e[3] == 0
                    and e[1] != pyatspi.ROLE_NOTIFICATION)
    assert hidden == ["tirlote", "zirlou"], f"told hidden: {hidden} ({reader.events})"


if __name__ == "__main__":
    x11.main(test_accessible)

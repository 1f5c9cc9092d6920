"""The program as a player drives it from the welcome window: its button, its menu, and the
windows that open from them. The places a player clicks are the program's own, written once
(Program); how a window is found is the session's kind's: on X11 the program's windows by its
process id, through xdotool (X11Program), on Wayland, where no window can be asked its place or
its state, each window's picture at its place in the window's layout, on the screen
(WaylandProgram), where what a window manager would tell on X11 is read from what the player
sees."""

import re
import time

import player
from session import TimedOut, poll, within


class Program:
    """The program, started in a session; `Program(session, binary)` makes the driver for the
    session's kind."""

    # Client points of the welcome window, below its menu bar: the middle of "C'est parti !"
    # (5520,4080 twips, 2415 x 855); on the menu bar, "fichier", the "quitter" entry that drops
    # down under it, and "à propos de...".
    START = (448, 300)
    FICHIER = (25, None)
    QUITTER = (40, 12)
    ABOUT = (100, None)

    def __new__(cls, session, *args, **kwargs):
        if cls is Program:
            cls = WaylandProgram if session.KIND[0] == "wayland" else X11Program
        return super().__new__(cls)

    def __init__(self, session, binary, start=None, env=None):
        """Starts the program with variables of its own (or calls `start` to start it), and waits
        for its welcome window."""
        self.s = session
        (start or (lambda: session.start(binary, env=env)))()
        self.find_welcome()

    def click_welcome(self, x, y):
        """Clicks at client x, y of the welcome window, counted from the top of its menu bar
        when y is None (the middle of the bar), where the window is now."""
        cx, cy = self.welcome_corner()
        self.s.click(cx + x, cy + (self.menu // 2 if y is None else self.menu + y))

    def press_start(self):
        """Presses "C'est parti !" and returns the game window, shown."""
        self.click_welcome(*self.START)
        return self.wait_game()

    def open_about(self):
        self.click_welcome(*self.ABOUT)
        return self.wait_about()

    def quit(self):
        """"fichier", then "quitter"; returns the program's exit status."""
        self.click_welcome(*self.FICHIER)
        time.sleep(0.3)
        self.click_welcome(*self.QUITTER)
        return self.s.exit_status(15)


class X11Program(Program):
    """The program in an X11 session (x11.X11Session): windows are X window ids."""

    def find_welcome(self):
        [self.welcome] = self.s.wait_window("Ivrandel", timeout=60)
        x, y, width, height = self.settled(self.welcome)
        self.corner = (x, y)
        self.menu = height - 343

    def settled(self, window):
        """The window's geometry once it holds still: a window manager may frame and place a window
        a moment after it shows (mutter's frames on X11 are drawn by a client of their own, and the
        window moves down into its frame when that is made)."""
        seen = []

        def still():
            seen.append(self.s.geometry(window))
            return len(seen) > 3 and seen[-4:].count(seen[-1]) == 4
        try:
            poll(still, 5, 0.1, f"window {window} to hold still")
        except TimedOut as e:
            self.s.say(f"{e}; going on with where it stands: {seen[-1]}")
        return seen[-1]

    def welcome_corner(self):
        self.s.activate(self.welcome)
        self.corner = self.s.geometry(self.welcome)[:2]
        return self.corner

    def games(self):
        return [w for w in self.s.windows("Ivrandel") if w != self.welcome]

    def wait_game(self):
        """The game window, maximised."""
        self.s.wait(lambda: len(self.games()) == 1, 15, "no game window after \"C'est parti !\"")
        [game] = self.games()
        self.s.wait(lambda: self.s.geometry(game)[2:] == (self.s.display().width, self.s.display().height
                                                          - self.title_bar(game)), 15,
                    "the game window is not maximised")
        return game

    def title_bar(self, window):
        out = self.s.run(["xprop", "-id", str(window), "_NET_FRAME_EXTENTS"])
        m = re.search(r"=\s*(\d+),\s*(\d+),\s*(\d+),\s*(\d+)", out)
        return int(m.group(3)) if m else 0

    def wait_about(self):
        return self.s.wait_window("à propos de...")

    def close(self, window):
        """Closes a window as a player does, through the window manager (alt+F4), once it has the
        focus. openbox may still lose the key while it moves the focus (seen in the sanitized build
        on a loaded machine: "Gagné!" stayed, the welcome window never came): a window still there
        a while later gets the key again, as a player would press it again."""
        for _ in range(2):
            self.s.activate(window)
            self.s.wait(lambda: self.s.active_window() == window, 10, f"window {window} did not take the focus")
            self.s.key("alt+F4")
            if within(lambda: not self.exists(window), 5):
                return

    def fills_screen(self, window):
        """Checks that the window's client area fills the screen below its one title bar."""
        width, height = self.s.display().width, self.s.display().height
        title = self.title_bar(window)
        assert 10 <= title <= 50, f"a title bar of {title} pixels"
        assert self.s.geometry(window) == (0, title, width, height - title), \
            f"the client area {self.s.geometry(window)} does not fill the screen below the title bar"

    def exists(self, window):
        return bool(self.s.run(["xdotool", "getwindowname", str(window)]))


# The windows that the tests look for: a picture of each, where it stands in the window's client
# area, and the size of that area, in pixels.
WELCOME = (player.Picture("title.gif"), (32, 8), (537, 343))
ABOUT = (player.Picture("ghosts.bmp"), (0, 80), (617, 403))
GAGNE = (player.Picture("cheer.gif"), (104, 272), (558, 520))

# The title bar that the runtime draws on the game window on every compositor, like the
# toolkit's own decoration on weston (wayland.BRADIENT): from the right edge of the window,
# 8 pixels of margin, then 18-pixel buttons 5 apart.
TITLE_BAR = 30
OWN_TITLE_BAR = {"bar": TITLE_BAR, "close": (8 + 9, 15), "minimise": (8 + 9 + 2 * 23, 15)}


# Where a close button's cross has ink, around its middle: the middle and four points on its
# strokes.
CROSS = ((0, 0), (-3, -3), (3, -3), (-3, 3), (3, 3))


def dark(rgb):
    return max(rgb) < 80


class WaylandProgram(Program):
    """The program in a Wayland session (wayland.WaylandSession): windows are client rectangles
    (x, y, width, height) on the screen, as x11.X11Session.geometry gives them, found by their
    pictures."""

    def find_welcome(self):
        self.width, self.height = self.s.OUTPUT
        self.welcome = self.wait_window(WELCOME, timeout=60)
        frame = self.grab()
        self.bar = frame.pixel(self.welcome[0] + 2, self.welcome[1] - 2)
        self.menu = self.menu_height(frame)
        # The welcome window never changes by itself: a later frame that shows these very pixels
        # shows it whole, above every other window.
        self.welcome_pixels = frame.crop(*self.welcome)
        self.s.say(f"welcome window at {self.welcome}, menu bar of {self.menu} pixels")

    def grab(self):
        return self.s.display().grab(time.monotonic())

    def find(self, window, frame=None):
        """The client rectangle of the window, if its picture is seen."""
        picture, (px, py), (width, height) = window
        corners = self.s.find(picture, frame)
        return (corners[0][0] - px, corners[0][1] - py, width, height) if len(corners) == 1 else None

    def wait_window(self, window, timeout=15):
        found = []
        self.s.wait(lambda: found.append(self.find(window)) or found[-1], timeout,
                    f"no window showing {window[0].name} appeared")
        return found[-1]

    def menu_height(self, frame):
        """The welcome window's menu bar lies between its client area and its title bar: the
        decoration is the first of those the compositor may show (session.decorations) whose close
        cross is seen where it puts it, below the window's top edge (sway's has no buttons)."""
        x, y, width, _ = self.welcome
        # Up a column clear of the title to the window's top edge: title bars, menu bar and their
        # separators are light, a desktop and a decoration's shadow are not.
        top = y - 2
        while top > max(0, y - 120) and min(frame.pixel(x + width // 2 + 100, top - 1)) >= 160:
            top -= 1
        for decoration in self.s.decorations(self, top):
            if "close" not in decoration:
                self.decoration = decoration
                return y - top - decoration["bar"]
            right, down = decoration["close"]
            cx, cy = round(x + width - right), round(top + down)
            if all(max(frame.pixel(cx + dx, cy + dy)) < 170 for dx, dy in CROSS):
                self.decoration = decoration
                self.s.say(f"the welcome window's title bar: {decoration}")
                return y - top - decoration["bar"]
        raise AssertionError("the welcome window's close button is not to be seen")

    def button(self, window, which, menu=0, decoration=None):
        """The middle of the window's close or minimise button; the compositor's decoration unless
        another is given (OWN_TITLE_BAR, the game window's)."""
        decoration = decoration or self.decoration
        x, y, width, _ = window
        right, down = decoration[which]
        return x + width - right, y - menu - decoration["bar"] + down

    def close_button(self, window, menu=0, decoration=None):
        return self.button(window, "close", menu, decoration)

    def welcome_on_top(self, frame=None):
        """Whether the welcome window is seen whole; a window mapped anew may stand elsewhere."""
        frame = frame or self.grab()
        found = self.find(WELCOME, frame)
        if found:
            self.welcome = found
        return bool(found) and frame.crop(*self.welcome) == self.welcome_pixels

    def welcome_corner(self):
        wx, wy, _, _ = self.welcome
        return wx, wy - self.menu

    def raise_welcome(self):
        """Brings the welcome window above the others with the compositor's window switcher."""
        for tabs in (1, 2, 3):
            self.s.switch(tabs)
            # KWin's switcher shows each window it selects above the others, for a moment: the
            # welcome window must stay on top once the switcher is done.
            if within(self.welcome_on_top, 1):
                time.sleep(0.3)
                if self.welcome_on_top():
                    return
        raise AssertionError(f"{self.s.KIND[1]}'s switcher did not bring the welcome window forward")

    # The game window: maximised, its title bar across the top of the screen; on a tiling
    # compositor (a session with a tree of its windows), in its tile.

    def game_window(self):
        """The tiling compositor's word on the game window: the program's window that is not the
        welcome window, or None."""
        x, y, _, _ = self.welcome
        games = [w for w in self.s.tree("Ivrandel")
                 if not (w["surface"][0] <= x < w["surface"][0] + w["surface"][2]
                         and w["surface"][1] <= y < w["surface"][1] + w["surface"][3])]
        return games[-1] if games else None

    def game_rect(self):
        if hasattr(self.s, "tree"):
            # The client area is the whole surface where the compositor draws the title bar, and
            # lies below the runtime's own where it does not.
            game = self.game_window()
            if not game:
                return None
            x, y, w, h = game["surface"]
            own = 0 if game["bar"] else TITLE_BAR
            return (x, y + own, w, h - own)
        return (0, TITLE_BAR, self.width, self.height - TITLE_BAR)

    def game_on_top(self, frame=None):
        """The game window's title bar runs across the whole top of the screen and its black
        client area fills the rest (no ball or target ever reaches the right edge), with neither
        the welcome nor the about window seen over it: both leave those corners free. In a tile,
        its black client area fills the tile's corners."""
        frame = frame or self.grab()
        if hasattr(self.s, "tree"):
            rect = self.game_rect()
            if not rect:
                return False
            x, y, w, h = rect
            return (frame.pixel(x + w - 3, y + 2) == (0, 0, 0) and frame.pixel(x + w - 3, y + h - 3) == (0, 0, 0)
                    and frame.pixel(x + 2, y + h - 3) == (0, 0, 0))
        w, h = self.width, self.height
        return (frame.pixel(2, 2) == self.bar and frame.pixel(w - 3, 2) == self.bar
                and frame.pixel(w - 3, TITLE_BAR + 1) == (0, 0, 0) and frame.pixel(w - 3, h - 3) == (0, 0, 0)
                and self.find(WELCOME, frame) is None and self.find(ABOUT, frame) is None)

    def games(self):
        return [self.game_rect()] if self.game_on_top() else []

    def title_bar_buttons(self, frame):
        """The buttons that the game window's title bar shows, from the right: for each 18-pixel
        slot where the toolkit's decoration puts close, maximise and minimise, whether it shows
        ink."""
        slots = []
        for i in range(3):
            right = self.width - 8 - i * 23
            ink = sum(dark(frame.pixel(x, y)) for x in range(right - 18, right) for y in range(6, 24))
            slots.append(ink > 4)
        return slots

    def wait_game(self):
        """The game window, shown maximised above the others."""
        self.s.wait(self.game_on_top, 15, "no game window shown whole after \"C'est parti !\"")
        self.s.rest_pointer()
        return self.game_rect()

    def wait_about(self):
        return self.wait_window(ABOUT)

    def box_patch(self, frame=None):
        """The points, 4 pixels apart, of the window colour in the game window's black client
        area."""
        frame = frame or self.grab()
        gx, gy, gw, gh = self.game_rect()
        return [(x, y) for y in range(gy + 2, gy + gh, 4) for x in range(gx, gx + gw, 4)
                if frame.pixel(x, y) == self.bar]

    def box_shown(self, frame=None):
        """A message box over the game window: a wide patch of the window colour; on a tiling
        compositor, which floats it above the tiles wherever it likes, a floating window of the
        program whose surface shows mostly the window colour."""
        if hasattr(self.s, "tree"):
            return self.floating_box(frame) is not None
        return len(self.box_patch(frame)) > 600

    def floating_box(self, frame=None):
        frame = frame or self.grab()
        for w in self.s.tree():
            x, y, width, height = w["surface"]
            if w["floating"] and w["title"] != "Ivrandel":
                points = [(px, py) for py in range(y + 2, y + height - 2, 4) for px in range(x + 2, x + width - 2, 4)]
                if points and sum(frame.pixel(px, py) == self.bar for px, py in points) > len(points) // 2:
                    return w
        return None

    def box_middle(self):
        if hasattr(self.s, "tree"):
            x, y, width, height = self.floating_box()["surface"]
            return x + width // 2, y + height // 2
        patch = self.box_patch()
        return sum(x for x, _ in patch) // len(patch), sum(y for _, y in patch) // len(patch)

    def close(self, window, menu=0, decoration=None):
        self.s.click(*self.close_button(window, menu, decoration))

    def close_game(self, game):
        if hasattr(self.s, "tree"):
            # Sway's title bar has no close button: its kill, as its binding sends it.
            return self.s.command(f"[con_id={self.game_window()['id']}] kill")
        self.close(game, decoration=OWN_TITLE_BAR)

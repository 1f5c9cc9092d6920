"""The real program starts on a real X server: the welcome window with its client area, the
button that opens the game window, and "quitter" that ends the program with status 0."""

import time

import x11

BLACK = (0, 0, 0)


def client_height(shot, x, y, width, height):
    """The welcome window's client area is black: count its rows down the left edge, below the
    menu bar."""
    rows = [shot.getpixel((x + 2, y + r)) == BLACK for r in range(height)]
    return sum(rows[rows.index(True):])


def test_start(s, binary):
    s.start(binary)
    [welcome] = s.wait_window("Ivrandel")
    x, y, width, height = s.geometry(welcome)
    s.say(f"welcome window at {x},{y} size {width}x{height}")
    shot = s.screenshot("welcome")
    black = client_height(shot, x, y, width, height)
    menu = height - black
    assert (width, black) == (537, 343), f"client area {width}x{black}, expected 537x343"
    assert 10 <= menu <= 40, f"menu bar of {menu} pixels"

    # "C'est parti !" lies at 5520,4080 twips, 2415 x 855: its middle is at 448,300 pixels.
    s.click(x + 448, y + menu + 300)
    windows = s.wait_window("Ivrandel", count=2)
    assert len(windows) == 2, windows
    s.screenshot("game-opened")

    # Back to the welcome window, under the maximised game window: "fichier", then "quitter" in
    # the list that drops down under it.
    s.activate(welcome)
    s.click(x + 25, y + menu // 2)
    time.sleep(0.3)
    s.screenshot("menu-open")
    s.click(x + 40, y + menu + 12)
    status = s.exit_status(10)
    assert status == 0, f"the program ended with status {status}"


if __name__ == "__main__":
    x11.main(test_start)

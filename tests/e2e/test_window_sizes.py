"""Each window's device size holds its whole client area on screens scaled by 1.25, 1.5 and
1.75: the window manager sizes a window in whole steps of the size increment that the toolkit
gives it (two device pixels at 1.5 and 1.75), counted from the base size it gives (Qt 6.4) or,
without one (Qt 6.8), from the minimum size, the menu bar's height; a size asked between two
steps loses the bottom rows or the right columns of the window's surface."""

import math
import time

import x11

BLACK = (0, 0, 0)
SCALES = (1.25, 1.5, 1.75)
# Logical client sizes from the layouts: the welcome window's surface (under its menu bar) and
# the about window's.
WELCOME, ABOUT = (537, 343), (617, 403)


def device(logical, scale):
    """The device pixels that a logical extent reaches at that scale, its last one included."""
    return math.ceil(logical * scale - 1e-6)


def size_hints(s, window):
    """What the toolkit told the window manager of the window's sizes, for the log."""
    out = s.run(["xprop", "-id", str(window), "WM_NORMAL_HINTS"])
    return "; ".join(line.strip() for line in out.splitlines()[1:] if line.strip())


def test_window_sizes(s, binary):
    for scale in SCALES:
        s.start(binary, env={"QT_SCALE_FACTOR": f"{scale:g}"})
        [welcome] = s.wait_window("Ivrandel", timeout=60)
        x, y, width, height = s.geometry(welcome)
        time.sleep(0.3)
        shot = s.screenshot(f"welcome-{scale:g}")
        # The surface is black: its first row under the menu bar tells the bar's logical height.
        top = next(r for r in range(height) if shot.getpixel((x + 2, y + r)) == BLACK)
        menu = round(top / scale)
        s.say(f"scale {scale:g}: welcome window {width}x{height}, surface from row {top} (menu bar {menu}); "
              f"size hints: {size_hints(s, welcome)}")
        need = (device(WELCOME[0], scale), device(menu + WELCOME[1], scale))
        assert width >= need[0] and height >= need[1], \
            f"at {scale:g} the welcome window is {width}x{height} device pixels, its client area needs {need[0]}x{need[1]}"

        # "à propos de..." in the menu bar opens the about window.
        s.click(x + 90 * scale, y + top // 2)
        [about] = s.wait_window("à propos de...")
        _, _, width, height = s.geometry(about)
        need = (device(ABOUT[0], scale), device(ABOUT[1], scale))
        s.say(f"scale {scale:g}: about window {width}x{height}; size hints: {size_hints(s, about)}")
        assert width >= need[0] and height >= need[1], \
            f"at {scale:g} the about window is {width}x{height} device pixels, its client area needs {need[0]}x{need[1]}"

        s.program.terminate()
        assert s.exit_status(10) is not None, "the program did not end"


if __name__ == "__main__":
    x11.main(test_window_sizes, session_class=lambda outdir: x11.X11Session(outdir, (2400, 1600)))

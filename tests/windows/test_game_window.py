"""The game window of the Windows program under Wine: "C'est parti !" opens it maximised, with
one title bar whose only button is the close button, as Windows keeps its styles (read by
window_styles.exe); the game starts at "0" and a move onto the target makes it jump and the
score read "1"."""

import os

import wine  # first: it puts tests/e2e/ on the path

import driver  # noqa: E402
import player  # noqa: E402

WS_MAXIMIZEBOX, WS_MINIMIZEBOX, WS_SYSMENU, WS_CAPTION, WS_MAXIMIZE = (0x00010000, 0x00020000, 0x00080000,
                                                                     0x00C00000, 0x01000000)
WS_EX_TOOLWINDOW = 0x00000080


def styles(s, title):
    """The styles of the shown windows of that title: (style, extended style) each."""
    found = [(style, ex) for shown, _, style, ex, _ in s.shown(os.environ["IVRANDEL_WINDOW_STYLES"]) if shown == title]
    s.say(f"windows titled {title!r}: " + ", ".join(f"{a:08x}/{b:08x}" for a, b in found))
    return found


def test_game_window(s, binary):
    program = driver.Program(s, binary)
    game = program.press_start()
    s.screenshot("game")

    program.fills_screen(game)

    # The welcome window and the game window are both titled "Ivrandel"; the game window is the
    # maximised one.
    shown = styles(s, "Ivrandel")
    maximised = [(style, ex) for style, ex in shown if style & WS_MAXIMIZE]
    assert len(maximised) == 1, f"maximised windows: {maximised} of {shown}"
    style, ex = maximised[0]
    assert style & WS_CAPTION == WS_CAPTION and style & WS_SYSMENU, f"no title bar with a close button: {style:08x}"
    assert not style & (WS_MINIMIZEBOX | WS_MAXIMIZEBOX), f"a minimise or maximise button: {style:08x}"
    assert not ex & WS_EX_TOOLWINDOW, f"a tool window's title bar: {ex:08x}"

    p = player.Player(s, game)
    p.first_state()
    after = p.first_catch(player.Tally())
    assert after.target != player.TARGET_START and player.target_place(after.target), \
        f"the target went to {after.target}, none of its places"
    s.screenshot("caught")


if __name__ == "__main__":
    wine.main(test_game_window)

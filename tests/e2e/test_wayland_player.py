"""A whole game natively on a Wayland compositor (weston, mutter or KWin), where a window is
brought forward only by the compositor's leave (xdg-activation, which weston does not offer) and
none learns that it was minimised: a click on "à propos de..." brings the about window forward
from under the game window, a click on "C'est parti !" the game window from under the welcome
window and, where the compositor minimises windows by a shortcut, back from minimised; the
scripted player wins the game; the welcome window comes forward when "Gagné!" closes (making it
Visible); "C'est parti !" shows the won game again; "quitter" ends the program."""

import driver
import test_about
import test_player
import wayland


def test_wayland_player(s, binary):
    program = driver.Program(s, binary)
    about = program.open_about()
    program.raise_welcome()
    game = program.press_start()
    assert program.find(driver.ABOUT) is None, "the about window is seen over the game window"

    # The about window, under the game window, comes forward, blinking.
    program.raise_welcome()
    about = program.open_about()
    s.rest_pointer()
    s.screenshot("about")
    seen = set()
    s.wait(lambda: seen.add(test_about.address_colour(program.grab(), about)) or len(seen - {None}) == 2, 5,
           f"the about window's address showed only in {seen}")

    # The game window, under the welcome window, comes forward with "C'est parti !".
    program.raise_welcome()
    stood = program.welcome
    assert program.press_start() == game
    s.screenshot("game")

    # Minimised by the compositor's shortcut, it comes back, maximised, with "C'est parti !".
    if s.MINIMISE:
        s.key(s.MINIMISE)
        s.wait(lambda: not program.game_on_top(), 5, "the game window did not go when minimised")
        # The pointer moved over the desktop keeps the compositor painting until the window is
        # gone (a nested mutter left its minimise animation half way now and then).
        s.wait(lambda: s.rest_pointer() or program.welcome_on_top(), 5,
               "the welcome window is not seen once the game window is minimised")
        assert program.press_start() == game

    # The whole game, won.
    p = wayland_player(s, game)
    first = p.settle()
    assert first.score == "0" and len(first.balls) == 1, f"the game does not start afresh: {first}"
    tally = test_player.player.Tally()
    gagne = []
    test_player.play_to_win(s, program, game, p, tally,
                            wins=lambda: gagne.append(program.find(driver.GAGNE)) or gagne[-1])
    assert tally.score == 102, tally.score
    s.rest_pointer()
    s.wait(lambda: not program.game_on_top(), 5, "the game window is still shown after the win")
    gagne = program.wait_window(driver.GAGNE)
    s.screenshot("won")

    # "Gagné!" closes; its Unload makes the welcome window Visible, which brings it forward: in
    # place where the compositor activates windows, mapped anew (where the compositor places it)
    # elsewhere.
    program.close(gagne)
    s.rest_pointer()
    s.wait(lambda: not program.find(driver.GAGNE), 5, "\"Gagné!\" did not close")
    s.wait(program.welcome_on_top, 5, "the welcome window did not come forward when \"Gagné!\" closed")
    if s.ACTIVATES:
        assert program.welcome == stood, f"the welcome window moved from {stood} to {program.welcome}"
    s.screenshot("welcome-back")

    # The won game, shown again, reads 102.
    assert program.press_start() == game
    p.reset()
    shown = p.settle()
    assert shown.score == "102", f"the won game shown again reads {shown.score!r}"

    program.raise_welcome()
    status = program.quit()
    assert status == 0, f"the program ended with status {status}"


def wayland_player(s, game):
    return test_player.player.Player(s, game)


if __name__ == "__main__":
    wayland.main(test_wayland_player)

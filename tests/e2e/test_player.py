"""Whole games on the real program, played as a person plays them: from the screen and with the
pointer. The first game is won at the catch that finds 101, after the second ball has come with
the catch that finds 51; the won game, shown again, wins again at its next catch. A new game
starts at "0" and a ball ends it. The about window opens during a game, which goes on; and
"quitter" ends the program with every window open."""

import subprocess

import driver
import player
import x11

CHECKPOINTS = set(range(10, 101, 10)) | {49, 50, 51, 52, 99, 101}


def new_game(s, program):
    game = program.press_start()
    p = player.Player(s, game)
    first = p.settle()
    assert first.score == "0", f"a new game's score reads {first.score!r}"
    assert first.target == player.TARGET_START, f"a new game's target is at {first.targets}"
    assert len(first.balls) == 1, f"a new game shows balls at {first.balls}"
    return game, p


def play_to_win(s, program, game, p, tally, wins=None):
    """Catches until the catch that finds the score above 100, checking the score read at every
    move against the count, the target's places, and the second ball's coming. `wins()` tells
    whether "Gagné!" is shown."""
    wins = wins or (lambda: s.windows("Gagné!"))
    while True:
        score = tally.score
        second = p.balls_shown == 1 and score > 50
        after, caught = p.catch(tally, won=wins if score >= 100 else None, balls=2 if second else None)
        if after is None:
            assert score > 100, f"the catch that found {score} won"
            return
        if not caught:
            p.keep(after, f"contact-at-{score}")
            continue
        assert player.target_place(after.target), f"the target went to {after.target}, none of its places"
        if tally.catches == 1 and tally.contacts == 0:
            assert after.target != player.TARGET_START and after.score == "1", after
        if second:
            # The first catch that finds more than 50 brings the second ball; every look until now
            # has found one ball at most.
            s.wait(lambda: len(p.look().balls) == 2, 3, f"no second ball after the catch that found {score}")
            s.say(f"the second ball came with the catch that found {score}")
            p.keep(p.recent[-1], "second-ball")
        if score == 100:
            assert game in program.games() and not wins(), "the catch that found 100 won"
        if tally.score in CHECKPOINTS:
            s.say(f"checkpoint: {tally.catches} catches, {tally.contacts} contacts, count {tally.score}, "
                  f"score read {after.score!r}")
            p.keep(after, f"score-{tally.score}")


def won(s, program, game):
    """The game window is hidden and "Gagné!" is shown."""
    [gagne] = s.wait_window("Gagné!")
    s.wait(lambda: game not in program.games(), 5, "the game window is still shown after the win")
    s.say("the game window is hidden and \"Gagné!\" is shown")
    s.screenshot(f"won-{gagne}")
    return gagne


def test_player(s, binary):
    program = driver.Program(s, binary)

    # The first game, won. A ball may end it by bad luck before the score has grown: then the
    # game window is closed and a new game begun.
    for attempt in range(3):
        game, p = new_game(s, program)
        tally = player.Tally()
        try:
            play_to_win(s, program, game, p, tally)
            break
        except player.Defeated as e:
            s.say(f"lost by bad luck ({e}); a new game")
            s.key("Return")
            program.close(game)
            s.wait(lambda: not program.games(), 10, "the game window did not close")
    else:
        raise AssertionError("three games lost by bad luck")
    assert tally.score == 102, tally.score
    gagne = won(s, program, game)

    # Closing "Gagné!" brings the welcome window forward, above another program's window and back
    # from minimised; "C'est parti !" shows the same game, above 100, whose next catch wins again.
    other = subprocess.Popen(["xmessage", "-geometry", "+0+0", "un autre programme"], env=s.env,
                             stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
    s.procs.append(other)
    other_window = int(s.run(["xdotool", "search", "--sync", "--onlyvisible", "--name", "^xmessage$"],
                             check=True).split()[0])
    place = s.geometry(program.welcome)
    s.run(["xdotool", "windowminimize", "--sync", str(program.welcome)], check=True)
    s.activate(other_window)
    s.say("the welcome window minimised, another program's window active")
    program.close(gagne)
    # Active, and back on the screen where it stood, holding still: openbox makes the window
    # active and mapped first, then slides it up from below the screen in about 0.2 s, and a click
    # meanwhile misses its button.
    s.wait(lambda: not s.windows("Gagné!") and s.active_window() == program.welcome
           and program.welcome in s.windows("Ivrandel") and program.settled(program.welcome) == place, 10,
           "the welcome window did not come forward, where it stood, when \"Gagné!\" closed")
    state = s.run(["xprop", "-id", str(program.welcome), "_NET_WM_STATE"])
    assert "HIDDEN" not in state, f"the welcome window is still minimised: {state.strip()}"
    s.screenshot("welcome-forward")
    other.terminate()
    assert not program.games(), "the game window came back with the welcome window"
    assert program.press_start() == game, "\"C'est parti !\" opened another game window"
    p.reset()
    shown = p.settle()
    p.keep(shown, "shown-again")
    assert shown.score == "102", f"the won game shown again reads {shown.score!r}"
    play_to_win(s, program, game, p, tally)
    gagne = won(s, program, game)

    # With "Gagné!" left open: the won game is closed, and a new one starts at "0"; a ball ends it.
    assert program.press_start() == game
    program.close(game)
    s.wait(lambda: not program.games(), 10, "the game window did not close")
    game, p = new_game(s, program)
    p.touch_ball(lambda: s.windows("C'est tout!"))
    s.say("\"C'est tout!\" is shown")
    s.screenshot("defeat")
    s.key("Return")
    s.wait(lambda: not s.windows("C'est tout!"), 10, "Return did not dismiss \"C'est tout!\"")
    frozen = p.settle()
    # From "0" the first move that lands on the ball ends the game and hides it (test_defeat).
    assert frozen.score == "-1" and not frozen.balls and not frozen.targets, f"after the defeat: {frozen}"

    # A third game, with the about window open beside it: the game goes on.
    program.close(game)
    s.wait(lambda: not program.games(), 10, "the game window did not close")
    game, p = new_game(s, program)
    [about] = program.open_about()
    s.screenshot("about")
    s.activate(game)
    p.reset()
    tally = player.Tally()
    for _ in range(3):
        p.catch(tally)
    assert tally.score >= 1, tally.score
    assert s.windows("à propos de...") == [about], "the about window closed during the game"

    # "quitter" with the game, about and win windows open.
    assert game in program.games() and s.windows("Gagné!") == [gagne]
    status = program.quit()
    assert status == 0, f"the program ended with status {status}"


if __name__ == "__main__":
    x11.main(test_player)

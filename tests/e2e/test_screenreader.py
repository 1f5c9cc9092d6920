"""The program as a blind player hears it, through Orca (screenreader.ScreenReader), with nothing
set for accessibility but Orca running: the game window says, as it opens, that the game starts
and the score; every catch and every contact says the new score, and a burst of catches only the
newest; a defeat says the box's title and text, then its button; the about window says its texts
in reading order as it opens, and the win window its title and texts. A ball's steps and the
target's jumps say nothing."""

import os
import time

import player
import screenreader
import test_player
import xsession

ABOUT = ("Ivrandel 1.0, un jeu de réflexes par l'équipe d'Ivrandel "
         "Ce jeu se partage librement : copiez-le et donnez-le à vos amis, pourvu qu'il reste entier et sans "
         "changement. "
         "Ivrandel, ses images et ses personnages appartiennent à leurs auteurs. Ce jeu est gratuit : il ne peut "
         "être ni vendu ni utilisé dans un but commercial. "
         "D'autres jeux et des nouvelles d'Ivrandel vous attendent sur notre site, à l'adresse ci-contre. "
         "www.ivrandel.example")
WON = ("Vous avez gagné! Bravo vous êtes merveilleux! Extraordinaire, bien plus puissant que n'importe quel "
       "maitre brimal vous êtes Génailoïde!!!! Bravo quoi! ( ^ - ^ )")


def notification(words):
    """A notification as Orca speaks it: its role, then its words, ended with a full stop."""
    return f"notification {words}" + ("" if words[-1] in ".!?)" else ".")


def scores(utterances):
    """The scores told, in order."""
    prefix = "notification Score : "
    return [int(u[len(prefix):].rstrip(".")) for u in utterances if u.startswith(prefix)]


def is_subsequence(part, whole):
    rest = iter(whole)
    return all(any(x == y for y in rest) for x in part)


def test_screenreader(s, binary):
    reader = screenreader.ScreenReader(s)
    s.on_failure.append(lambda: s.say("Orca spoke:\n" + "\n".join(reader.spoken())))
    try:
        play(s, binary, reader)
    finally:
        with open(os.path.join(s.outdir, "spoken.txt"), "w") as out:
            out.write("\n".join(reader.spoken()) + "\n")
        print("\n".join(f"SPEECH OUTPUT: {u!r}" for u in reader.spoken()))
        reader.close()


def play(s, binary, reader):
    program = player.Program(s, binary)
    reader.wait_spoken(lambda u: u == "C'est parti ! push button.", 0, 30, "the welcome window was not heard")

    # The game opens from the keyboard: its window, then that the game starts and its score.
    since = len(reader.spoken())
    s.activate(program.welcome)
    s.key("space")
    s.wait(lambda: len(program.games()) == 1, 15, "space on the welcome window opened no game window")
    [game] = program.games()
    heard = reader.wait_spoken(lambda u: u == notification("Partie commencée. Score : 0"), since, 10,
                               "the game's start was not heard")
    assert "Ivrandel frame." in heard[:heard.index(notification("Partie commencée. Score : 0"))], heard

    # Every catch and every contact is heard; a burst of catches says the newest score, not
    # every one: what comes within a second of the last announcement waits, newer words replace it.
    p = player.Player(s, game)
    p.settle()
    tally = player.Tally()
    since = len(reader.spoken())
    caught, _ = p.catch(tally)
    assert caught.score == "1"
    reader.wait_spoken(lambda u: u == notification("Score : 1"), since, 5, "the first catch was not heard")
    # The scores as the player saw them change, with when: the first catch's, then a burst.
    moments = [(time.monotonic(), 1)]
    while tally.score < 10:
        p.catch(tally)
        moments.append((time.monotonic(), tally.score))
    heard = reader.wait_spoken(lambda u: scores([u]) == [tally.score], since, 5,
                               f"the newest score, {tally.score}, was not heard")
    told = scores(heard)
    s.say(f"scores seen at {moments}; told: {told}")
    shown = [score for _, score in moments]
    assert told[-1] == tally.score, f"the newest score was not the last told: {told}"
    assert is_subsequence(told, shown), f"told {told}, shown {shown}"
    # Announcements come at least a second apart, so of four changes within less than a second
    # at most two can be told.
    for four in zip(moments, moments[1:], moments[2:], moments[3:]):
        if four[-1][0] - four[0][0] < 0.8:
            assert not is_subsequence([score for _, score in four], told), \
                f"each of four scores within {four[-1][0] - four[0][0]:.2f} s was told: {told}"

    # Contacts down to a defeat: each one's score, then the box's title and text, then its button.
    p.reset()
    since = len(reader.spoken())
    while not s.windows("C'est tout!"):
        score = p.look().score
        p.touch_ball(lambda: s.windows("C'est tout!") or p.look().score not in (score, None))
    heard = reader.wait_spoken(lambda u: u == "OK push button.", since, 10, "the defeat box was not heard")
    said = [u for u in heard if u in ("alert C'est tout!", "Désolé vous avez perdu!", "OK push button.")]
    assert said[0] == "alert C'est tout!" and said[1] == "Désolé vous avez perdu!" and said[-1] == "OK push button.", \
        heard
    reader.wait_spoken(lambda u: [n for n in scores([u]) if n < tally.score], since, 5,
                       "no contact's score was heard")
    # Nothing of the balls' steps or the target's jumps.
    assert not [u for u in reader.spoken() if "tirlote" in u or "zirlou" in u], reader.spoken()

    # The about window: its texts in reading order.
    [box] = s.wait_window("C'est tout!")
    s.activate(box)
    s.key("Return")
    s.wait(lambda: not s.windows("C'est tout!"), 10, "the defeat box did not close")
    since = len(reader.spoken())
    [about] = program.open_about()
    heard = reader.wait_spoken(lambda u: u == notification(ABOUT), since, 10, "the about window's texts were not heard")
    assert "à propos de... frame." in heard[:heard.index(notification(ABOUT))], heard
    program.close(about)
    program.close(game)
    s.wait(lambda: not program.games(), 10, "the game window did not close")

    # A game played to its win: the win window's title, then its texts.
    since = len(reader.spoken())
    for attempt in range(3):
        game, p = test_player.new_game(s, program)
        try:
            test_player.play_to_win(s, program, game, p, player.Tally())
            break
        except player.Defeated:
            [box] = s.wait_window("C'est tout!")
            s.activate(box)
            s.key("Return")
            program.close(game)
    else:
        raise AssertionError("three games lost before the win")
    heard = reader.wait_spoken(lambda u: u == notification(WON), since, 10, "the win window's texts were not heard")
    assert "Gagné! frame." in heard[:heard.index(notification(WON))], heard


if __name__ == "__main__":
    xsession.main(test_screenreader)

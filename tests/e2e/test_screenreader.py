"""The program as a blind player hears it, through Orca (screenreader.ScreenReader), with nothing
set for accessibility but Orca running: the game window says, as it opens, that the game starts
and the score, and minimised and brought back only the score; every catch and every contact says
the new score, and a burst of catches only the newest; a defeat says the box's title and text,
then its button; the about window says its texts in reading order as it opens, and the win window
its title and texts. A ball's steps and the target's jumps say nothing."""

import os
import time

import gi
gi.require_version("Atspi", "2.0")
from gi.repository import Atspi

import driver
import player
import screenreader
import test_player
import x11

ABOUT = ("Ivrandel 1.0, un jeu de réflexes par l'équipe d'Ivrandel "
         "Ce jeu se partage librement : copiez-le et donnez-le à vos amis, pourvu qu'il reste entier et sans "
         "changement. "
         "Ivrandel, ses images et ses personnages appartiennent à leurs auteurs. Ce jeu est gratuit : il ne peut "
         "être ni vendu ni utilisé dans un but commercial. "
         "D'autres jeux et des nouvelles d'Ivrandel vous attendent sur notre site, à l'adresse ci-contre. "
         "www.ivrandel.example")
WON = ("Vous avez gagné! Bravo vous êtes merveilleux! Extraordinaire, bien plus puissant que n'importe quel "
       "maitre brimal vous êtes Génailoïde!!!! Bravo quoi! ( ^ - ^ )")


BUTTON, FRAME, ALERT = Atspi.Role.PUSH_BUTTON, Atspi.Role.FRAME, Atspi.Role.ALERT
NOTIFICATION = Atspi.Role.NOTIFICATION


def role_words(role):
    """The words Orca may say for a role: AT-SPI's name of it and, where AT-SPI has it, its name in
    the session's language. (The names change between releases of AT-SPI: a push button is a
    "button" in newer ones.)"""
    words = {Atspi.role_get_name(role)}
    if hasattr(Atspi, "role_get_localized_name"):
        words.add(Atspi.role_get_localized_name(role))
    return words


def says(text, role):
    """A test of an utterance: whether it says the text with the role of what shows it, as Orca says
    a window that becomes active or a control that takes the focus, the role before or after the
    text, with or without a full stop after."""
    said = {f"{a} {b}{stop}" for word in role_words(role) for a, b in ((text, word), (word, text))
            for stop in ("", ".")}
    return lambda utterance: utterance in said


def heard(test):
    """A test of utterances: whether one of them passes `test`."""
    return lambda utterances: any(test(u) for u in utterances)


def notices(utterances):
    """The notifications among utterances, in order, each as (the index of its first utterance, its
    words). Orca says a notification's role and then its words, in one utterance or in two, and
    may end words that have no full stop with one."""
    found = []
    for i, u in enumerate(utterances):
        for word in role_words(NOTIFICATION):
            if u.startswith(word + " "):
                found.append((i, u[len(word) + 1:]))
            elif u == word and i + 1 < len(utterances):
                found.append((i, utterances[i + 1]))
    return found


def notice(utterances, words):
    """The index where a notification of these words begins, or None."""
    return next((i for i, said in notices(utterances) if said in (words, words + ".")), None)


def notified(words):
    """A test of utterances: whether a notification of these words is among them."""
    return lambda utterances: notice(utterances, words) is not None


def scores(utterances):
    """The scores told, in order."""
    prefix = "Score : "
    return [int(words[len(prefix):].rstrip(".")) for _, words in notices(utterances) if words.startswith(prefix)]


def is_subsequence(part, whole):
    rest = iter(whole)
    return all(any(x == y for y in rest) for x in part)


def passed_through(seen):
    """The scores that the game went through, from those the player saw in turn: a catch adds a
    point, a contact costs one or more (one for each movement event over the ball), and the
    program may tell any of the scores on the way down."""
    through = seen[:1]
    for score in seen[1:]:
        if score < through[-1]:
            through += range(through[-1] - 1, score, -1)
        through.append(score)
    return through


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
    program = driver.Program(s, binary)
    reader.wait_spoken(heard(says("C'est parti !", BUTTON)), 0, 30, "the welcome window was not heard")

    # The game opens from the keyboard: its window, then that the game starts and its score.
    since = len(reader.spoken())
    s.activate(program.welcome)
    s.key("space")
    s.wait(lambda: len(program.games()) == 1, 15, "space on the welcome window opened no game window")
    [game] = program.games()
    told = reader.wait_spoken(notified("Partie commencée. Score : 0"), since, 10, "the game's start was not heard")
    assert any(map(says("Ivrandel", FRAME), told[:notice(told, "Partie commencée. Score : 0")])), told

    # Every catch and every contact is heard; a burst of catches says the newest score, not
    # every one: what comes within a second of the last announcement waits, newer words replace it.
    p = player.Player(s, game)
    p.settle()
    tally = player.Tally()
    since = len(reader.spoken())
    caught, _ = p.catch(tally)
    assert caught.score == "1"
    try:
        reader.wait_spoken(notified("Score : 1"), since, 5, "the first catch was not heard")
    except AssertionError as e:
        told = [words for _, words in notices(reader.spoken()[since:])]
        if told:
            # A reader that keeps the names it has read (Orca on newer AT-SPI) asks for a name again
            # only when it is told that the name changed.
            raise AssertionError(f"{e}: the announcer showed again saying {told}, its old words; was its "
                                 "new name told to the accessibility bus (a name change event)?") from None
        raise
    # The scores as the player saw them change, with when: the first catch's, then a burst.
    moments = [(time.monotonic(), 1)]
    while tally.score < 10:
        p.catch(tally)
        moments.append((time.monotonic(), tally.score))
    told = scores(reader.wait_spoken(lambda utterances: tally.score in scores(utterances), since, 5,
                                     f"the newest score, {tally.score}, was not heard"))
    s.say(f"scores seen at {moments}; told: {told}")
    shown = passed_through([score for _, score in moments])
    assert told[-1] == tally.score, f"the newest score was not the last told: {told}"
    assert is_subsequence(told, shown), f"told {told}, shown {shown}"
    # Announcements come at least a second apart, so of four changes within less than a second
    # at most two can be told.
    for four in zip(moments, moments[1:], moments[2:], moments[3:]):
        if four[-1][0] - four[0][0] < 0.8:
            assert not is_subsequence([score for _, score in four], told), \
                f"each of four scores within {four[-1][0] - four[0][0]:.2f} s was told: {told}"

    # Minimised and brought back, the window goes on with the same game: its score is told again
    # as it opens, never that a game starts.
    reader.quiet()
    since = len(reader.spoken())
    s.run(["xdotool", "windowminimize", "--sync", str(game)], check=True)
    s.wait(lambda: game not in program.games(), 5, "the game window is still shown once minimised")
    s.activate(game)
    reader.wait_spoken(lambda utterances: any("Score : " in words for _, words in notices(utterances)),
                       since, 10, "the restored game window told no score")
    reader.quiet()
    told = reader.spoken()[since:]
    assert not [u for u in told if "Partie commencée" in u], f"a game start was told again: {told}"
    assert scores(told) == [tally.score], f"the restored window told {scores(told)}, its score is {tally.score}"

    # Contacts down to a defeat: each one's score, then the box's title and text, then its button.
    # A touch costs a point or more (a run of moves over a ball may end the game from any score):
    # the touches go on until the score read is below 1, then the box comes.
    p.reset()
    since = len(reader.spoken())
    score = p.settle().score
    while int(score) >= 1 and not s.windows("C'est tout!"):
        p.touch_ball(lambda: s.windows("C'est tout!") or p.look().score not in (score, None))
        score = p.settle().score
        s.say(f"after a touch the score reads {score}")
    s.wait_window("C'est tout!", timeout=10)
    told = reader.wait_spoken(heard(says("OK", BUTTON)), since, 10, "the defeat box was not heard")
    title, text, button = says("C'est tout!", ALERT), "Désolé vous avez perdu!".__eq__, says("OK", BUTTON)
    said = ["title" if title(u) else "text" if text(u) else "button" for u in told if title(u) or text(u) or button(u)]
    assert said[:2] == ["title", "text"] and said[-1] == "button", told
    reader.wait_spoken(lambda utterances: [n for n in scores(utterances) if n < tally.score], since, 5,
                       "no contact's score was heard")
    # Nothing of the balls' steps or the target's jumps.
    assert not [u for u in reader.spoken() if "tirlote" in u or "zirlou" in u], reader.spoken()

    # The about window: its texts in reading order.
    [box] = s.wait_window("C'est tout!")
    s.activate(box)
    s.key("Return")
    s.wait(lambda: not s.windows("C'est tout!"), 10, "the defeat box did not close")
    reader.quiet()
    since = len(reader.spoken())
    [about] = program.open_about()
    told = reader.wait_spoken(notified(ABOUT), since, 10, "the about window's texts were not heard")
    assert any(map(says("à propos de...", FRAME), told[:notice(told, ABOUT)])), told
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
    told = reader.wait_spoken(notified(WON), since, 10, "the win window's texts were not heard")
    assert any(map(says("Gagné!", FRAME), told[:notice(told, WON)])), told


if __name__ == "__main__":
    x11.main(test_screenreader)

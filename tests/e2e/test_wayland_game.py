"""The game natively on a Wayland compositor (weston, mutter, KWin or sway): the welcome window opens; "C'est
parti !" opens the game window maximised, with a title bar that offers neither minimise nor
maximise and that stays maximised when the compositor un-maximises it; on sway, which tiles it
beside the welcome window, in its tile, under sway's title bar alone, the runtime's own showing
only while the window floats (sway then leaves the decoration to it). The program keeps still
with the game window open, asking to be maximised a few times at most, and never commits a
window's surface empty once it is configured (which unmaps it); the game starts at "0"
and a catch makes "1"; a ball ends it with "C'est tout!" standing over the game window, even when
the player clicks the game; the game window closes and "quitter" ends the program."""

import os
import re
import time

import driver
import player
import wayland


def opengl_driver(pid):
    """The OpenGL driver that the program has loaded (Mesa's renderers, LLVM), if it has, and the
    version of its Qt, both read from its mappings."""
    with open(f"/proc/{pid}/maps") as f:
        files = {line.split()[-1] for line in f if "/" in line}
    driver = sorted(os.path.basename(f) for f in files if re.search(r"_dri\.so|libLLVM|libgallium", f))
    qt = [re.search(r"libQt6Core\.so\.(\d+)\.(\d+)", f) for f in files]
    version = next((tuple(int(n) for n in m.groups()) for m in qt if m), None)
    return driver, version


def cpu_seconds(pid):
    """The CPU time that the process has used so far (user and system), in seconds."""
    with open(f"/proc/{pid}/stat") as f:
        fields = f.read().rsplit(")", 1)[1].split()
    return (int(fields[11]) + int(fields[12])) / os.sysconf("SC_CLK_TCK")


def cpu_share(pid, seconds):
    """The share of one core that the process uses over the next `seconds`."""
    before, start = cpu_seconds(pid), time.monotonic()
    time.sleep(seconds)
    return (cpu_seconds(pid) - before) / (time.monotonic() - start)


# The requests to be maximised that the program may make in a game: the game window asks as it
# opens, and again at most once each time the compositor takes its maximised state away (a
# program that asks at every configure where the compositor tiles it asks thousands of times).
MAXIMISE_REQUESTS = 6
# A game in play uses a few percent of a core; a busy loop, all of one.
CPU_SHARE = 0.25


def empty_commits(said):
    """The commits of a toplevel's surface, in libwayland's log of the program's requests, that
    came after its configure was acknowledged and before any buffer was attached to it: the
    compositor takes such a commit for an unmap (mutter then configures the window anew, at a
    size of its own)."""
    toplevel, acked, buffered, found = {}, set(), set(), []
    for line in said.splitlines():
        if m := re.search(r"-> xdg_wm_base@\d+\.get_xdg_surface\(new id xdg_surface@(\d+), wl_surface@(\d+)\)", line):
            toplevel[m[1]] = m[2]
            acked.discard(m[2])
            buffered.discard(m[2])
        elif m := re.search(r"-> xdg_surface@(\d+)\.ack_configure\(", line):
            if m[1] in toplevel:
                acked.add(toplevel[m[1]])
        elif m := re.search(r"-> wl_surface@(\d+)\.attach\(wl_buffer@", line):
            buffered.add(m[1])
        elif m := re.search(r"-> wl_surface@(\d+)\.commit\(", line):
            if m[1] in acked and m[1] not in buffered:
                found.append(line.strip())
    return found


def own_title_bar(program, frame, surface):
    """Whether the runtime's title bar is seen at the top of the window's surface: the window
    colour across it, and ink where its close cross stands."""
    x, y, w, _ = surface
    bar = driver.OWN_TITLE_BAR
    cx, cy = program.button((x, y + bar["bar"], w, 0), "close", decoration=bar)
    return (frame.pixel(x + w // 2, y + 2) == program.bar and frame.pixel(x + 2, y + bar["bar"] - 2) == program.bar
            and all(driver.dark(frame.pixel(round(cx + dx), round(cy + dy))) for dx, dy in driver.CROSS))


def check_sway_title_bars(s, program):
    """In its tile, sway's title bar alone stands above the game window (the game's first state,
    seen from the surface's corner, tells that nothing takes room above its client area);
    floating, sway leaves the decoration to the window and the runtime's own shows; tiled again,
    it goes."""
    tile = program.game_window()
    assert tile["bar"], f"sway draws no title bar on the tiled game window: {tile}"
    bx, by, bw, bh = tile["bar"]
    frame = program.grab()
    assert max(frame.pixel(bx + bw - 5, by + bh // 2)) < 160, f"sway's title bar is not seen at {tile['bar']}"
    assert not own_title_bar(program, frame, tile["surface"]), "the runtime's title bar shows below sway's"
    s.command(f"[con_id={tile['id']}] floating enable")
    s.wait(lambda: not program.game_window()["bar"]
           and own_title_bar(program, program.grab(), program.game_window()["surface"]),
           5, f"the floating game window shows no title bar of its own: {program.game_window()}")
    program.grab().image().save(f"{s.outdir}/game-floating.png")
    s.command(f"[con_id={tile['id']}] floating disable")
    s.wait(lambda: program.game_window()["bar"] and program.game_on_top()
           and not own_title_bar(program, program.grab(), program.game_window()["surface"]),
           5, "the runtime's title bar stayed on the game window tiled again")
    s.rest_pointer()
    return program.game_rect()


def test_wayland_game(s, binary):
    # The Wayland requests that the program makes, as libwayland writes them, to count its requests
    # to be maximised.
    program = driver.Program(s, binary, env={"WAYLAND_DEBUG": "client"})
    x, y, width, height = program.welcome
    # Nothing here draws with OpenGL: a toolkit that draws its title bars without it (Qt 6.8 and
    # later) has no reason to load a driver.
    gl, qt = opengl_driver(s.program.pid)
    assert qt, "the program's Qt library is not to be found in its mappings"
    assert qt < (6, 8) or not gl, f"the program loaded an OpenGL driver it never uses: {gl}"
    shot = s.screenshot("welcome")
    assert 10 <= program.menu <= 40, f"a menu bar of {program.menu} pixels"
    if hasattr(s, "stacking"):
        # KWin's desktop is as black as the window's edges: KWin tells the window's surface.
        [welcome] = s.stacking("Ivrandel")
        assert welcome["surface"] == [x, y - program.menu, width, height + program.menu], \
            f"the welcome window's surface {welcome['surface']} is not its client area {program.welcome} and menu bar"
    elif hasattr(s, "tree"):
        # Sway tiles it over the whole output: its client area, below the menu bar, starts at its
        # surface's corner, and the tile holds it.
        [welcome] = s.tree("Ivrandel")
        sx, sy, sw, sh = welcome["surface"]
        assert (sx, sy) == (x, y - program.menu) and sw >= width and sh >= height + program.menu, \
            f"the welcome window's surface {welcome['surface']} does not hold its client area {program.welcome}"
        assert welcome["bar"], f"sway draws no title bar on the welcome window: {welcome}"
    else:
        assert shot.getpixel((x + width - 1, y + 5)) == (0, 0, 0) != shot.getpixel((x + width, y + 5)), \
            "the welcome window's client area is not 537 pixels wide"
        assert shot.getpixel((x + 2, y + height - 1)) == (0, 0, 0) != shot.getpixel((x + 2, y + height)), \
            "the welcome window's client area is not 343 pixels high"

    game = program.press_start()
    frame = program.grab()
    frame.image().save(f"{s.outdir}/game.png")
    if hasattr(s, "tree"):
        game = check_sway_title_bars(s, program)
    else:
        close, maximise, minimise = program.title_bar_buttons(frame)
        assert close and not maximise and not minimise, \
            f"the game window's title bar shows close {close}, maximise {maximise}, minimise {minimise}"

    p = player.Player(s, game)
    p.first_state()
    share = cpu_share(s.program.pid, 3)
    s.say(f"the program used {100 * share:.1f} % of a core with the game window open")
    assert share < CPU_SHARE, f"the program used {100 * share:.0f} % of a core with the game window open"

    if s.UNMAXIMISE:
        # The compositor's own shortcut un-maximises the window it has focused: the game window
        # goes back to filling the screen.
        s.key(s.UNMAXIMISE)
        time.sleep(1)
        s.wait(program.game_on_top, 5, "the game window stayed un-maximised")
        time.sleep(0.5)
        assert program.game_on_top(), "the game window went un-maximised again"

    tally = player.Tally()
    p.first_catch(tally)

    # Down to "0", then a ball.
    p.touch_ball(program.box_shown)
    s.screenshot("defeat-box")
    # A click on the game window leaves the box above it.
    gx, gy, gw, gh = program.game_rect()
    s.click(gx + gw - 40, gy + gh - 40)
    time.sleep(0.5)
    assert program.box_shown(), "the defeat box went under the game window"
    # Return on the box, given the keyboard by a click on it (KWin leaves the keyboard with the
    # window clicked, mutter and weston with the box).
    s.click(*program.box_middle())
    s.key("Return")
    s.wait(lambda: not program.box_shown(), 10, "Return did not dismiss \"C'est tout!\"")
    s.rest_pointer()
    frozen = p.settle()
    p.keep(frozen, "frozen")
    assert frozen.score in ("0", "-1") and not frozen.balls and not frozen.targets, f"after the defeat: {frozen}"

    program.close_game(game)
    s.wait(lambda: program.welcome_on_top(), 10, "the welcome window is not seen once the game window closed")
    status = program.quit()
    assert status == 0, f"the program ended with status {status}"
    asked = len(re.findall(r"-> xdg_toplevel@\d+\.set_maximized\(", s.said()))
    s.say(f"the program asked to be maximised {asked} times")
    assert asked <= MAXIMISE_REQUESTS, f"the program asked to be maximised {asked} times in one game"
    empty = empty_commits(s.said())
    assert not empty, f"a window's surface was committed without a buffer after its configure: {empty[:3]}"


if __name__ == "__main__":
    wayland.main(test_wayland_game)

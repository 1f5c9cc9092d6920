"""The installed program, started the way the desktop entry says, on a real X server: the
welcome window appears with the application icon and the window class that the entry names, so
a desktop groups the window under the entry's icon.

    test_installed_window.py CMAKE BUILD_DIR OUTDIR
    test_installed_window.py --installed PREFIX OUTDIR   (what a package installed)

with the end-to-end harness on PYTHONPATH (tests/e2e).
"""

import os
import shlex
import subprocess
import sys
import tempfile

import staging
import x11


def icons(session, window):
    """The images of the window's _NET_WM_ICON: (width, height, ARGB pixels)."""
    # -len: xprop cuts a property at 64 KiB unless told otherwise, and the icon set is larger.
    out = session.run(["xprop", "-len", "16777216", "-id", str(window), "-notype", "-f", "_NET_WM_ICON", "32c", "=$0+\n",
                       "_NET_WM_ICON"]).strip()
    assert "=" in out and "not found" not in out, f"the window has no _NET_WM_ICON: {out!r}"
    values = [int(v) for v in out.split("=", 1)[1].split(",")]
    images = []
    while len(values) >= 2:
        width, height = values[0], values[1]
        assert width > 0 and height > 0 and len(values) >= 2 + width * height, "a malformed _NET_WM_ICON"
        images.append((width, height, values[2:2 + width * height]))
        values = values[2 + width * height:]
    return images


def looks_like_the_ball(width, height, pixels):
    """Red above, white below, transparent in the corners: the tirlote."""
    def at(x, y):
        argb = pixels[y * width + x]
        return (argb >> 24) & 255, (argb >> 16) & 255, (argb >> 8) & 255, argb & 255
    a, r, g, b = at(width // 2, height // 4)
    top_red = a == 255 and r > 150 and g < 100 and b < 100
    a, r, g, b = at(width // 2 - width // 4, height - height // 5)
    bottom_white = a == 255 and min(r, g, b) > 180
    return top_red and bottom_white and at(0, 0)[0] == 0


def test_installed_window(session, prefix):
    entry = staging.desktop_entry(prefix)
    command = shlex.split(entry["Exec"])
    # The desktop finds the command on the PATH; a launcher may add arguments of its own, and the
    # toolkit takes its own options.
    argv = command + ["-platform", "xcb", "--lancé-depuis-le-menu"]
    env = dict(session.env, PATH=os.path.join(prefix, "bin") + os.pathsep + os.environ["PATH"])
    session.program = subprocess.Popen(argv, env=env, stdout=open(os.path.join(session.outdir, "program.out"), "w"),
                                       stderr=subprocess.STDOUT)
    session.say(f"started {argv} with {prefix}/bin first on the PATH")
    [welcome] = session.wait_window("Ivrandel")
    session.screenshot("welcome")

    wm_class = session.run(["xprop", "-id", str(welcome), "-notype", "WM_CLASS"]).strip()
    session.say(wm_class)
    names = [part.strip().strip('"') for part in wm_class.split("=", 1)[1].split(",")]
    assert names[-1] == entry["StartupWMClass"], f"WM_CLASS {names}, the entry names {entry['StartupWMClass']!r}"

    images = icons(session, welcome)
    session.say(f"_NET_WM_ICON: {[(w, h) for w, h, _ in images]}")
    assert any(looks_like_the_ball(*image) for image in images), "the window's icon is not the ball"
    assert session.program.poll() is None, f"the program ended with status {session.program.poll()}"


def main():
    if sys.argv[1] == "--installed":
        # The program as a package installed it, under that prefix.
        prefix, outdir = sys.argv[2:4]
        sys.argv = [sys.argv[0], prefix, outdir]
        x11.main(test_installed_window)
        return
    cmake, build_dir, outdir = sys.argv[1:4]
    with tempfile.TemporaryDirectory() as stage:
        prefix = staging.install(cmake, build_dir, stage)
        sys.argv = [sys.argv[0], prefix, outdir]
        x11.main(test_installed_window)


if __name__ == "__main__":
    main()

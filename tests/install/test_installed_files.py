"""The installed files, as desktops and software centres read them: the desktop entry and the
metainfo pass their validators, the icon set is complete at its sizes, the manual page formats
without a warning, and the installed program answers --version and --help.

    test_installed_files.py CMAKE BUILD_DIR VERSION
"""

import os
import subprocess
import sys
import tempfile
import xml.etree.ElementTree as ET

from PIL import Image

import staging

ICON_SIZES = (16, 22, 24, 32, 48, 64, 128, 256)


def run(argv, env=None):
    return subprocess.run(argv, capture_output=True, text=True, env=env, timeout=60)


def check_validators(prefix):
    share = os.path.join(prefix, "share")
    for argv in (["desktop-file-validate", os.path.join(share, "applications", staging.APP_ID + ".desktop")],
                 ["appstreamcli", "validate", "--no-net",
                  os.path.join(share, "metainfo", staging.APP_ID + ".metainfo.xml")]):
        done = run(argv)
        print(f"$ {' '.join(argv)}\n{done.stdout}{done.stderr}", end="")
        # desktop-file-validate prints hints on success too: only errors and warnings count.
        assert done.returncode == 0 and "error:" not in done.stdout and "warning:" not in done.stdout, \
            f"{argv[0]} rejects the file"


def check_entry_and_metainfo(prefix):
    entry = staging.desktop_entry(prefix)
    assert entry["Icon"] == staging.APP_ID, entry["Icon"]
    assert entry["Exec"] == "ivrandel", entry["Exec"]
    meta = ET.parse(os.path.join(prefix, "share", "metainfo", staging.APP_ID + ".metainfo.xml")).getroot()
    assert meta.findtext("id") == staging.APP_ID
    assert meta.find("launchable").text == staging.APP_ID + ".desktop"
    assert meta.findtext("provides/binary") == "ivrandel"


def check_icons(prefix):
    icons = os.path.join(prefix, "share", "icons", "hicolor")
    for size in ICON_SIZES:
        path = os.path.join(icons, f"{size}x{size}", "apps", staging.APP_ID + ".png")
        assert os.path.isfile(path), f"no {size}x{size} icon"
        with Image.open(path) as image:
            assert image.format == "PNG" and image.size == (size, size), f"{path}: {image.format} {image.size}"
            # A round ball: transparent corners, an opaque middle.
            rgba = image.convert("RGBA")
            assert rgba.getpixel((0, 0))[3] == 0, f"{size}x{size}: the corner is not transparent"
            assert rgba.getpixel((size // 2, size // 2))[3] == 255, f"{size}x{size}: the middle is not opaque"
    svg = os.path.join(icons, "scalable", "apps", staging.APP_ID + ".svg")
    root = ET.parse(svg).getroot()
    assert root.tag == "{http://www.w3.org/2000/svg}svg", root.tag
    extra = sorted(set(os.listdir(icons)) - {f"{n}x{n}" for n in ICON_SIZES} - {"scalable"})
    assert not extra, f"unexpected icon folders: {extra}"


def check_manual(prefix):
    page = os.path.join(prefix, "share", "man", "man6", "ivrandel.6")
    done = run(["man", "--warnings", "-E", "UTF-8", "-l", page], env=dict(os.environ, MANWIDTH="80", LC_ALL="C.UTF-8"))
    assert done.returncode == 0 and not done.stderr.strip(), f"man: {done.stderr}"
    for section in ("NOM", "SYNOPSIS", "DESCRIPTION", "OPTIONS", "CODE DE RETOUR"):
        assert section in done.stdout, f"the manual page has no {section} section"


def check_information_options(prefix, version):
    binary = os.path.join(prefix, "bin", "ivrandel")
    # They answer before the toolkit starts: no display is needed, and a stray argument or a
    # toolkit option beside them changes nothing.
    env = {k: v for k, v in os.environ.items() if k not in ("DISPLAY", "WAYLAND_DISPLAY", "QT_QPA_PLATFORM")}
    cases = [
        (["--version"], f"ivrandel {version}\n"),
        (["-platform", "xcb", "--version", "fichier.txt"], f"ivrandel {version}\n"),
        (["--help"], "Utilisation : ivrandel [OPTION]...\n"),
        (["--inconnue", "--help"], "Utilisation : ivrandel [OPTION]...\n"),
    ]
    for args, start in cases:
        done = run([binary, *args], env=env)
        assert done.returncode == 0, f"ivrandel {' '.join(args)}: status {done.returncode}, {done.stderr}"
        assert done.stdout.startswith(start), f"ivrandel {' '.join(args)} printed {done.stdout!r}"
        assert not done.stderr, f"ivrandel {' '.join(args)} complained: {done.stderr!r}"
    help_text = run([binary, "--help"], env=env).stdout
    for option in ("--help", "--version"):
        assert option in help_text, f"--help does not mention {option}"


def main():
    cmake, build_dir, version = sys.argv[1:4]
    with tempfile.TemporaryDirectory() as stage:
        prefix = staging.install(cmake, build_dir, stage)
        check_validators(prefix)
        check_entry_and_metainfo(prefix)
        check_icons(prefix)
        check_manual(prefix)
        check_information_options(prefix, version)
    print("PASS installed files")


if __name__ == "__main__":
    main()

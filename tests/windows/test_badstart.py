"""A bad start of the Windows program, as a player's damaged copy makes it: the zip's folder
without its platform plugin (platforms\\qwindows.dll). The program has no console to write to:
it says why in one message box titled "Ivrandel" (the line is on its standard error too, which
Wine may not pass on), before the toolkit could show a box of its own, and ends with status 1
once it is dismissed. The box's words are read as Windows keeps them (window_styles.exe).

    /usr/bin/python3 tests/windows/test_badstart.py ZIP WINDOW_STYLES_EXE OUTDIR
"""

import os
import shutil
import sys
import tempfile
import zipfile

import wine


def test_badstart(s, archive, lister):
    folder = tempfile.mkdtemp(prefix="ivrandel-damaged-")
    try:
        with zipfile.ZipFile(archive) as z:
            z.extractall(folder)
            top = z.namelist()[0].split("/")[0]
        copy = os.path.join(folder, top)
        os.remove(os.path.join(copy, "platforms", "qwindows.dll"))
        # Only the copy's own DLLs: none of the build's.
        s.start(os.path.join(copy, "ivrandel.exe"), env={"WINEPATH": ""})
        [box] = s.wait_window("Ivrandel", timeout=60)
        s.screenshot("message-box")
        x, y, width, height = s.geometry(box)
        assert width < 900 and height < 400, f"a window of {width}x{height}, not a message box"
        assert s.exit_status(1) is None, "the program ended before the box was dismissed"
        shown = s.shown(lister)
        s.say(f"shown: {shown}")
        boxes = [w for w in shown if w[0].lower() == "ivrandel"]
        assert len(boxes) == 1, f"not one box titled Ivrandel: {boxes}"
        words = " ".join(text for _, text in boxes[0][4])
        assert boxes[0][0] == "Ivrandel" and "Ivrandel: its Windows platform plugin (platforms\\qwindows.dll" in words \
            and "installing the game again brings it back." in words, f"the box says: {boxes[0]}"
        s.activate(box)
        s.key("Return")
        status = s.exit_status(15)
        assert status == 1, f"the program ended with status {status}"
        said = [line for line in s.said().splitlines() if "qwindows.dll" in line]
        s.say(f"the program said: {said}")
    finally:
        shutil.rmtree(folder, ignore_errors=True)


if __name__ == "__main__":
    archive, lister, outdir = sys.argv[1:4]
    shutil.rmtree(outdir, ignore_errors=True)
    wine.session.in_session(wine.WineSession, outdir, test_badstart, archive, lister)
    print("PASS test_badstart")

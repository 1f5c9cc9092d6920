"""A bad start of the Windows program, as a player's damaged copy makes it: the zip's folder
without its platform plugin (platforms\\qwindows.dll). The program has no console to write to:
it says why in one message box titled "Ivrandel", the same line on its standard error, and ends
with status 1 once the box is dismissed.

    /usr/bin/python3 tests/windows/test_badstart.py ZIP OUTDIR
"""

import os
import shutil
import sys
import tempfile
import zipfile

import wine


def test_badstart(s, archive):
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
        assert width < 800 and height < 400, f"a window of {width}x{height}, not a message box"
        s.wait(lambda: "qwindows.dll" in s.said(), 10, "the line is not on the standard error")
        said = s.said().strip().splitlines()
        line = [l for l in said if "qwindows.dll" in l][-1]
        s.say(f"the program said: {line}")
        assert line.startswith("Ivrandel: ") and line.endswith("."), line
        assert "missing or damaged" in line, line
        assert s.exit_status(1) is None, "the program ended before the box was dismissed"
        s.activate(box)
        s.key("Return")
        status = s.exit_status(15)
        assert status == 1, f"the program ended with status {status}"
    finally:
        shutil.rmtree(folder, ignore_errors=True)


if __name__ == "__main__":
    archive, outdir = sys.argv[1:3]
    shutil.rmtree(outdir, ignore_errors=True)
    wine.session.in_session(wine.WineSession, outdir, test_badstart, archive)
    print("PASS test_badstart")

"""A bad start of the Windows program, as a player's damaged copy makes it: the zip's folder
without its platform plugin (platforms\\qwindows.dll). The program has no console to write to:
after the toolkit's own box, it says why in a message box titled "Ivrandel" (the line is on its
standard error too, which Wine may not pass on), and ends with status 1 once it is dismissed.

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
        # The toolkit shows its own box first, in its own words, before it ends the program
        # through the program's handler; then the program's box, with the one line.
        [generic] = s.wait_window("ivrandel", timeout=60)
        s.screenshot("toolkit-box")
        s.activate(generic)
        s.key("Return")
        s.wait(lambda: generic not in s.windows("ivrandel"), 10, "Return did not dismiss the toolkit's box")
        [box] = s.wait_window("Ivrandel", timeout=15)
        s.screenshot("message-box")
        x, y, width, height = s.geometry(box)
        assert width < 900 and height < 400, f"a window of {width}x{height}, not a message box"
        assert s.exit_status(1) is None, "the program ended before the box was dismissed"
        s.activate(box)
        s.key("Return")
        status = s.exit_status(15)
        assert status == 1, f"the program ended with status {status}"
        said = [line for line in s.said().splitlines() if "qwindows.dll" in line]
        s.say(f"the program said: {said}")
    finally:
        shutil.rmtree(folder, ignore_errors=True)


if __name__ == "__main__":
    archive, outdir = sys.argv[1:3]
    shutil.rmtree(outdir, ignore_errors=True)
    wine.session.in_session(wine.WineSession, outdir, test_badstart, archive)
    print("PASS test_badstart")

"""The Windows installer under Wine: it installs silently (/S) for the current user, without
administrator rights, the same files as the zip, with a Start-menu entry whose target starts the
installed game and an entry among the user's installed programs; its uninstaller, run as that
entry says, removes every file, the entry and the shortcut.

    /usr/bin/python3 tests/windows/test_installer.py SETUP.exe ZIP OUTDIR
"""

import os
import re
import shutil
import subprocess
import sys
import zipfile

import wine
from session import poll

UNINSTALL_KEY = r"HKCU\Software\Microsoft\Windows\CurrentVersion\Uninstall\Ivrandel"


def windows_path(s, path):
    """The Unix path of a Windows path, as Wine maps it."""
    return s.run(["winepath", "-u", path], check=True).strip()


def registry(s):
    """The values of the game's entry among installed programs, or None when it has none."""
    done = subprocess.run(["wine", "reg", "query", UNINSTALL_KEY], env=s.env, capture_output=True, text=True)
    if done.returncode != 0:
        return None
    values = {}
    for line in done.stdout.splitlines():
        m = re.match(r"\s+(\S+)\s+REG_\w+\s+(.*)$", line)
        if m:
            values[m.group(1)] = m.group(2).strip()
    return values


def shortcut_target(lnk):
    """The program a shortcut (.lnk) starts: the path in its link information, as Windows keeps it
    (the local base path, in the system's code page)."""
    data = open(lnk, "rb").read()
    m = re.search(rb"([A-Za-z]:\\[^\x00]*?\.exe)\x00", data)
    assert m, f"{lnk} names no program"
    return m.group(1).decode("latin-1")


def installed_files(folder):
    return sorted(os.path.relpath(os.path.join(d, f), folder) for d, _, files in os.walk(folder) for f in files)


def test_installer(s, setup, archive):
    # Wine's user is no administrator of the prefix unless told; the installer asks for no rights
    # (RequestExecutionLevel user), and puts everything under the user's own folders.
    done = subprocess.run(["wine", setup, "/S"], env=s.env, capture_output=True, text=True, timeout=120)
    assert done.returncode == 0, f"the installer ended with status {done.returncode}: {done.stderr[-2000:]}"
    subprocess.run(["wineserver", "-w"], env=s.env, timeout=60)

    entry = registry(s)
    assert entry, "no entry among the installed programs"
    s.say(f"the entry: {entry}")
    folder = windows_path(s, entry["InstallLocation"])
    assert entry["DisplayName"] == "Ivrandel" and entry["DisplayVersion"], entry
    assert "uninstall.exe" in entry["UninstallString"], entry
    assert "ivrandel.exe" in entry["DisplayIcon"], entry
    local = windows_path(s, r"C:\users\%s\AppData\Local" % os.environ.get("USER", "root"))
    assert os.path.realpath(folder).startswith(os.path.realpath(local)), f"installed in {folder}, not the user's own"

    with zipfile.ZipFile(archive) as z:
        top = z.namelist()[0].split("/")[0]
        shipped = sorted(os.path.relpath(n, top) for n in z.namelist() if not n.endswith("/"))
    assert installed_files(folder) == sorted(shipped + ["uninstall.exe"]), \
        f"installed {installed_files(folder)}, the zip has {shipped}"

    menu = windows_path(s, r"C:\users\%s\AppData\Roaming\Microsoft\Windows\Start Menu\Programs"
                        % os.environ.get("USER", "root"))
    lnk = os.path.join(menu, "Ivrandel.lnk")
    assert os.path.exists(lnk), f"no Start-menu entry in {menu}: {os.listdir(menu) if os.path.isdir(menu) else []}"
    target = shortcut_target(lnk)
    s.say(f"the Start-menu entry starts {target}")
    assert os.path.samefile(windows_path(s, target), os.path.join(folder, "ivrandel.exe")), target

    # The installed game starts from there, and shows its welcome window.
    s.start(windows_path(s, target))
    s.wait_window("Ivrandel", timeout=60)
    s.screenshot("installed-welcome")
    s.stop_program()

    # The uninstaller, as the entry says; it copies itself away to remove itself, so its end is
    # that of every Windows process.
    command = entry["QuietUninstallString"]
    program = re.match(r'"([^"]+)"', command).group(1)
    done = subprocess.run(["wine", program, "/S"], env=s.env, capture_output=True, text=True, timeout=120)
    assert done.returncode == 0, f"the uninstaller ended with status {done.returncode}"
    subprocess.run(["wineserver", "-w"], env=s.env, timeout=60)
    poll(lambda: not os.path.exists(folder), 30, what=lambda: f"left after uninstalling: {installed_files(folder)}")
    assert not os.path.exists(lnk), "the Start-menu entry is left after uninstalling"
    assert registry(s) is None, "the entry among installed programs is left after uninstalling"


if __name__ == "__main__":
    setup, archive, outdir = sys.argv[1:4]
    shutil.rmtree(outdir, ignore_errors=True)
    wine.session.in_session(wine.WineSession, outdir, test_installer, setup, archive)
    print("PASS test_installer")

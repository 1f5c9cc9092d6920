"""Ivrandel installed into a staging folder with `cmake --install` and DESTDIR, as a packager
would, under the prefix /usr."""

import configparser
import os
import subprocess

PREFIX = "/usr"
APP_ID = "example.ivrandel.ivrandel"


def install(cmake, build_dir, stage):
    """Installs the build into stage + PREFIX; returns the path of that prefix."""
    done = subprocess.run([cmake, "--install", build_dir, "--prefix", PREFIX],
                          env=dict(os.environ, DESTDIR=stage), capture_output=True, text=True)
    if done.returncode != 0:
        raise AssertionError(f"cmake --install failed:\n{done.stdout}{done.stderr}")
    return stage + PREFIX


def desktop_entry(prefix):
    """The [Desktop Entry] group of the installed desktop entry, keys as written."""
    entry = configparser.ConfigParser(interpolation=None, delimiters=("=",))
    entry.optionxform = str
    path = os.path.join(prefix, "share", "applications", APP_ID + ".desktop")
    with open(path, encoding="utf-8") as f:
        entry.read_file(f)
    return entry["Desktop Entry"]

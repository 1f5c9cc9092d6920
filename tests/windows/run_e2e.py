"""Runs one of the end-to-end tests of tests/e2e/ (test_<name>.py) on the Windows program under
Wine, as it runs on the Linux program under X11: the same player, the same checks.

    /usr/bin/python3 tests/windows/run_e2e.py NAME ivrandel.exe OUTDIR
"""

import importlib
import sys

import wine

if __name__ == "__main__":
    name = sys.argv.pop(1)
    test = getattr(importlib.import_module(f"test_{name}"), f"test_{name}")
    wine.main(test)

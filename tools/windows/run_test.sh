#!/usr/bin/env bash
# CMake's emulator for the cross-built tests: runs a Qt Test program under Wine and shows its
# log. Wine loses what a Windows test program writes on its standard output into a pipe, so the
# log goes to a file, which this prints, and the program's status is the test's.
set -u
log=$(mktemp --suffix=.txt)
wine "$@" -o "Z:${log//\//\\},txt"
status=$?
cat "$log"
rm -f "$log"
exit $status

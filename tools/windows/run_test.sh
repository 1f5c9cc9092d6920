#!/usr/bin/env bash
# CMake's emulator for the cross-built tests: runs a Qt Test program under Wine and shows its
# log. Wine loses what a Windows test program writes on its standard output into a pipe, so the
# log goes to a file, which this prints, and the program's status is the test's.
#
# Wine keeps the host's QT_* variables from Windows programs (they are meant for the host's Qt),
# so the test's own (QT_QPA_PLATFORM, QT_SCALE_FACTOR) are set inside, by a batch file that then
# starts the program. The offscreen platform reads its fonts from the one folder QT_QPA_FONTDIR:
# by default one made here of the host's TrueType fonts, those the Linux tests draw with.
set -u
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
windows() { winepath -w "$1" 2>/dev/null; }
if [ -z "${QT_QPA_FONTDIR:-}" ]; then
  mkdir "$work/fonts"
  ln -s /usr/share/fonts/truetype/*/*.ttf "$work/fonts/"
  export QT_QPA_FONTDIR=$work/fonts
fi
{
  echo "@echo off"
  while IFS='=' read -r name value; do
    [ "$name" = QT_QPA_FONTDIR ] && value=$(windows "$value")
    echo "set \"$name=$value\""
  done < <(env | grep -E '^QT_[A-Z_]+=' | sort)
  line="\"$(windows "$1")\""
  shift
  for arg in "$@"; do line+=" \"$arg\""; done
  echo "$line -o \"$(windows "$work/log.txt"),txt\""
  echo "exit /b %errorlevel%"
} | sed 's/$/\r/' >"$work/run.cmd"
wine cmd /d /c "$(windows "$work/run.cmd")"
status=$?
cat "$work/log.txt" 2>/dev/null
exit $status

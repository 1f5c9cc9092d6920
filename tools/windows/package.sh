#!/usr/bin/env bash
# Makes the Windows zip and installer from a cross build: the program, the DLLs it loads (Qt's,
# its plugins', MinGW's runtime), the game's licence and Qt's LGPL with where Qt's source comes
# from. The zip is portable: unzip it anywhere and run ivrandel.exe. The installer
# (tools/windows/installer.nsi) installs the same files for the current user.
# Usage: tools/windows/package.sh BUILD QT_PREFIX DIST VERSION
set -euo pipefail
root=$(cd "$(dirname "$0")/../.." && pwd)
build=${1:?usage: package.sh BUILD QT_PREFIX DIST VERSION}
qt=${2:?}
dist=${3:?}
version=${4:?}
say() { echo "windows: $*"; }
triple=x86_64-w64-mingw32

name=ivrandel-$version-windows-x64
stage=$dist/$name
rm -rf "$stage" "$dist/$name.zip" "$dist/ivrandel-$version-setup.exe"
mkdir -p "$stage"

# The plugins that the program loads: the windows platform, the readers of its GIF pictures and
# ICO icons, and the style that draws its controls as Windows does.
plugins=(platforms/qwindows.dll imageformats/qgif.dll imageformats/qico.dll styles/qmodernwindowsstyle.dll)
"$triple-strip" -o "$stage/ivrandel.exe" "$build/ivrandel.exe"
for plugin in "${plugins[@]}"; do
  [ -f "$qt/plugins/$plugin" ] || { say "Qt's plugin $plugin is missing from $qt"; exit 1; }
  mkdir -p "$stage/$(dirname "$plugin")"
  "$triple-strip" -o "$stage/$plugin" "$qt/plugins/$plugin"
done

# The DLLs that they load, found as objdump lists them, in Qt's folder or MinGW's, and what those
# load in turn. A DLL found in neither is Windows' own only if Wine has it too (its system32
# holds every DLL of Windows that Wine makes); else the copy would not start, and that is said.
search=("$qt/bin" "$(dirname "$("$triple-g++-posix" -print-file-name=libstdc++-6.dll)")"
  "$(dirname "$("$triple-g++-posix" -print-file-name=libwinpthread-1.dll)")")
system32=${WINEPREFIX:-$HOME/.wine}/drive_c/windows/system32
declare -A seen=()
queue=("$stage/ivrandel.exe")
for plugin in "${plugins[@]}"; do queue+=("$stage/$plugin"); done
while [ ${#queue[@]} -gt 0 ]; do
  file=${queue[0]}
  queue=("${queue[@]:1}")
  while read -r dll; do
    key=${dll,,}
    [ -n "${seen[$key]:-}" ] && continue
    seen[$key]=1
    # An API set names no file: Windows' loader maps it to its own DLLs.
    case $key in api-ms-win-* | ext-ms-win-*) continue ;; esac
    found=""
    for folder in "${search[@]}"; do
      [ -f "$folder/$dll" ] && { found=$folder/$dll; break; }
    done
    if [ -n "$found" ]; then
      "$triple-strip" -o "$stage/$dll" "$found"
      queue+=("$stage/$dll")
    elif [ -d "$system32" ] && ! find "$system32" -maxdepth 1 -iname "$dll" | grep -q .; then
      say "$(basename "$file") needs $dll, which is neither Qt's, MinGW's nor Windows' own"
      exit 1
    fi
  done < <("$triple-objdump" -p "$file" | sed -n 's/^\s*DLL Name: //p')
done

# The licences: the game's (GPL-3.0-or-later), Qt's (LGPL-3.0, whose terms refer to the GPL's),
# and where the source of this very Qt comes from, with how it was built.
cp "$root/LICENSE" "$stage/LICENSE.txt"
mkdir -p "$stage/licences"
cp "$qt/LICENSES/LGPL-3.0-only.txt" "$stage/licences/Qt-LGPL-3.0.txt"
cp "$qt/LICENSES/GPL-3.0-only.txt" "$stage/licences/Qt-GPL-3.0.txt"
cp "$qt/SOURCE.txt" "$stage/licences/Qt-SOURCE.txt"
{
  echo "Ivrandel $version for Windows x64"
  echo
  echo "Run ivrandel.exe. The files of this folder stay together: the program loads the DLLs"
  echo "beside it and the plugins in platforms, imageformats and styles."
  echo
  echo "Ivrandel is free software under the GNU General Public License, version 3 or later"
  echo "(LICENSE.txt). It uses Qt $(sed -n '1s/^Qt \([^ ]*\) .*/\1/p' "$qt/SOURCE.txt") under the GNU Lesser General Public License, version 3"
  echo "(licences/Qt-LGPL-3.0.txt and Qt-GPL-3.0.txt); licences/Qt-SOURCE.txt says where its source"
  echo "comes from and how it was built. The MinGW-w64 runtime DLLs (libstdc++-6.dll,"
  echo "libgcc_s_seh-1.dll) come under the GPL with the GCC Runtime Library Exception, and"
  echo "libwinpthread-1.dll under the MIT and BSD licences."
} | sed 's/$/\r/' >"$stage/README.txt"

# The same files in the same order, with no time stamps of the build machine's clock.
find "$stage" -exec touch -d "@${SOURCE_DATE_EPOCH:-$(git -C "$root" log -1 --format=%ct)}" {} +
(cd "$dist" && find "$name" -type f | LC_ALL=C sort | zip -q -X -9 "$name.zip" -@)
say "made $dist/$name.zip ($(du -k "$dist/$name.zip" | cut -f1) KiB, $(find "$stage" -type f | wc -l) files)"

# The installer removes exactly the files it installed: their list goes into its script.
list=$dist/files.nsh
{
  (cd "$stage" && find . -type f | LC_ALL=C sort) | while read -r file; do
    file=${file#./}
    echo "Delete \"\$INSTDIR\\${file//\//\\}\""
  done
  (cd "$stage" && find . -mindepth 1 -type d | LC_ALL=C sort -r) | while read -r dir; do
    dir=${dir#./}
    echo "RMDir \"\$INSTDIR\\${dir//\//\\}\""
  done
} >"$list"
makensis -V2 -INPUTCHARSET UTF8 -DVERSION="$version" -DSTAGE="$stage" -DFILES="$list" \
  -DICON="$root/assets/windows/ivrandel.ico" -DOUT="$dist/ivrandel-$version-setup.exe" \
  "$root/tools/windows/installer.nsi" >"$dist/makensis.log" 2>&1 \
  || { cat "$dist/makensis.log"; say "makensis failed"; exit 1; }
rm -f "$list" "$dist/makensis.log"
say "made $dist/ivrandel-$version-setup.exe ($(du -k "$dist/ivrandel-$version-setup.exe" | cut -f1) KiB)"

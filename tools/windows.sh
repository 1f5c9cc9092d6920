#!/usr/bin/env bash
# The Windows build: Ivrandel for Windows x64, cross-built with MinGW-w64 against a Qt built from
# Debian's own qtbase source, tested under Wine, and packaged as a zip and an installer. As root,
# on Debian 12 or 13.
#
# It makes (once) a minbase Debian 13 with debootstrap in IVRANDEL_WINDOWS_SYSTEM
# (/var/tmp/ivrandel-windows/trixie by default) and installs there what the build needs (MinGW-w64,
# the host Qt of the same version, Wine, NSIS, Xvfb); clones the current commit into it (what is
# committed, not the work tree); and runs tools/windows/build.sh there, which builds Qt for Windows
# once per recipe into IVRANDEL_WINDOWS_CACHE (/var/cache/ivrandel-windows by default, outside the
# clone, bound into the system), then the game (warnings are errors), runs the unit tests and the
# end-to-end tests under Wine, and makes dist/ivrandel-<version>-windows-x64.zip and
# dist/ivrandel-<version>-setup.exe, which it copies into this tree's dist/. It prints each step
# and how long it took; the whole log stays in the system (/root/ivrandel-windows.log).
# Usage: tools/windows.sh [--no-tests]
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
system=${IVRANDEL_WINDOWS_SYSTEM:-/var/tmp/ivrandel-windows/trixie}
cache=${IVRANDEL_WINDOWS_CACHE:-/var/cache/ivrandel-windows}
mirror=${FRESH_DEBIAN_MIRROR:-http://deb.debian.org/debian}
inside_args=()
for arg in "$@"; do
  case $arg in
    --no-tests) inside_args+=(--no-tests) ;;
    *) echo "windows: unknown argument '$arg' (usage: tools/windows.sh [--no-tests])" >&2; exit 2 ;;
  esac
done

say() { echo "windows: $*" >&2; }
# shellcheck source=tools/debian_system.sh
source "$root/tools/debian_system.sh"
commit=$(check_host "$root")

started=$(date +%s)
timed() {
  local what=$1 begun
  shift
  begun=$(date +%s)
  "$@"
  say "$what: $(($(date +%s) - begun)) s"
}

# The packages of the build, inside the system. qt6-base-dev-tools is the host Qt (moc, rcc and
# the rest) of the version whose source is built; dpkg-dev unpacks that source.
packages=(
  g++-mingw-w64-x86-64-posix mingw-w64-tools qt6-base-dev-tools qt6-base-dev cmake ninja-build dpkg-dev
  wine wine64 fonts-wine xvfb xauth openbox xdotool x11-utils imagemagick dbus-daemon
  python3 python3-pil fonts-liberation fonts-dejavu-core nsis zip unzip git file
)

make_system() {
  # The minbase Debian 13 that tools/fresh_debian.sh keeps, where CI has made it, saves a
  # debootstrap: it is the same system.
  local fresh=${FRESH_DEBIAN_CACHE:-/var/tmp/ivrandel-fresh-debian}/trixie
  if [ ! -f "$system/.complete" ] && [ -f "$fresh/.complete" ]; then
    say "copying the minbase Debian 13 of $fresh to $system (once)"
    rm -rf "$system"
    mkdir -p "$(dirname "$system")"
    cp -a "$fresh" "$system"
  fi
  make_debian_base trixie "$system" "$mirror"
  # The source of qtbase comes from the archive's deb-src entries.
  sed -i 's/^Types: deb$/Types: deb deb-src/' "$system/etc/apt/sources.list.d/debian.sources"
}

mounted=()
run_inside() {
  chroot "$system" /usr/bin/env -i HOME=/root PATH=/usr/local/sbin:/usr/local/bin:/usr/sbin:/usr/bin:/sbin:/bin \
    LANG=C.UTF-8 DEBIAN_FRONTEND=noninteractive CI="${CI:-}" IVRANDEL_WINDOWS_CACHE="$cache" "$@"
}

install_packages() {
  local wanted
  wanted=$(printf '%s\n' "${packages[@]}" | sort | sha256sum | cut -c1-16)
  if [ "$(cat "$system/.packages" 2>/dev/null)" = "$wanted" ]; then
    return 0
  fi
  say "installing the build's packages in $system"
  run_inside bash -c "apt-get update -qq && apt-get install -y -qq --no-install-recommends ${packages[*]}" \
    >"$system.apt.log" 2>&1 || { tail -n 20 "$system.apt.log" >&2; say "apt-get failed (log: $system.apt.log)"; return 1; }
  echo "$wanted" >"$system/.packages"
}

cleanup() { unmount_system; }
trap cleanup EXIT

timed "the Debian 13 system" make_system
mount_system "$system"
mkdir -p "$cache" "$system$cache"
mount --bind "$cache" "$system$cache"
mounted+=("$system$cache")
cp /etc/resolv.conf "$system/etc/resolv.conf"
timed "its packages" install_packages

clone=$system/root/ivrandel
rm -rf "$clone"
git clone -q --no-local "$root" "$clone"
git -C "$clone" checkout -q --detach "$commit"

say "building ${commit:0:7} for Windows in $system (log: $system/root/ivrandel-windows.log)"
set +e
run_inside /bin/bash -c 'cd /root/ivrandel && exec tools/windows/build.sh "$@"' build "${inside_args[@]}" \
  </dev/null 2>&1 | tee "$system/root/ivrandel-windows.log" | grep --line-buffered '^windows: '
status=${PIPESTATUS[0]}
set -e
if [ "$status" -ne 0 ]; then
  tail -n 40 "$system/root/ivrandel-windows.log"
fi
mkdir -p "$root/dist"
for file in "$clone"/dist/ivrandel-*-windows-x64.zip "$clone"/dist/ivrandel-*-setup.exe; do
  [ -f "$file" ] && cp "$file" "$root/dist/" && say "left $root/dist/$(basename "$file")"
done
say "ended with status $status after $(($(date +%s) - started)) s (commit ${commit:0:7}; Qt's cache: $cache)"
exit "$status"

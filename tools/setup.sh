#!/usr/bin/env bash
# Installs, from Debian's packages, whatever building, running and testing Ivrandel needs
# and is not on this machine yet. Safe to run again: it installs nothing that is present.
set -euo pipefail

packages=(
  build-essential cmake pkg-config
  qt6-base-dev qt6-base-private-dev qt6-base-dev-tools libgl-dev
  fonts-liberation fonts-dejavu-core
  xvfb openbox xdotool imagemagick x11-utils libx11-6 libxtst6
  qt6-wayland weston libwayland-dev wayland-protocols libwayland-bin
  mutter kwin-wayland kwin-x11 kwin-style-breeze xdg-desktop-portal xdg-desktop-portal-gnome sway
  python3-pil librsvg2-bin libxcb1-dev libxcb-xinput-dev libxfixes3
  desktop-file-utils appstream lintian dpkg-dev file man-db debootstrap
  dbus dbus-daemon at-spi2-core python3-pyatspi python3-gi gir1.2-atspi-2.0
  orca speech-dispatcher
  clang libclang-rt-dev gdb
  libxdamage1
)

missing=()
for p in "${packages[@]}"; do
  if ! dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed"; then
    missing+=("$p")
  fi
done
[ ${#missing[@]} -eq 0 ] && exit 0

sudo=""
if [ "$(id -u)" -ne 0 ]; then
  if command -v sudo >/dev/null 2>&1; then sudo="sudo"; else
    echo "ivrandel: these packages are missing and installing them needs root: ${missing[*]}" >&2
    exit 1
  fi
fi

echo "ivrandel: installing ${missing[*]}"
export DEBIAN_FRONTEND=noninteractive
if ! $sudo apt-get update -qq >/dev/null \
   || ! $sudo apt-get install -y -qq --no-install-recommends "${missing[@]}" >/dev/null; then
  echo "ivrandel: could not install the packages: ${missing[*]} (see apt-get's messages above)" >&2
  exit 1
fi

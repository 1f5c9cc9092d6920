#!/usr/bin/env bash
# Installs what is missing, builds Ivrandel and starts it.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
"$root/tools/setup.sh"
"$root/tools/build.sh" "$root/build" -DBUILD_TESTING=OFF
if [ -z "${DISPLAY:-}" ] && [ -z "${WAYLAND_DISPLAY:-}" ]; then
  echo "ivrandel: no display to open a window on (DISPLAY is not set); run it from a desktop session." >&2
  exit 1
fi
exec "$root/build/ivrandel"

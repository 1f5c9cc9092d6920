#!/usr/bin/env bash
# Configures and builds Ivrandel in build/ (or the folder given), with any extra CMake options.
# Usage: tools/build.sh [BUILD_DIR] [CMAKE_OPTION...]
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
dir=${1:-$root/build}
shift $(( $# > 0 ? 1 : 0 ))
cmake -S "$root" -B "$dir" -DCMAKE_BUILD_TYPE=RelWithDebInfo "$@" >"$dir.configure.log" 2>&1 \
  || { cat "$dir.configure.log" >&2; echo "ivrandel: CMake could not configure the build (log above)" >&2; exit 1; }
cmake --build "$dir" --parallel "$(nproc)"

#!/usr/bin/env bash
# Inside the Debian 13 system of tools/windows.sh: Qt for Windows (built once into the cache),
# the game cross-built against it (warnings are errors), its unit tests and end-to-end tests
# under Wine on Xvfb, and the zip and the installer in dist/, with the installer's own test. Each
# step says how long it took. `--no-tests` builds and packages only.
set -euo pipefail
root=$(cd "$(dirname "$0")/../.." && pwd)
cache=${IVRANDEL_WINDOWS_CACHE:-/var/cache/ivrandel-windows}
build=$root/build-windows
tests=true
[ "${1:-}" = --no-tests ] && tests=false
say() { echo "windows: $*"; }

started=$(date +%s)
summary=()
failed=()
# Runs one step and says how long it took; a failed step is told at once and the run goes on to
# those that do not need it only when it is a test (the status says so at the end).
step() {
  local what=$1 begun status
  shift
  begun=$(date +%s)
  say "$what..."
  set +e
  "$@"
  status=$?
  set -e
  local took=$(($(date +%s) - begun))
  summary+=("$(printf '%-40s %5d s  %s' "$what" "$took" "$([ $status -eq 0 ] && echo ok || echo "FAILED ($status)")")")
  say "$what: $took s$([ $status -eq 0 ] || echo ", FAILED with status $status")"
  return $status
}
finish() {
  say "steps:"
  for line in "${summary[@]}"; do say "  $line"; done
  say "all: $(($(date +%s) - started)) s"
}
trap finish EXIT

qt_prefix=""
build_qt() { qt_prefix=$("$root/tools/windows/qt.sh" "$cache" | tail -n 1); }
step "Qt for Windows" build_qt

# Wine for the tests, in a prefix of the build's own; its programs find Qt's and MinGW's DLLs
# through WINEPATH, as the installed game finds them beside itself.
export WINEPREFIX=$build/wine WINEDEBUG=-all WINEDLLOVERRIDES="mscoree,mshtml="
to_windows() { echo "Z:${1//\//\\}"; }
gcc_dlls=$(dirname "$(x86_64-w64-mingw32-g++-posix -print-file-name=libstdc++-6.dll)")
pthread_dlls=$(dirname "$(x86_64-w64-mingw32-g++-posix -print-file-name=libwinpthread-1.dll)")
export WINEPATH="$(to_windows "$qt_prefix/bin");$(to_windows "$gcc_dlls");$(to_windows "$pthread_dlls")"

configure() {
  cmake -G Ninja -S "$root" -B "$build" \
    -DCMAKE_TOOLCHAIN_FILE="$root/tools/windows/toolchain-mingw64.cmake" \
    -DCMAKE_PREFIX_PATH="$qt_prefix" -DQT_HOST_PATH=/usr \
    -DQT_HOST_PATH_CMAKE_DIR="/usr/lib/$(dpkg-architecture -qDEB_HOST_MULTIARCH 2>/dev/null)/cmake" \
    -DIVRANDEL_WERROR=ON \
    "-DCMAKE_CROSSCOMPILING_EMULATOR=$root/tools/windows/run_test.sh" >"$build.configure.log" 2>&1 \
    || { tail -n 40 "$build.configure.log"; return 1; }
}
compile() {
  cmake --build "$build" >"$build.build.log" 2>&1 \
    || { grep -m 30 -B 2 -A 12 -E "error|FAILED" "$build.build.log" || tail -n 40 "$build.build.log"; return 1; }
}
step "configure the game" configure
step "build the game" compile

version=$(sed -n 's/^CMAKE_PROJECT_VERSION:STATIC=//p' "$build/CMakeCache.txt")
step "package the zip and the installer" "$root/tools/windows/package.sh" "$build" "$qt_prefix" "$root/dist" "$version"

status=0
if [ "$tests" = true ]; then
  # One X server for the unit tests: the toolkit's offscreen platform draws nowhere, but Wine
  # makes a window of its own for each program's event loop.
  xvfb_log=$build/xvfb.log
  Xvfb -displayfd 9 -screen 0 1280x800x24 -nolisten tcp 9>"$build/display" 2>"$xvfb_log" &
  xvfb=$!
  for _ in $(seq 50); do [ -s "$build/display" ] && break; sleep 0.1; done
  export DISPLAY=:$(head -n 1 "$build/display")
  stop_xvfb() { kill "$xvfb" 2>/dev/null || true; wineserver -k 2>/dev/null || true; }
  trap 'stop_xvfb; finish' EXIT
  step "start Wine (a new prefix)" bash -c 'wineboot -i >/dev/null 2>&1; wineserver -w' || status=1
  step "unit tests under Wine" ctest --test-dir "$build" -L unit --output-on-failure || status=1
  wineserver -k 2>/dev/null || true
  kill "$xvfb" 2>/dev/null || true
  step "end-to-end tests under Wine" ctest --test-dir "$build" -L wine --output-on-failure || status=1
  step "a damaged copy under Wine" /usr/bin/python3 "$root/tests/windows/test_badstart.py" \
    "$root/dist/ivrandel-$version-windows-x64.zip" "$build/tests/windows/window_styles.exe" "$build/badstart-out" \
    || status=1
  step "the installer under Wine" /usr/bin/python3 "$root/tests/windows/test_installer.py" \
    "$root/dist/ivrandel-$version-setup.exe" "$root/dist/ivrandel-$version-windows-x64.zip" "$build/installer-out" \
    || status=1
fi
exit $status

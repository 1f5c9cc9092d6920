#!/usr/bin/env bash
# Builds Qt for Windows x64 from Debian's own qtbase source, with MinGW-w64, into a cache outside
# the clone, once per recipe: the source's version, this script (its configure options) and the
# toolchain file. Run inside the Debian 13 system of tools/windows.sh, which has the source's
# packages and the host Qt of the same version (QT_HOST_PATH: moc, rcc and the rest run here).
# Prints the folder of the Qt built, whose .complete says that it is whole.
# Usage: tools/windows/qt.sh CACHE
set -euo pipefail
here=$(cd "$(dirname "$0")" && pwd)
cache=${1:?usage: tools/windows/qt.sh CACHE}
toolchain=$here/toolchain-mingw64.cmake
say() { echo "windows: $*" >&2; }

# The source is Debian's, at the version of the host Qt: a cross build needs the same version on
# both sides.
version=$(dpkg-query -W -f='${source:Version}' qt6-base-dev-tools)
host_version=$(dpkg-query -W -f='${Version}' qt6-base-dev-tools)
[ -n "$version" ] || { say "qt6-base-dev-tools is not installed: no host Qt to build with"; exit 1; }
# Debian keeps the host Qt's CMake packages in its multiarch folder.
host_cmake=/usr/lib/$(dpkg-architecture -qDEB_HOST_MULTIARCH 2>/dev/null)/cmake

# What the Qt for Windows is made of; anything else it does not depend on.
# - Widgets, Test (the unit tests) and the windows platform, with the offscreen and minimal
#   platforms for the tests under Wine; no network, SQL, D-Bus, printing, XML, ICU or Vulkan.
# - Its own copies of freetype (the offscreen platform draws text with it), zlib, libpng, PCRE2
#   and HarfBuzz: Windows has none of them.
# - OpenGL stays: the windows platform of 6.8 does not compile without it, and it costs only
#   opengl32.dll, which Windows has.
# - Debian's repacked source leaves out the Wacom tablet code (src/3rdparty/wintab), which tablet
#   events need.
options=(
  -DCMAKE_BUILD_TYPE=Release
  -DBUILD_SHARED_LIBS=ON
  -DQT_BUILD_EXAMPLES=OFF
  -DQT_BUILD_TESTS=OFF
  -DQT_BUILD_BENCHMARKS=OFF
  -DQT_UNITY_BUILD=ON
  -DQT_GENERATE_SBOM=OFF
  -DFEATURE_network=OFF
  -DFEATURE_sql=OFF
  -DFEATURE_dbus=OFF
  -DFEATURE_printsupport=OFF
  -DFEATURE_xml=OFF
  -DFEATURE_icu=OFF
  -DFEATURE_vulkan=OFF
  -DFEATURE_testlib=ON
  -DFEATURE_freetype=ON
  -DFEATURE_system_freetype=OFF
  -DFEATURE_fontconfig=OFF
  -DFEATURE_system_zlib=OFF
  -DFEATURE_system_png=OFF
  -DFEATURE_jpeg=OFF
  -DFEATURE_system_pcre2=OFF
  -DFEATURE_system_harfbuzz=OFF
  -DFEATURE_tabletevent=OFF
  -DFEATURE_concurrent=OFF
)
recipe=$( { echo "qtbase $version"; echo "host $host_version"; printf '%s\n' "${options[@]}"; cat "$toolchain"; } | sha256sum | cut -c1-16)
prefix=$cache/qt-$recipe
if [ -f "$prefix/.complete" ]; then
  say "Qt for Windows $version is built already in $prefix"
  echo "$prefix"
  exit 0
fi

work=$cache/work-$recipe
rm -rf "$work" "$prefix"
mkdir -p "$work"
say "building Qt for Windows from Debian's qtbase $version into $prefix (once; about 15 minutes on 2 cores)"
# The source package is kept beside the Qt built from it, for a rebuild with other options.
sources=$cache/source
dsc=$sources/qt6-base_${version#*:}.dsc
if [ ! -f "$dsc" ]; then
  mkdir -p "$sources"
  (cd "$sources" && apt-get source -qq --download-only "qt6-base=$version" >"$sources/download.log" 2>&1) \
    || { tail -n 20 "$sources/download.log" >&2; say "apt-get source qt6-base=$version failed (is there a deb-src entry?)"; exit 1; }
fi
src=$work/qtbase
dpkg-source -x "$dsc" "$src" >"$work/source.log" 2>&1 \
  || { tail -n 20 "$work/source.log" >&2; say "the qtbase source did not unpack from $dsc"; exit 1; }

if ! cmake -G Ninja -S "$src" -B "$work/build" \
     -DCMAKE_TOOLCHAIN_FILE="$toolchain" -DQT_HOST_PATH=/usr -DQT_HOST_PATH_CMAKE_DIR="$host_cmake" \
     -DCMAKE_INSTALL_PREFIX="$prefix" \
     "${options[@]}" >"$work/configure.log" 2>&1; then
  tail -n 40 "$work/configure.log" >&2
  say "configuring Qt failed (log: $work/configure.log)"
  exit 1
fi
if ! cmake --build "$work/build" --parallel >"$work/build.log" 2>&1; then
  grep -m 20 -B 2 -A 10 -E "error|FAILED" "$work/build.log" >&2 || tail -n 40 "$work/build.log" >&2
  say "building Qt failed (log: $work/build.log)"
  exit 1
fi
cmake --install "$work/build" >"$work/install.log" 2>&1 \
  || { tail -n 20 "$work/install.log" >&2; say "installing Qt failed (log: $work/install.log)"; exit 1; }
# Where the source comes from, for the LGPL's offer that ships with the game.
{
  echo "Qt $version for Windows x64, built from Debian's qtbase source package qt6-base $version:"
  echo "  apt-get source qt6-base=$version   (https://sources.debian.org/src/qt6-base/$version/)"
  echo "configured with:"
  printf '  %s\n' "${options[@]}"
} >"$prefix/SOURCE.txt"
cp -r "$src/LICENSES" "$prefix/LICENSES"
rm -rf "$work"
touch "$prefix/.complete"
echo "$prefix"

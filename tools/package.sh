#!/usr/bin/env bash
# Builds Ivrandel for release in build-package/ and writes the Debian package
# dist/ivrandel_<version>_<arch>.deb with CPack.
# Usage: tools/package.sh
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
"$root/tools/setup.sh"

dir=$root/build-package
# Debian's own hardening flags (fortified functions, stack protector, full RELRO, PIE), as
# Debian builds its packages.
export DEB_BUILD_MAINT_OPTIONS=hardening=+all
cxxflags="$(dpkg-buildflags --get CPPFLAGS) $(dpkg-buildflags --get CXXFLAGS)"
ldflags=$(dpkg-buildflags --get LDFLAGS)
"$root/tools/build.sh" "$dir" -DCMAKE_BUILD_TYPE=Release -DBUILD_TESTING=OFF -DIVRANDEL_DEBIAN_PACKAGE=ON \
  "-DCMAKE_CXX_FLAGS=$cxxflags" "-DCMAKE_EXE_LINKER_FLAGS=$ldflags"

rm -rf "$dir/cpack"
if ! (cd "$dir" && cpack -G DEB -B "$dir/cpack" >"$dir/cpack.log" 2>&1); then
  cat "$dir/cpack.log" >&2
  echo "ivrandel: CPack could not make the package (log above)" >&2
  exit 1
fi
shopt -s nullglob
debs=("$dir"/cpack/ivrandel_*.deb)
if [ ${#debs[@]} -ne 1 ]; then
  echo "ivrandel: CPack made ${#debs[@]} packages, expected one (see $dir/cpack.log)" >&2
  exit 1
fi
mkdir -p "$root/dist"
cp "${debs[0]}" "$root/dist/"
echo "ivrandel: wrote dist/$(basename "${debs[0]}")"

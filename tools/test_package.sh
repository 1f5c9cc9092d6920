#!/usr/bin/env bash
# The Debian package as a player gets it: made by tools/package.sh, checked by lintian, its files
# listed, installed with apt-get, started from /usr/bin on a real X server, then purged without a
# trace. It installs into the system, so tools/test.sh runs it only in CI (CI=true, as root, on a
# throwaway machine).
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
[ "$(id -u)" -eq 0 ] || { echo "ivrandel: the package test installs the package and must run as root" >&2; exit 1; }
if dpkg-query -W -f='${Status}' ivrandel 2>/dev/null | grep -q "ok installed"; then
  echo "ivrandel: the package is installed already; the test would remove it, so it stops here" >&2
  exit 1
fi
export DEBIAN_FRONTEND=noninteractive
apt=(apt-get -y -qq -o DPkg::Lock::Timeout=300)

echo "== package"
"$root/tools/package.sh" | tail -n 1
version=$(sed -n 's/^project(Ivrandel VERSION \([0-9.]*\).*/\1/p' "$root/CMakeLists.txt")
deb=$root/dist/ivrandel_${version}_$(dpkg --print-architecture).deb
[ -f "$deb" ] || { echo "ivrandel: $deb was not made" >&2; exit 1; }

echo "== lintian"
lintian --fail-on error "$deb"

echo "== contents"
expected=$root/tests/install/package_contents.txt
listed=$(dpkg-deb --contents "$deb" | awk '$1 !~ /^d/ {print $6}' | sed 's|^\./|/|' | sort)
if ! diff -u "$expected" - <<<"$listed"; then
  echo "ivrandel: the package's files differ from $expected (above)" >&2
  exit 1
fi

echo "== install"
"${apt[@]}" install "$deb" >/dev/null
status=0
PYTHONPATH="$root/tests/e2e" /usr/bin/python3 "$root/tests/install/test_installed_window.py" --installed /usr "$root/build-package/test-out" || status=1

echo "== purge"
"${apt[@]}" purge ivrandel >/dev/null
left=()
while read -r file; do
  if [ -e "$file" ] || [ -L "$file" ]; then left+=("$file"); fi
done <"$expected"
[ -e /usr/share/doc/ivrandel ] && left+=(/usr/share/doc/ivrandel)
if [ ${#left[@]} -ne 0 ]; then
  echo "ivrandel: purging the package left ${left[*]}" >&2
  status=1
fi
state=$(dpkg-query -W -f='${Status}' ivrandel 2>/dev/null || true)
case $state in
  "" | *not-installed) ;;
  *) echo "ivrandel: after the purge dpkg still has the package as \"$state\"" >&2; status=1 ;;
esac
[ $status -eq 0 ] && echo "PASS package"
exit $status

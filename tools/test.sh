#!/usr/bin/env bash
# Installs what is missing, then builds Ivrandel twice, normally and with AddressSanitizer and
# UndefinedBehaviorSanitizer, warnings as errors, and runs the whole test suite on each build;
# then runs the fuzz targets (tools/fuzz.sh) for 20 seconds each. IVRANDEL_TEST_VARIANTS="normal"
# (or "sanitized") builds and tests one of the two only.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
"$root/tools/setup.sh"

export ASAN_OPTIONS=detect_leaks=1:abort_on_error=0:halt_on_error=1
export LSAN_OPTIONS=suppressions=$root/tools/lsan.supp:print_suppressions=0
export UBSAN_OPTIONS=print_stacktrace=1:halt_on_error=1

status=0
variants=${IVRANDEL_TEST_VARIANTS:-normal sanitized}
for variant in $variants; do
  case $variant in
    normal | sanitized) ;;
    *) echo "ivrandel: unknown build '$variant' in IVRANDEL_TEST_VARIANTS (normal, sanitized)" >&2; exit 2 ;;
  esac
  dir=$root/build-test-$variant
  options=(-DIVRANDEL_WERROR=ON)
  [ "$variant" = sanitized ] && options+=(-DIVRANDEL_SANITIZE=ON)
  echo "== $variant build"
  "$root/tools/build.sh" "$dir" "${options[@]}"
  echo "== $variant tests"
  if ! (cd "$dir" && ctest --output-on-failure --timeout 600); then
    status=1
  fi
done
# The fuzz targets, each for a bounded time from its seed corpus, where clang is installed.
echo "== fuzz targets"
if ! "$root/tools/fuzz.sh" "$root/build-test-fuzz"; then
  status=1
fi
# In CI only, where it runs as root on a throwaway machine: the Debian package, installed and
# purged (it installs into the system, so never on a developer's machine).
if [ "${CI:-}" = true ] && [ "$(id -u)" -eq 0 ]; then
  echo "== Debian package test"
  "$root/tools/test_package.sh" || status=1
fi
exit $status

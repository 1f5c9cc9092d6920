#!/usr/bin/env bash
# Runs the test command as CI runs it, on a fresh minbase Debian entered with chroot, as a
# container is: no machine id, no session bus, no XDG_RUNTIME_DIR, nothing installed. For
# maintainers, before resolving a change to the set-up, the build or the tests, and for CI, which
# runs it for the release after its own; it needs root.
#
# The release is bookworm (Debian 12, the default), trixie (Debian 13) or forky (testing). Its
# base system is made once with debootstrap and kept outside the tree (FRESH_DEBIAN_CACHE,
# /var/tmp/ivrandel-fresh-debian by default); each run works in a copy of it, into which it clones
# the current commit (what is committed, not the work tree), then runs `bash .ci/run` there with
# CI=true, only HOME, PATH and LANG set (and IVRANDEL_TEST_VARIANTS and FUZZ_SECONDS when given) and no standard input. It prints the run's last lines, its time and its
# status, and exits with that status; the whole log stays beside the copies.
# Usage: tools/fresh_debian.sh [--keep] [bookworm|trixie|forky]
#   --keep leaves the copy for a look after the run
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
cache=${FRESH_DEBIAN_CACHE:-/var/tmp/ivrandel-fresh-debian}
mirror=${FRESH_DEBIAN_MIRROR:-http://deb.debian.org/debian}
keep=false
release=bookworm
for arg in "$@"; do
  case $arg in
    --keep) keep=true ;;
    bookworm | trixie | forky) release=$arg ;;
    *) echo "fresh_debian: unknown argument '$arg' (usage: tools/fresh_debian.sh [--keep] [bookworm|trixie|forky])" >&2; exit 2 ;;
  esac
done

say() { echo "fresh_debian: $*" >&2; }
# shellcheck source=tools/debian_system.sh
source "$root/tools/debian_system.sh"
commit=$(check_host "$root")
make_debian_base "$release" "$cache/$release" "$mirror"

run=$cache/run-$release-$(date +%Y%m%d-%H%M%S)-${commit:0:7}
mounted=()
cleanup() {
  unmount_system
  if [ "$keep" = false ]; then
    # The log is kept beside the copies, and what the end-to-end tests that failed kept (their
    # screenshots and logs of moves); the copy itself is some gigabytes once installed.
    [ -f "$run/ci.log" ] && cp "$run/ci.log" "$run.log"
    for out in "$run"/root/ivrandel/build-test-*/tests/e2e/out; do
      [ -d "$out" ] && [ -n "$(ls -A "$out")" ] || continue
      variant=${out#"$run"/root/ivrandel/build-test-}
      mkdir -p "$run.out" && cp -a "$out" "$run.out/${variant%%/*}"
    done
    rm -rf "$run"
  fi
}
trap cleanup EXIT

say "copying the base system to $run"
cp -a "$cache/$release" "$run"
cp /etc/resolv.conf "$run/etc/resolv.conf"
git clone -q --no-local "$root" "$run/root/ivrandel"
git -C "$run/root/ivrandel" checkout -q --detach "$commit"

mount_system "$run"

# What the caller chose of the suite goes in with the run; the run inside never starts another.
passed=(IVRANDEL_FRESH_DEBIAN=$release)
for name in IVRANDEL_TEST_VARIANTS FUZZ_SECONDS; do
  [ -z "${!name:-}" ] || passed+=("$name=${!name}")
done

say "running .ci/run on $commit in the fresh Debian $release"
started=$(date +%s)
set +e
chroot "$run" /usr/bin/env -i HOME=/root PATH=/usr/local/sbin:/usr/local/bin:/usr/sbin:/usr/bin:/sbin:/bin \
  LANG=C.UTF-8 CI=true "${passed[@]}" /bin/bash -c 'cd /root/ivrandel && exec bash .ci/run' </dev/null >"$run/ci.log" 2>&1
status=$?
set -e
elapsed=$(($(date +%s) - started))
tail -n 40 "$run/ci.log"
echo "fresh_debian: .ci/run on Debian $release ended with status $status after ${elapsed} s (commit ${commit:0:7}; log: $([ "$keep" = true ] && echo "$run/ci.log" || echo "$run.log"))"
[ "$keep" = true ] || [ "$status" -eq 0 ] || echo "fresh_debian: what the failed end-to-end tests kept is in $run.out"
exit $status

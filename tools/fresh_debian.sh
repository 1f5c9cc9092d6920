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
[ "$(id -u)" -eq 0 ] || { say "debootstrap, chroot and mount need root"; exit 1; }
for tool in debootstrap git; do
  command -v "$tool" >/dev/null || { say "$tool is missing (apt-get install $tool)"; exit 1; }
done
commit=$(git -C "$root" rev-parse HEAD)
[ -z "$(git -C "$root" status --porcelain)" ] || say "the work tree has uncommitted changes: they are not in the run"

# The suites of each release's image: the release, its updates and its security updates; testing
# has only itself. Testing's release file may be past its valid-until date on a mirror, and an
# older debootstrap has no script named after it: sid's makes the same system.
suites="$release $release-updates"
security="$release-security"
script=()
apt_conf=""
if [ "$release" = forky ]; then
  suites=$release
  security=""
  script=(/usr/share/debootstrap/scripts/sid)
  apt_conf='Acquire::Check-Valid-Until "false";'
fi

base=$cache/$release
if [ ! -f "$base/.complete" ]; then
  say "making a minbase Debian $release in $base (once)"
  rm -rf "$base"
  mkdir -p "$cache"
  debootstrap --variant=minbase "$release" "$base" "$mirror" "${script[@]}" \
    >"$cache/debootstrap-$release.log" 2>&1 \
    || { tail -n 20 "$cache/debootstrap-$release.log" >&2; say "debootstrap failed (log: $cache/debootstrap-$release.log)"; exit 1; }
  # No machine id: debootstrap leaves an empty file, as a container image does.
  rm -f "$base/etc/apt/sources.list" "$base/etc/machine-id" "$base/var/lib/dbus/machine-id"
  {
    printf 'Types: deb\nURIs: %s\nSuites: %s\nComponents: main\nSigned-By: /usr/share/keyrings/debian-archive-keyring.gpg\n' \
      "$mirror" "$suites"
    if [ -n "$security" ]; then
      printf '\nTypes: deb\nURIs: %s\nSuites: %s\nComponents: main\nSigned-By: /usr/share/keyrings/debian-archive-keyring.gpg\n' \
        "${mirror%/debian}/debian-security" "$security"
    fi
  } >"$base/etc/apt/sources.list.d/debian.sources"
  [ -z "$apt_conf" ] || echo "$apt_conf" >"$base/etc/apt/apt.conf.d/99valid-until"
  touch "$base/.complete"
fi

run=$cache/run-$release-$(date +%Y%m%d-%H%M%S)-${commit:0:7}
mounted=()
cleanup() {
  for ((i = ${#mounted[@]} - 1; i >= 0; i--)); do
    umount -l "${mounted[i]}" 2>/dev/null || true
  done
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
cp -a "$base" "$run"
cp /etc/resolv.conf "$run/etc/resolv.conf"
git clone -q --no-local "$root" "$run/root/ivrandel"
git -C "$run/root/ivrandel" checkout -q --detach "$commit"

# What a container has: its own /proc and /sys, and a /dev of its own with the usual devices,
# pseudo-terminals and a shared memory folder. The devices are the machine's, bound one by one:
# nothing mounted in the copy reaches the machine's own /dev.
mount_into() {
  mount "$@"
  mounted+=("${*: -1}")
}
mount_into -t proc proc "$run/proc"
mount_into -t sysfs sysfs "$run/sys"
mount_into -t tmpfs -o mode=0755 tmpfs "$run/dev"
for device in null zero full random urandom tty; do
  touch "$run/dev/$device"
  mount_into --bind "/dev/$device" "$run/dev/$device"
done
mkdir "$run/dev/pts" "$run/dev/shm"
mount_into -t devpts -o newinstance,ptmxmode=0666 devpts "$run/dev/pts"
ln -s pts/ptmx "$run/dev/ptmx"
mount_into -t tmpfs -o mode=1777 tmpfs "$run/dev/shm"
ln -s /proc/self/fd "$run/dev/fd"
ln -s /proc/self/fd/0 "$run/dev/stdin"
ln -s /proc/self/fd/1 "$run/dev/stdout"
ln -s /proc/self/fd/2 "$run/dev/stderr"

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

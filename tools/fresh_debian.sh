#!/usr/bin/env bash
# Runs the test command as CI runs it, on a fresh minbase Debian 12 entered with chroot, as a
# container is: no machine id, no session bus, no XDG_RUNTIME_DIR, nothing installed. For
# maintainers, before resolving a change to the set-up, the build or the tests; it needs root.
#
# The base system is made once with debootstrap and kept outside the tree (FRESH_DEBIAN_CACHE,
# /var/tmp/ivrandel-fresh-debian by default); each run works in a copy of it, into which it clones
# the current commit (what is committed, not the work tree), then runs `bash .ci/run` there with
# CI=true, only HOME, PATH and LANG set and no standard input. It prints the run's last lines, its
# time and its status, and exits with that status; the whole log stays in the copy's folder.
# Usage: tools/fresh_debian.sh [--keep]   (--keep leaves the copy for a look after the run)
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
cache=${FRESH_DEBIAN_CACHE:-/var/tmp/ivrandel-fresh-debian}
mirror=${FRESH_DEBIAN_MIRROR:-http://deb.debian.org/debian}
keep=false
[ "${1:-}" = --keep ] && keep=true

say() { echo "fresh_debian: $*" >&2; }
[ "$(id -u)" -eq 0 ] || { say "debootstrap, chroot and mount need root"; exit 1; }
for tool in debootstrap git; do
  command -v "$tool" >/dev/null || { say "$tool is missing (apt-get install $tool)"; exit 1; }
done
commit=$(git -C "$root" rev-parse HEAD)
[ -z "$(git -C "$root" status --porcelain)" ] || say "the work tree has uncommitted changes: they are not in the run"

base=$cache/base
if [ ! -f "$base/.complete" ]; then
  say "making a minbase Debian 12 in $base (once)"
  rm -rf "$base"
  mkdir -p "$cache"
  debootstrap --variant=minbase bookworm "$base" "$mirror" >"$cache/debootstrap.log" 2>&1 \
    || { tail -n 20 "$cache/debootstrap.log" >&2; say "debootstrap failed (log: $cache/debootstrap.log)"; exit 1; }
  # The suites of a Debian 12 image: the release, its updates and its security updates. No
  # machine id: debootstrap leaves an empty file, as a container image does.
  rm -f "$base/etc/apt/sources.list" "$base/etc/machine-id" "$base/var/lib/dbus/machine-id"
  cat >"$base/etc/apt/sources.list.d/debian.sources" <<EOF
Types: deb
URIs: $mirror
Suites: bookworm bookworm-updates
Components: main
Signed-By: /usr/share/keyrings/debian-archive-keyring.gpg

Types: deb
URIs: ${mirror%/debian}/debian-security
Suites: bookworm-security
Components: main
Signed-By: /usr/share/keyrings/debian-archive-keyring.gpg
EOF
  touch "$base/.complete"
fi

run=$cache/run-$(date +%Y%m%d-%H%M%S)-${commit:0:7}
mounted=()
cleanup() {
  for ((i = ${#mounted[@]} - 1; i >= 0; i--)); do
    umount -l "${mounted[i]}" 2>/dev/null || true
  done
  if [ "$keep" = false ]; then
    # The log is kept beside the copies; the copy itself is some gigabytes once installed.
    [ -f "$run/ci.log" ] && cp "$run/ci.log" "$run.log"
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

say "running .ci/run on $commit in the fresh system"
started=$(date +%s)
set +e
chroot "$run" /usr/bin/env -i HOME=/root PATH=/usr/local/sbin:/usr/local/bin:/usr/sbin:/usr/bin:/sbin:/bin \
  LANG=C.UTF-8 CI=true /bin/bash -c 'cd /root/ivrandel && exec bash .ci/run' </dev/null >"$run/ci.log" 2>&1
status=$?
set -e
elapsed=$(($(date +%s) - started))
tail -n 40 "$run/ci.log"
echo "fresh_debian: .ci/run ended with status $status after ${elapsed} s (commit ${commit:0:7}; log: $([ "$keep" = true ] && echo "$run/ci.log" || echo "$run.log"))"
exit $status

# A minbase Debian made with debootstrap and entered with chroot as a container is entered, for
# tools/fresh_debian.sh (a fresh system per run) and tools/windows.sh (one kept for the Windows
# build). Sourced, not run: it defines functions and uses the caller's `say`.

# Stops unless this is root with debootstrap and git, which making and entering a system need; says
# when the work tree has changes that `git clone` of HEAD leaves out. Prints HEAD's commit.
check_host() {
  local root=$1
  [ "$(id -u)" -eq 0 ] || { say "debootstrap, chroot and mount need root"; exit 1; }
  for tool in debootstrap git; do
    command -v "$tool" >/dev/null || { say "$tool is missing (apt-get install $tool)"; exit 1; }
  done
  [ -z "$(git -C "$root" status --porcelain)" ] || say "the work tree has uncommitted changes: they are left out"
  git -C "$root" rev-parse HEAD
}

# Makes a minbase Debian `release` (bookworm, trixie or forky) in `base`, once: a base that is
# complete carries .complete and is left as it is. Its apt sources are the release, its updates
# and its security updates (testing has only itself). No machine id: debootstrap leaves an empty
# file, as a container image does.
make_debian_base() {
  local release=$1 base=$2 mirror=$3
  local suites="$release $release-updates" security="$release-security" apt_conf=""
  local script=()
  # Testing's release file may be past its valid-until date on a mirror, and an older debootstrap
  # has no script named after it: sid's makes the same system.
  if [ "$release" = forky ]; then
    suites=$release
    security=""
    script=(/usr/share/debootstrap/scripts/sid)
    apt_conf='Acquire::Check-Valid-Until "false";'
  fi
  [ -f "$base/.complete" ] && return 0
  local log
  log=$(dirname "$base")/debootstrap-$release.log
  say "making a minbase Debian $release in $base (once)"
  rm -rf "$base"
  mkdir -p "$(dirname "$base")"
  debootstrap --variant=minbase "$release" "$base" "$mirror" "${script[@]}" >"$log" 2>&1 \
    || { tail -n 20 "$log" >&2; say "debootstrap failed (log: $log)"; return 1; }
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
}

# What a container has, in the system at `root`: its own /proc and /sys, and a /dev of its own
# with the usual devices, pseudo-terminals and a shared memory folder. The devices are the
# machine's, bound one by one: nothing mounted in the system reaches the machine's own /dev.
# Each mount point is added to the caller's array `mounted`, for unmount_system.
mount_system() {
  local root=$1
  _mount_into() {
    mount "$@"
    mounted+=("${*: -1}")
  }
  _mount_into -t proc proc "$root/proc"
  _mount_into -t sysfs sysfs "$root/sys"
  _mount_into -t tmpfs -o mode=0755 tmpfs "$root/dev"
  local device
  for device in null zero full random urandom tty; do
    touch "$root/dev/$device"
    _mount_into --bind "/dev/$device" "$root/dev/$device"
  done
  mkdir "$root/dev/pts" "$root/dev/shm"
  _mount_into -t devpts -o newinstance,ptmxmode=0666 devpts "$root/dev/pts"
  ln -s pts/ptmx "$root/dev/ptmx"
  _mount_into -t tmpfs -o mode=1777 tmpfs "$root/dev/shm"
  ln -s /proc/self/fd "$root/dev/fd"
  ln -s /proc/self/fd/0 "$root/dev/stdin"
  ln -s /proc/self/fd/1 "$root/dev/stdout"
  ln -s /proc/self/fd/2 "$root/dev/stderr"
}

# Unmounts what mount_system (and the caller) added to `mounted`, the last first.
unmount_system() {
  local i
  for ((i = ${#mounted[@]} - 1; i >= 0; i--)); do
    umount -l "${mounted[i]}" 2>/dev/null || true
  done
  mounted=()
}

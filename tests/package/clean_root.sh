#!/usr/bin/env bash
# clean_root.sh BUILD_DIR
#   Builds the Debian package of BUILD_DIR, installs it with apt into a clean minimal Debian root (the
#   release of this machine, debootstrap --variant=minbase, from the machine's own Debian mirror) and
#   starts the installed programs there: the package's dependencies are complete when `radoda --help`,
#   `radoda-cli --help` and `radoda-service --help` run, no program or library of the package misses
#   a library, and the libraries loaded at run time (SQL drivers, libxlsxwriter) are there.
#   Needs root, debootstrap, chroot, cpack and the network to the mirror; without one of them it says
#   so and exits 0 (skipped), so a machine without the tools never fails for their lack. The minimal
#   root is made once and kept (copied for every run), and the packages apt fetched are kept beside
#   it for the next run, in RADODA_CLEAN_ROOT_CACHE (default /var/cache/radoda-pkgtest).
#   Exit status: 0 passed or skipped, 1 a check failed.
set -euo pipefail
skip() { echo "clean_root.sh: skipped: $*"; exit 0; }
[ $# -ge 1 ] && [ -d "$1" ] || { echo "usage: clean_root.sh BUILD_DIR" >&2; exit 2; }
build=$(cd "$1" && pwd)
[ "$(id -u)" -eq 0 ] || skip "needs root"
for tool in debootstrap chroot cpack mount mountpoint timeout; do
  command -v "$tool" >/dev/null 2>&1 || skip "needs $tool"
done
[ -f "$build/CPackConfig.cmake" ] || skip "no CPackConfig.cmake in $build"

. /etc/os-release
suite=${VERSION_CODENAME:-}
[ -n "$suite" ] || skip "no release codename in /etc/os-release"
mirror=$(sed -n 's/^URIs:[[:space:]]*\([^[:space:]]*\).*/\1/p' /etc/apt/sources.list.d/debian.sources 2>/dev/null | head -1)
[ -n "$mirror" ] || mirror=$(awk '$1 == "deb" && $2 !~ /security/ {print $2; exit}' /etc/apt/sources.list 2>/dev/null)
mirror=${mirror:-http://deb.debian.org/debian}
cache=${RADODA_CLEAN_ROOT_CACHE:-/var/cache/radoda-pkgtest}
base=$cache/$suite-minbase

# The network: the mirror's host answers on its port within a few seconds.
host=$(printf '%s\n' "$mirror" | sed -E 's#^[a-z]+://([^/:]+).*#\1#')
port=80
case $mirror in https://*) port=443 ;; esac
case $mirror in file:/*) ;; *)
  timeout 5 bash -c "exec 3<>/dev/tcp/$host/$port" 2>/dev/null || skip "no network to the mirror $mirror"
esac

work=$(mktemp -d /tmp/radoda-cleanroot.XXXXXX)
root=$work/root
cleanup() {
  set +e
  for m in "$root/var/cache/apt/archives" "$root/proc"; do
    if mountpoint -q "$m"; then umount "$m" 2>/dev/null || umount -l "$m"; fi
  done
  # never into a mount still attached (the kept packages stay where they are)
  rm -rf --one-file-system "$work"
}
trap cleanup EXIT
fails=0
check() { # description, command...
  local what=$1; shift
  if "$@" >"$work/last.log" 2>&1; then echo "ok   $what"; else echo "FAIL $what"; sed 's/^/     /' "$work/last.log" | tail -20; fails=$((fails + 1)); fi
}

if [ ! -x "$base/bin/sh" ]; then
  echo "clean_root.sh: making the minimal $suite root once in $base (from $mirror)"
  rm -rf "$base.new"; mkdir -p "$cache"
  # A root that cannot be fetched is the network's or the mirror's fault, not the package's.
  debootstrap --variant=minbase "$suite" "$base.new" "$mirror" >"$work/debootstrap.log" 2>&1 || {
    tail -5 "$work/debootstrap.log"; rm -rf "$base.new"; skip "debootstrap could not make the minimal root"; }
  mv "$base.new" "$base"
fi
cp -a "$base" "$root"

(cd "$work" && cpack --config "$build/CPackConfig.cmake" -G DEB -B "$work/out" >"$work/cpack.log" 2>&1) || {
  cat "$work/cpack.log"; echo "FAIL cpack -G DEB"; exit 1; }
deb=$(ls "$work"/out/*.deb | head -1)
cp "$deb" "$root/tmp/radoda.deb"
cp /etc/resolv.conf "$root/etc/resolv.conf" 2>/dev/null || true
mount -t proc proc "$root/proc"
mkdir -p "$cache/archives/partial"
mount --bind "$cache/archives" "$root/var/cache/apt/archives"
in_root() { chroot "$root" env -i PATH=/usr/sbin:/usr/bin:/sbin:/bin HOME=/root LANG=C.UTF-8 DEBIAN_FRONTEND=noninteractive "$@"; }

in_root apt-get update >"$work/update.log" 2>&1 || { tail -5 "$work/update.log"; skip "apt-get update failed in the clean root"; }
echo "ok   apt lists of the clean root"
check "package installs with its dependencies" in_root apt-get install -y --no-install-recommends /tmp/radoda.deb
check "client prints its help" in_root env QT_QPA_PLATFORM=offscreen radoda --help
check "radoda-cli prints its help" in_root radoda-cli --help
check "service prints its usage" in_root radoda-service --help
check "no program of the package misses a library" \
  in_root sh -c '! for f in /usr/bin/radoda* /usr/libexec/radoda/*; do ldd "$f"; done | grep "not found"'
check "SQLite and PostgreSQL drivers installed" \
  in_root sh -c 'ls /usr/lib/*/qt6/plugins/sqldrivers/libqsqlite.so /usr/lib/*/qt6/plugins/sqldrivers/libqsqlpsql.so'
check "spreadsheet writer installed" in_root sh -c 'ls /usr/lib/*/libxlsxwriter.so.*'
check "Chinese fonts installed" in_root sh -c 'ls /usr/share/fonts/opentype/noto/NotoSansCJK-Regular.ttc'
check "service user made" in_root getent passwd radoda
check "account-set folder group-writable and set-group-ID" \
  in_root sh -c '[ "$(stat -c %a /var/lib/radoda)" = 2770 ] && [ "$(stat -c %G /var/lib/radoda)" = radoda ]'

[ "$fails" -eq 0 ] || { echo "clean_root.sh: $fails check(s) failed"; exit 1; }
echo "clean_root.sh: the package installs and runs in a clean $suite root"

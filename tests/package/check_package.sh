#!/usr/bin/env bash
# check_package.sh install|deb BUILD_DIR
#   install: `cmake --install` into a fresh prefix lays out the programs, the help, the icon, the
#            desktop entry and the systemd unit, and the installed programs run.
#   deb:     `cpack -G DEB` builds a package holding the same files under /usr, with the runtime
#            packages as its dependencies and the unit not enabled.
set -euo pipefail
mode=$1
build=$(cd "$2" && pwd)
work=$(mktemp -d /tmp/radoda-pkg.XXXXXX)
trap 'rm -rf "$work"' EXIT
fails=0
check() { # description, command...
  local what=$1; shift
  if "$@" >/dev/null 2>&1; then echo "ok   $what"; else echo "FAIL $what"; fails=$((fails + 1)); fi
}

# The files every layout holds, relative to the prefix.
layout() {
  local root=$1 prefix=$2
  check "client installed" test -x "$root$prefix/bin/radoda"
  check "service installed" test -x "$root$prefix/bin/radoda-service"
  check "updater installed" test -x "$root$prefix/bin/radoda-update"
  check "command-line program installed" test -x "$root$prefix/bin/radoda-cli"
  check "help installed" test -s "$root$prefix/share/radoda/help/index.html"
  check "README installed" test -s "$root$prefix/share/doc/radoda/README.md"
  check "program icon installed" test -s "$root$prefix/share/radoda/icons/radoda.svg"
  check "theme icon installed" test -s "$root$prefix/share/icons/hicolor/scalable/apps/radoda.svg"
  local desktop=$root$prefix/share/applications/radoda.desktop
  check "desktop entry installed" test -s "$desktop"
  check "desktop entry: Chinese name" grep -qx 'Name=出纳帐务管理系统' "$desktop"
  check "desktop entry: icon" grep -qx 'Icon=radoda' "$desktop"
  check "desktop entry: categories" grep -qx 'Categories=Office;Finance;' "$desktop"
  check "desktop entry: command" grep -qx 'Exec=radoda' "$desktop"
  local unit=$root$prefix/lib/systemd/system/radoda-service.service
  check "systemd unit installed" test -s "$unit"
  check "systemd unit starts the installed service" grep -qx "ExecStart=$prefix/bin/radoda-service --config /var/lib/radoda/radoda-service.json" "$unit"
  check "systemd unit not enabled" test -z "$(find "$root$prefix" -path '*.wants*' -print -quit)"
}

case $mode in
install)
  prefix=$work/prefix
  cmake --install "$build" --prefix "$prefix" >"$work/install.log"
  layout "" "$prefix"
  # The installed programs start (their libraries are found without the build folder).
  check "installed service prints its usage" "$prefix/bin/radoda-service" --help
  check "installed command-line program prints its usage" "$prefix/bin/radoda-cli" --help
  check "installed service refuses a wrong option with 2" bash -c "'$prefix/bin/radoda-service' --frobnicate; [ \$? -eq 2 ]"
  ;;
deb)
  (cd "$work" && cpack --config "$build/CPackConfig.cmake" -G DEB -B "$work/out" >"$work/cpack.log" 2>&1) || {
    cat "$work/cpack.log"; echo "FAIL cpack -G DEB"; exit 1; }
  deb=$(ls "$work"/out/*.deb | head -1)
  check "package built" test -s "$deb"
  dpkg-deb -x "$deb" "$work/root"
  layout "$work/root" /usr
  depends=$(dpkg-deb -f "$deb" Depends)
  echo "Depends: $depends"
  check "description lines do not start with ;" bash -c "! dpkg-deb -f '$deb' Description | grep -q '^ ;'"
  for p in "libxlsxwriter[0-9]+" libqt6core6 libqt6widgets6 libqt6sql6 libqt6sql6-sqlite libqt6sql6-psql libqt6svg6 fonts-noto-cjk \
           breeze-icon-theme adduser libssl3 ca-certificates; do
    check "depends on $p" grep -qE "(^|, )$p( |,|$)" <<<"$depends"
  done
  check "no build package among the dependencies" bash -c "! grep -qE -- '-dev( |,|$)' <<<'$depends'"
  dpkg-deb -e "$deb" "$work/control"
  check "postinst does not enable or start the service" \
    bash -c "! grep -v '^[[:space:]]*#' '$work/control/postinst' | grep -qE 'systemctl.*(enable|start)|deb-systemd-helper enable'"
  check "maintainer scripts are executable" test -x "$work/control/postinst" -a -x "$work/control/prerm" -a -x "$work/control/postrm"
  ;;
*)
  echo "usage: $0 install|deb BUILD_DIR" >&2
  exit 2
  ;;
esac
[ "$fails" -eq 0 ] || { echo "$fails check(s) failed"; exit 1; }

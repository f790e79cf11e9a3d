#!/usr/bin/env bash
# Builds the program and its tests with assertions on (a RelWithDebInfo build in a folder of its own,
# build-test/), starts a private PostgreSQL server of whatever version is installed, and runs every
# test through CTest. Extra arguments go to ctest (for instance -R tst_login).
#   RADODA_BUILD_DIR  build folder (default build-test)
#   RADODA_PG_BIN     folder of initdb and pg_ctl (default: the newest /usr/lib/postgresql/*/bin)
#   RADODA_PG_PORT    port of the private server (default: a random free one)
set -euo pipefail
cd "$(dirname "$0")/.."
bash scripts/setup.sh
# The shape of the tree first: floors include downward only, no module includes another, no dropped
# DbError, no function over 120 lines, no file over 800 lines.
python3 scripts/check-shape.py

BUILD=${RADODA_BUILD_DIR:-build-test}
LAUNCHER=()
command -v ccache >/dev/null 2>&1 && LAUNCHER=(-DCMAKE_CXX_COMPILER_LAUNCHER=ccache -DCMAKE_C_COMPILER_LAUNCHER=ccache)
cmake -S . -B "$BUILD" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo -DRADODA_ASSERTS=ON "${LAUNCHER[@]}" >/dev/null
cmake --build "$BUILD"

# The PostgreSQL server binaries: the newest installed major version (Debian keeps each version in
# /usr/lib/postgresql/<major>/bin).
find_pg_bin() {
  if [ -n "${RADODA_PG_BIN:-}" ]; then
    echo "$RADODA_PG_BIN"
    return
  fi
  local best="" v
  for d in /usr/lib/postgresql/*/bin; do
    [ -x "$d/initdb" ] && [ -x "$d/pg_ctl" ] || continue
    v=$(basename "$(dirname "$d")")
    if [ -z "$best" ] || [ "$(printf '%s\n%s\n' "$best" "$v" | sort -V | tail -1)" = "$v" ]; then
      best=$v
    fi
  done
  [ -n "$best" ] && echo "/usr/lib/postgresql/$best/bin"
}
PGBIN=$(find_pg_bin || true)
if [ -z "$PGBIN" ] || [ ! -x "$PGBIN/initdb" ]; then
  echo "test.sh: no PostgreSQL server found (looked for /usr/lib/postgresql/*/bin/initdb; set RADODA_PG_BIN)" >&2
  exit 1
fi
echo "test.sh: PostgreSQL $("$PGBIN/initdb" --version | awk '{print $NF}') from $PGBIN"

PGDIR=$(mktemp -d /tmp/radoda-pg.XXXXXX)
PGPORT=${RADODA_PG_PORT:-$(( 20000 + RANDOM % 20000 ))}
PGUSER_OS=postgres
as_pg() {
  if [ "$(id -u)" -eq 0 ]; then su "$PGUSER_OS" -s /bin/sh -c "$*"; else sh -c "$*"; fi
}
[ "$(id -u)" -eq 0 ] && chown "$PGUSER_OS" "$PGDIR"
RADODA_HOME=""
cleanup() {
  as_pg "$PGBIN/pg_ctl -D $PGDIR/data -m fast -w stop" >/dev/null 2>&1 || true
  rm -rf "$PGDIR"
  [ -n "$RADODA_HOME" ] && rm -rf "$RADODA_HOME"
}
trap cleanup EXIT
as_pg "$PGBIN/initdb -D $PGDIR/data -A trust -U postgres -E UTF8 --locale=C.UTF-8" >/dev/null
as_pg "$PGBIN/pg_ctl -D $PGDIR/data -o \"-k $PGDIR -p $PGPORT -c listen_addresses= -c fsync=off\" -l $PGDIR/pg.log -w start" >/dev/null
export RADODA_TEST_PG="Host=$PGDIR;Port=$PGPORT;Database=postgres;User=postgres"

RADODA_HOME=$(mktemp -d /tmp/radoda-home.XXXXXX)
export RADODA_HOME
export QT_QPA_PLATFORM=offscreen
set +e
# The package in a clean root when the whole suite runs: the .deb installs with its dependencies and
# its programs start (tests/package/clean_root.sh; it skips, exit 0, without root, its tools or the
# network).
pkg_rc=0
if [ $# -eq 0 ]; then
  bash tests/package/clean_root.sh "$BUILD"
  pkg_rc=$?
fi
ctest --test-dir "$BUILD" --output-on-failure -j2 "$@"
rc=$?
set -e
[ $rc -ne 0 ] && exit $rc
exit $pkg_rc

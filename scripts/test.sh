#!/usr/bin/env bash
# Builds everything, starts a private PostgreSQL 15 server of its own, runs every test through CTest.
set -euo pipefail
cd "$(dirname "$0")/.."
ROOT=$PWD
bash scripts/setup.sh

BUILD=${RADODA_BUILD_DIR:-build}
cmake -S . -B "$BUILD" -G Ninja -DCMAKE_BUILD_TYPE=Release >/dev/null
cmake --build "$BUILD"

PGBIN=/usr/lib/postgresql/15/bin
PGDIR=$(mktemp -d /tmp/radoda-pg.XXXXXX)
PGPORT=${RADODA_PG_PORT:-$(( 20000 + RANDOM % 20000 ))}
PGUSER_OS=postgres
as_pg() {
  if [ "$(id -u)" -eq 0 ]; then su "$PGUSER_OS" -s /bin/sh -c "$*"; else sh -c "$*"; fi
}
[ "$(id -u)" -eq 0 ] && chown "$PGUSER_OS" "$PGDIR"
stop_pg() {
  as_pg "$PGBIN/pg_ctl -D $PGDIR/data -m fast -w stop" >/dev/null 2>&1 || true
  rm -rf "$PGDIR"
}
trap stop_pg EXIT
as_pg "$PGBIN/initdb -D $PGDIR/data -A trust -U postgres -E UTF8 --locale=C.UTF-8" >/dev/null
as_pg "$PGBIN/pg_ctl -D $PGDIR/data -o \"-k $PGDIR -p $PGPORT -c listen_addresses= -c fsync=off\" -l $PGDIR/pg.log -w start" >/dev/null
export RADODA_TEST_PG="Host=$PGDIR;Port=$PGPORT;Database=postgres;User=postgres"

export RADODA_HOME=$(mktemp -d /tmp/radoda-home.XXXXXX)
export QT_QPA_PLATFORM=offscreen
set +e
ctest --test-dir "$BUILD" --output-on-failure -j2 "$@"
rc=$?
set -e
rm -rf "$RADODA_HOME"
exit $rc

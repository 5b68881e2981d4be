#!/usr/bin/env bash
# Builds everything and runs every test on SQLite and on a throw-away PostgreSQL 15 server that
# lives only for this run.
set -euo pipefail
cd "$(dirname "$0")"
source scripts/common.sh
ensure_packages
build

PGBIN=/usr/lib/postgresql/15/bin
PGDIR=$(mktemp -d /tmp/pawn-test-pg.XXXXXX)
PGPORT=55432
# The server refuses to run as root; run it as the postgres system user then.
if [ "$(id -u)" -eq 0 ]; then PGRUN=(runuser -u postgres --); chown postgres "$PGDIR"; else PGRUN=(); fi
stop_server() {
    "${PGRUN[@]}" "$PGBIN/pg_ctl" -D "$PGDIR/data" -m immediate stop >/dev/null 2>&1 || true
    rm -rf "$PGDIR"
}
trap stop_server EXIT
"${PGRUN[@]}" "$PGBIN/initdb" -D "$PGDIR/data" -A trust -U postgres >/dev/null
"${PGRUN[@]}" "$PGBIN/pg_ctl" -D "$PGDIR/data" -l "$PGDIR/server.log" -w \
    -o "-p $PGPORT -k $PGDIR -c listen_addresses='' -c fsync=off -c max_connections=200" start >/dev/null

export PAWN_TEST_PG_HOST="$PGDIR" PAWN_TEST_PG_PORT="$PGPORT" PAWN_TEST_PG_USER=postgres
ctest --test-dir build --output-on-failure -j"$(nproc)" "$@"

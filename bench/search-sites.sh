#!/bin/bash
# Makes the two demonstration sites of 1,000,000 tickets the search benchmark runs on (an
# SQLite site, and a PostgreSQL site in the database named by PAWN_BENCH_PG_DATABASE on the
# server of PAWN_TEST_PG_HOST/PORT/USER), then runs build/bench/bench_search on both.
#   bench/search-sites.sh WORKDIR
# A site whose making stopped is finished on the next run.
set -euo pipefail
work=${1:?usage: bench/search-sites.sh WORKDIR}
here=$(cd "$(dirname "$0")/.." && pwd)
admin="$here/build/tools/pawn-admin/pawn-admin"
password=$(head -c 12 /dev/urandom | base64 | tr -dc 'A-Za-z' | head -c 8)7
mkdir -p "$work"
if [ ! -f "$work/sqlite/Velqora.Cfg/Velqora.ini" ]; then
    echo "$password" | "$admin" init --site "$work/sqlite" --demo --tickets 1000000 \
        --admin-password-file /dev/stdin
fi
export PAWN_BENCH_SQLITE_CONFIG="$work/sqlite/Velqora.Cfg/Velqora.ini"
# A site made by an earlier version gets this version's indexes.
"$admin" upgrade --config "$PAWN_BENCH_SQLITE_CONFIG"
if [ -n "${PAWN_TEST_PG_HOST:-}" ] && [ -n "${PAWN_BENCH_PG_DATABASE:-}" ]; then
    if [ ! -f "$work/postgres/Velqora.Cfg/Velqora.ini" ]; then
        echo "$password" | "$admin" init --site "$work/postgres" --demo --tickets 1000000 \
            --admin-password-file /dev/stdin --postgres \
            "Provider=PostgreSQL;Host=$PAWN_TEST_PG_HOST;Port=${PAWN_TEST_PG_PORT:-5432};Initial Catalog=$PAWN_BENCH_PG_DATABASE;User ID=${PAWN_TEST_PG_USER:-$USER}"
    fi
    export PAWN_BENCH_PG_CONFIG="$work/postgres/Velqora.Cfg/Velqora.ini"
    "$admin" upgrade --config "$PAWN_BENCH_PG_CONFIG"
fi
# Repetitions in random order, so a search through the layers and its bare statement meet the
# same moments of a busy machine.
"$here/build/bench/bench_search" --benchmark_min_time=0.3 --benchmark_repetitions=9 \
    --benchmark_enable_random_interleaving=true --benchmark_report_aggregates_only=true

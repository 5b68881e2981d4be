#!/bin/bash
# Makes demonstration sites of 1,000,000 and 4,000,000 tickets on SQLite, and on PostgreSQL when
# PAWN_TEST_PG_HOST/PORT/USER name a server (databases PAWN_BENCH_PG_DATABASE_1m and _4m,
# "pawn_bench" by default, made when missing), then runs build/bench/bench_search on all of them
# in one run and prints, for each search, its time on both sizes and their ratio.
#   bench/search-sites.sh WORKDIR
# A site whose making stopped is made again on the next run.
set -euo pipefail
work=${1:?usage: bench/search-sites.sh WORKDIR}
here=$(cd "$(dirname "$0")/.." && pwd)
admin="$here/build/tools/pawn-admin/pawn-admin"
password=$(head -c 12 /dev/urandom | base64 | tr -dc 'A-Za-z' | head -c 8)7
sizes=(1m:1000000 4m:4000000)
mkdir -p "$work"
sites=""

# make_site LABEL TICKETS [init options...]: makes the site once, brings it to this version's
# indexes, and adds it to the benchmark's list.
make_site() {
    local label=$1 tickets=$2 dir="$work/$1"
    shift 2
    local config="$dir/Velqora.Cfg/Velqora.ini"
    if [ ! -f "$dir/made" ]; then
        rm -rf "$dir"
        echo "Making $label ($tickets tickets)..." >&2
        local start=$SECONDS
        echo "$password" | "$admin" init --site "$dir" --demo --tickets "$tickets" \
            --admin-password-file /dev/stdin "$@" >&2
        echo "$label made in $((SECONDS - start)) s" >&2
        touch "$dir/made"
    fi
    "$admin" upgrade --config "$config" >&2
    sites+="$label=$config "
}

for size in "${sizes[@]}"; do
    make_site "sqlite-${size%%:*}" "${size##*:}"
done
if [ -n "${PAWN_TEST_PG_HOST:-}" ]; then
    pg=(-h "$PAWN_TEST_PG_HOST" -p "${PAWN_TEST_PG_PORT:-5432}" -U "${PAWN_TEST_PG_USER:-$USER}")
    for size in "${sizes[@]}"; do
        database="${PAWN_BENCH_PG_DATABASE:-pawn_bench}_${size%%:*}"
        if [ ! -f "$work/postgres-${size%%:*}/made" ]; then
            psql "${pg[@]}" -d postgres -qc "DROP DATABASE IF EXISTS $database" >&2
            psql "${pg[@]}" -d postgres -qc "CREATE DATABASE $database" >&2
        fi
        make_site "postgres-${size%%:*}" "${size##*:}" --postgres \
            "Provider=PostgreSQL;Host=$PAWN_TEST_PG_HOST;Port=${PAWN_TEST_PG_PORT:-5432};Initial Catalog=$database;User ID=${PAWN_TEST_PG_USER:-$USER}"
    done
fi

# Repetitions in random order, so that both sizes, and a search through the layers and its bare
# statement, meet the same moments of a busy machine.
PAWN_BENCH_SITES="$sites" "$here/build/bench/bench_search" --benchmark_min_time=0.3 \
    --benchmark_repetitions=9 --benchmark_enable_random_interleaving=true \
    --benchmark_report_aggregates_only=true --benchmark_out="$work/search.json" \
    --benchmark_out_format=json >&2

python3 - "$work/search.json" <<'EOF'
import json, sys
medians = {}
for b in json.load(open(sys.argv[1]))["benchmarks"]:
    if b.get("aggregate_name") == "median":
        site, rest = b["run_name"].split("/", 1)
        engine, size = site.rsplit("-", 1)
        medians[(engine, rest, size)] = b["real_time"]
print(f"{'search (median ms)':52} {'1m':>8} {'4m':>8} {'4m/1m':>6} {'4m/bare':>7}")
for engine, rest in sorted({(e, r) for e, r, _ in medians}):
    small, large = medians.get((engine, rest, "1m")), medians.get((engine, rest, "4m"))
    if small is None or large is None:
        continue
    bare = medians.get((engine, rest.replace("/layers", "/bare"), "4m"))
    versus = f"{large / bare:7.2f}" if rest.endswith("/layers") and bare else ""
    print(f"{engine + '/' + rest:52} {small:8.2f} {large:8.2f} {large / small:6.2f} {versus}")
EOF

#!/bin/bash
# Start-up time and resident memory of the program on demonstration sites of different sizes.
# Makes a demo site per size (SQLite; also PostgreSQL when PAWN_TEST_PG_HOST is set and
# PAWN_BENCH_ENGINES includes postgres), each in WORKDIR, the PostgreSQL ones in databases named
# pawn_bench_startup_<tickets> on the server of PAWN_TEST_PG_HOST/PORT/USER. The desktop user
# signs in through the operating system, as on run.sh's demo site. Then the program starts on
# each site RUNS times (after one warm-up start) with --screenshot, which saves a picture of the
# main window 200 ms after sign-in and ends.
#   bench/startup-sites.sh WORKDIR [TICKETS...]        (default sizes: 100000 1000000)
#   RUNS=5 PAWN_BENCH_ENGINES="sqlite postgres" bench/startup-sites.sh /tmp/pawn-bench 100000
# Per start it reports:
#   ready  seconds from starting the process to the picture being saved, less the 200 ms the
#          program waits before taking it: start-up, sign-in and the main window laid out;
#   rss    resident memory (VmRSS) while the program sat idle with the main window shown: the
#          median of the last ten samples (taken every 10 ms) before it ended;
#   hwm    the highest resident memory of the run (VmHWM).
# and the median of each over the runs.
set -euo pipefail
work=${1:?usage: bench/startup-sites.sh WORKDIR [TICKETS...]}
shift
sizes=("$@")
[ ${#sizes[@]} -gt 0 ] || sizes=(100000 1000000)
runs=${RUNS:-5}
here=$(cd "$(dirname "$0")/.." && pwd)
admin="$here/build/tools/pawn-admin/pawn-admin"
pawn="$here/build/src/app/pawn"
engines=${PAWN_BENCH_ENGINES:-sqlite${PAWN_TEST_PG_HOST:+ postgres}}
mkdir -p "$work"
work=$(cd "$work" && pwd)

# Makes the site of ENGINE with TICKETS tickets unless it is there; prints its configuration file.
site() {
    local engine=$1 tickets=$2 dir="$work/$1-$2"
    if [ ! -d "$dir" ]; then
        local password args=()
        password=$(head -c 12 /dev/urandom | base64 | tr -dc 'A-Za-z' | head -c 8)7
        if [ "$engine" = postgres ]; then
            local database="pawn_bench_startup_$tickets"
            local server=(-h "$PAWN_TEST_PG_HOST" -p "${PAWN_TEST_PG_PORT:-5432}"
                          -U "${PAWN_TEST_PG_USER:-$USER}")
            dropdb "${server[@]}" --if-exists "$database"
            createdb "${server[@]}" "$database"
            args=(--postgres "Provider=PostgreSQL;Host=$PAWN_TEST_PG_HOST;Port=${PAWN_TEST_PG_PORT:-5432};Initial Catalog=$database;User ID=${PAWN_TEST_PG_USER:-$USER}")
        fi
        echo "making the $engine site of $tickets tickets..." >&2
        local started=$SECONDS
        echo "$password" | "$admin" init --site "$dir" --demo --tickets "$tickets" \
            --admin-password-file /dev/stdin "${args[@]}" >&2
        echo "  made in $((SECONDS - started)) s" >&2
    fi
    # A site made by an earlier version gets this version's schema.
    "$admin" upgrade --config "$dir/Velqora.Cfg/Velqora.ini" >&2
    mkdir -p "$dir/Lib"
    for library in "$here"/build/plugins/*.so; do
        if [ -e "$library" ]; then ln -sf "$library" "$dir/Lib/"; fi
    done
    echo "$dir/Velqora.Cfg/Velqora.ini"
}

median() { sort -n | awk '{ v[NR] = $1 } END { print (NR % 2) ? v[(NR + 1) / 2] : (v[NR / 2] + v[NR / 2 + 1]) / 2 }'; }

# One start on CONFIG: prints "ready rss hwm" (seconds, MB, MB).
measure() {
    local config=$1 shot hwm=0 started pid name value rss=()
    shot=$(mktemp --suffix=.png)
    rm -f "$shot"
    started=$(date +%s.%N)
    QT_QPA_PLATFORM=offscreen "$pawn" --config "$config" --screenshot "$shot" 2>>"$work/pawn.log" &
    pid=$!
    # Sampled with shell builtins only, so the sampling takes little from the program.
    while kill -0 "$pid" 2>/dev/null; do
        while read -r name value _; do
            case $name in
            VmRSS:) rss+=("$value") ;;
            VmHWM:) hwm=$value ;;
            esac
        done 2>/dev/null <"/proc/$pid/status" || true
        sleep 0.01
    done
    wait "$pid" || { echo "the program failed on $config" >&2; return 1; }
    [ -s "$shot" ] || { echo "no picture was saved for $config" >&2; return 1; }
    local idle
    idle=$(printf '%s\n' "${rss[@]: -10}" | median)
    awk -v s="$started" -v e="$(stat -c %.9Y "$shot")" -v r="$idle" -v h="$hwm" \
        'BEGIN { printf "%.3f %.1f %.1f\n", e - s - 0.2, r / 1024, h / 1024 }'
    rm -f "$shot"
}

declare -A configs
for engine in $engines; do
    for tickets in "${sizes[@]}"; do
        configs[$engine-$tickets]=$(site "$engine" "$tickets")
    done
done
printf '%-9s %9s %4s %9s %9s %9s\n' engine tickets run ready/s rss/MB hwm/MB
for engine in $engines; do
    for tickets in "${sizes[@]}"; do
        config=${configs[$engine-$tickets]}
        measure "$config" >/dev/null
        results=()
        for run in $(seq "$runs"); do
            result=$(measure "$config")
            results+=("$result")
            printf '%-9s %9s %4s %9s %9s %9s\n' "$engine" "$tickets" "$run" $result
        done
        printf '%-9s %9s %4s %9s %9s %9s\n' "$engine" "$tickets" median \
            "$(printf '%s\n' "${results[@]}" | awk '{print $1}' | median)" \
            "$(printf '%s\n' "${results[@]}" | awk '{print $2}' | median)" \
            "$(printf '%s\n' "${results[@]}" | awk '{print $3}' | median)"
    done
done

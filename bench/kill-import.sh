#!/bin/bash
# Runs the import kill test many times on each engine: every run kills the second pass twenty
# times at random rows and checks that no staged record was half made or lost.
#   bench/kill-import.sh            (PAWN_KILL_REPEAT times per engine, 50 unless set)
# PostgreSQL runs when PAWN_TEST_PG_HOST names a server. A failure prints the PAWN_KILL_SEED
# that repeats it.
set -euo pipefail
here=$(cd "$(dirname "$0")/.." && pwd)
test="$here/build/tests/import/test_import"
repeat=${PAWN_KILL_REPEAT:-50}
engines=(sqlite)
if [ -n "${PAWN_TEST_PG_HOST:-}" ]; then
    engines+=(postgres)
fi
for engine in "${engines[@]}"; do
    echo "== $engine: $repeat repetitions"
    PAWN_TEST_ENGINE=$engine "$test" --gtest_filter='ImportKill.*' --gtest_repeat="$repeat" \
        --gtest_brief=1
done

#!/usr/bin/env bash
# Builds the program and starts it on the demo site (an SQLite site in ./demo, made on first use).
set -euo pipefail
cd "$(dirname "$0")"
source scripts/common.sh
ensure_packages
build
if [ ! -d demo ]; then
    build/tools/pawn-admin/pawn-admin init --site demo
fi
exec build/src/app/pawn --config demo/Velqora.Cfg/Velqora.ini "$@"

#!/usr/bin/env bash
# Builds the program and starts it on the demo site (an SQLite site in ./demo, made on first use).
set -euo pipefail
cd "$(dirname "$0")"
source scripts/common.sh
ensure_packages
build
if [ ! -f demo/Velqora.Cfg/Velqora.ini ]; then
    # Nobody signs in as ADMIN on the demo site: its password is random and kept nowhere. It is
    # in capitals, as the sign-in dialog sends what is typed. A demo site whose making stopped
    # is finished by the same command.
    printf 'DEMO%010d\n' "$(od -An -N4 -tu4 /dev/urandom | tr -d ' ')" |
        build/tools/pawn-admin/pawn-admin init --site demo --demo --admin-password-file /dev/stdin
else
    # A demo site made by an older build gets the schema this build expects.
    build/tools/pawn-admin/pawn-admin upgrade --config demo/Velqora.Cfg/Velqora.ini
fi
# The program loads its report and link libraries from the site's library folder.
mkdir -p demo/Lib
for library in build/plugins/*.so; do
    if [ -e "$library" ]; then ln -sf "$PWD/$library" demo/Lib/; fi
done
exec build/src/app/pawn --config demo/Velqora.Cfg/Velqora.ini "$@"

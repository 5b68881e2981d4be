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
    # is finished by the same command. The site's library folder is the build's own.
    printf 'DEMO%010d\n' "$(od -An -N4 -tu4 /dev/urandom | tr -d ' ')" |
        build/tools/pawn-admin/pawn-admin init --site demo --demo --password-file /dev/stdin
else
    # A demo site made by an older build gets the schema this build expects.
    build/tools/pawn-admin/pawn-admin upgrade --config demo/Velqora.Cfg/Velqora.ini
    # An older run.sh gave the demo site a Lib folder of links to the built libraries; the site
    # now names the build's library folder itself.
    if grep -qx 'LibPath=../Lib' demo/Velqora.Cfg/Velqora.ini; then
        sed -i "s|^LibPath=../Lib\$|LibPath=$PWD/build/plugins|" demo/Velqora.Cfg/Velqora.ini
        find demo/Lib -maxdepth 1 -type l -delete 2>/dev/null || true
        rmdir demo/Lib 2>/dev/null || true
    fi
    # An older demo site named a Help folder that nothing fills; the build compiles the guide.
    if grep -qx 'HelpPath=../Help' demo/Velqora.Cfg/Velqora.ini; then
        sed -i "s|^HelpPath=../Help\$|HelpPath=$PWD/build/help|" demo/Velqora.Cfg/Velqora.ini
    fi
fi
exec build/src/app/pawn --config demo/Velqora.Cfg/Velqora.ini "$@"

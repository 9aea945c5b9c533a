#!/usr/bin/env bash
# with-data-sources.sh COMMAND ARG...: runs a test with empty ODBC data sources of its own: "sqlite", and, when an
# argument mentions Postgres, "postgres" (user "tester", password "se;cret"), whose server stops afterwards, and
# "postgres_fetch", the same server read through declared cursors, which end at a commit, and "postgres_utf8", the same
# server through a source that speaks UTF-8 rather than the programs' code page; otherwise they reach no server. They
# name the user, so that a program that gives none logs in too. For a test of the suite FullDisk, KOV_SMALL_DISK names
# the folder of a small filesystem of its own, for it to fill with bytes or with files: it holds 4 MiB in a few hundred
# files at most.
set -Eeuo pipefail
# A step that fails ends the test: it says which, since some fail without a word.
trap 'echo "${0##*/}: line $LINENO: $BASH_COMMAND ended with $?" >&2' ERR

folder=
programs=$(printf '%s\n' /usr/lib/postgresql/*/bin | sort -V | tail -1)

# PostgreSQL refuses to run as root.
as_server() {
    if [ "$(id -u)" = 0 ]; then (cd / && runuser -u postgres -- "$@"); else "$@"; fi
}

# Mounting takes root: another user mounts through sudo, which cannot ask for a password here.
as_root() {
    if [ "$(id -u)" = 0 ]; then "$@"; else sudo --non-interactive "$@"; fi
}

# The clean-up also runs when a signal ends the test (Ctrl+C, a terminal closed, a kill), and no further signal cuts it
# short, nor the commands it runs, which inherit the signals ignored: no small disk stays mounted, no server runs on.
# Each of its steps is tried even when one before has failed, as the stop of a server that a signal ended while it was
# being made does, and a failure fails the test.
clean_up() {
    local failed=0
    trap '' HUP INT TERM PIPE
    [ -n "$folder" ] || return 0
    ! mountpoint -q "$folder/disk" || as_root umount --lazy "$folder/disk" || failed=1
    [ ! -f "$folder/server/data/postmaster.pid" ] ||
        as_server "$programs/pg_ctl" stop --silent --mode=immediate --pgdata="$folder/server/data" || failed=1
    rm -rf "$folder" || failed=1
    [ $failed = 0 ] || exit 1
}
trap clean_up EXIT
trap 'exit 129' HUP
trap 'exit 130' INT
trap 'exit 143' TERM
# CTest, ended by the same signal, may be gone before the shell says how the signal ended the test, a write that meets a
# broken pipe: that ends the wrapper through the clean-up too, and not at once.
trap 'exit 141' PIPE
# Made once the clean-up is in place, so that a signal at the start leaves no folder behind.
source "$(dirname "$0")/../../scripts/temporary.sh"
make_temporary folder -d

start_server() {
    chmod a+x "$folder"
    mkdir "$folder/server"
    echo 'se;cret' >"$folder/server/password"
    [ "$(id -u)" != 0 ] || chown -R postgres "$folder/server"
    as_server "$programs/initdb" --no-sync --no-locale --username=tester --pwfile="$folder/server/password" \
        --auth=scram-sha-256 --pgdata="$folder/server/data" >/dev/null
    for _ in 1 2 3 4 5; do
        # A start that timed out may still come up on its port: stop it, so the data sources never name a port
        # other than the one the server listens on.
        [ ! -f "$folder/server/data/postmaster.pid" ] ||
            as_server "$programs/pg_ctl" stop --silent --mode=immediate --pgdata="$folder/server/data" || true
        port=$((20000 + RANDOM % 10000))
        as_server "$programs/pg_ctl" start --silent --pgdata="$folder/server/data" --log="$folder/server/log" \
            --options="-F -h 127.0.0.1 -p $port -k ''" && return
    done
    echo "the test server did not start" >&2
    cat "$folder/server/log" >&2
    return 1
}

# Without a server the data source names a port where none listens, as if it had stopped.
port=1
[[ $* != *Postgres* ]] || start_server

# A test named for the server's collation ("ServersCollation") reads a database whose texts are ordered by the rules
# of a language, as on a server set up for its country, not by their bytes.
database=postgres
if [[ $* == *Postgres* && $* == *ServersCollation* ]]; then
    database=collated
    PGPASSWORD='se;cret' "$programs/createdb" --host=127.0.0.1 --port="$port" --username=tester --template=template0 \
        --encoding=UTF8 --locale=C.utf8 --locale-provider=icu --icu-locale=en-US "$database"
fi

# Only that suite mounts one, as it takes root: a test elsewhere named for a full disk needs none.
if [[ $* == *--gtest_filter=FullDisk.* ]]; then
    if [ "$(id -u)" != 0 ] && ! sudo --non-interactive true 2>/dev/null; then
        echo "${0##*/}: the small disk is mounted as root, and sudo asks for a password: run the test as root, or" \
            "just after 'sudo --validate' (scripts/test asks at its start)" >&2
        exit 1
    fi
    mkdir "$folder/disk"
    as_root mount -t tmpfs -o "size=4m,nr_inodes=256,mode=700,uid=$(id -u),gid=$(id -g)" tmpfs "$folder/disk"
    export KOV_SMALL_DISK=$folder/disk
fi

# Both ODBC drivers leak a little, and are loaded too late for a suppression to name them.
export LSAN_OPTIONS=detect_leaks=0

# The drivers are the system's, each entry copied with its logs off: where a data source's own setting no longer
# holds, as at a disconnect, the PostgreSQL driver goes by its entry's communication log, and would leave a file for
# every connection in the machine's temporary folder. A log that a data source turns on goes into this folder. The
# system's data sources are not seen: the drivers' folder holds no odbc.ini.
mkdir "$folder/drivers"
for driver in 'SQLite3' 'PostgreSQL ANSI'; do
    entry=$(odbcinst -q -d -n "$driver" 2>/dev/null) || continue
    printf '%s\nCommLog=0\nDebug=0\nLogdir=%s\n\n' \
        "$(grep -v -i -E '^(CommLog|Debug|Logdir)[[:space:]]*=' <<<"$entry")" "$folder"
done >"$folder/drivers/odbcinst.ini"
export ODBCSYSINI=$folder/drivers ODBCINSTINI=odbcinst.ini

# SQLite lets one writer in at a time: a desk that finds another writing waits up to Timeout milliseconds for it.
# The PostgreSQL sources speak the Windows code page of the programs that use them, as a Windows driver converts
# from a program's code page: the driver here would otherwise speak the host's locale, UTF-8.
export ODBCINI=$folder/odbc.ini
# A PostgreSQL source: its name, the code page it speaks, then any lines of its own.
postgres_source() {
    printf '[%s]\nDriver = PostgreSQL ANSI\nServername = 127.0.0.1\nPort = %s\nDatabase = %s\n' "$1" "$port" "$database"
    printf 'Username = tester\nPassword = se;cret\nCommLog = 0\nConnSettings = set client_encoding to '"'"'%s'"'"'\n' "$2"
    shift 2
    [ $# -eq 0 ] || printf '%s\n' "$@"
    echo
}
{
    printf '[sqlite]\nDriver = SQLite3\nDatabase = %s\nTimeout = 30000\n\n' "$folder/sqlite.db"
    postgres_source postgres WIN1252
    postgres_source postgres_fetch WIN1252 'UseDeclareFetch = 1'
    # The server refuses a letter of the Windows code page from a source that says it speaks UTF-8.
    postgres_source postgres_utf8 UTF8
} >"$ODBCINI"
"$@" || exit

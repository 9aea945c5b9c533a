#!/usr/bin/env bash
# with-printer.sh COMMAND ARG...: runs a test beside a printing system of its own. A scheduler listens on a socket in a
# scratch folder, shares nothing and asks for no password; its queue "kovtest" is the default: a PostScript printer
# (kovtest.ppd) that writes what it prints to output/out.ps in that folder; "kovother", the same, to output/other.ps.
# The test finds the folder in KOV_PRINTER_FOLDER; CUPS_SERVER names the socket. The scheduler is stopped by the process id it started with, and the folder removed.
set -Eeuo pipefail
# A step that fails ends the test: it says which, since some fail without a word.
trap 'echo "${0##*/}: line $LINENO: $BASH_COMMAND ended with $?" >&2' ERR

source "$(dirname "$0")/../../scripts/temporary.sh"

# The scheduler and its tools are kept where only root looks for programs.
PATH=$PATH:/usr/sbin
folder=
pid=
clean_up() {
    if [ -n "$pid" ]; then
        kill "$pid" 2>/dev/null || true
        wait "$pid" 2>/dev/null || true
    fi
    [ -z "$folder" ] || rm -rf "$folder"
}
trap clean_up EXIT
make_temporary folder -d

mkdir -p "$folder"/{spool,cache,state,temporary,logs,ppd,ssl,output}
# The scheduler's jobs run as another user, who writes the output file.
chmod 777 "$folder/output"
touch "$folder/output/out.ps" "$folder/output/other.ps"
chmod 666 "$folder/output/out.ps" "$folder/output/other.ps"
socket=$folder/cups.sock

cat >"$folder/cupsd.conf" <<END
Listen $socket
Browsing No
BrowseLocalProtocols none
DefaultShared No
DefaultAuthType None
WebInterface No
LogLevel warn
<Location />
  Order allow,deny
  Allow all
</Location>
<Policy default>
  <Limit All>
    Order allow,deny
    Allow all
  </Limit>
</Policy>
END

cat >"$folder/cups-files.conf" <<END
FileDevice Yes
ServerRoot $folder
RequestRoot $folder/spool
CacheDir $folder/cache
StateDir $folder/state
TempDir $folder/temporary
AccessLog $folder/logs/access_log
ErrorLog $folder/logs/error_log
PageLog $folder/logs/page_log
END

cupsd -f -c "$folder/cupsd.conf" -s "$folder/cups-files.conf" &
pid=$!
export CUPS_SERVER=$socket
# The scheduler answers a little before it takes changes.
ready=
for _ in $(seq 100); do
    kill -0 "$pid" 2>/dev/null || {
        echo "the test printer's scheduler ended as it started" >&2
        cat "$folder/logs/error_log" >&2 || true
        exit 1
    }
    if lpadmin -h "$socket" -p kovtest -v "file://$folder/output/out.ps" -E -P "$(dirname "$0")/kovtest.ppd" \
        2>"$folder/lpadmin.log" && lpadmin -h "$socket" -d kovtest 2>>"$folder/lpadmin.log" &&
        lpadmin -h "$socket" -p kovother -v "file://$folder/output/other.ps" -E -P "$(dirname "$0")/kovtest.ppd" \
            2>>"$folder/lpadmin.log"; then
        ready=1
        break
    fi
    sleep 0.1
done
[ -n "$ready" ] || {
    echo "the test printer's scheduler took no printer" >&2
    cat "$folder/lpadmin.log" >&2
    exit 1
}
export KOV_PRINTER_FOLDER=$folder

"$@" || exit

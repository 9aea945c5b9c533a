#!/usr/bin/env bash
# make-temporary.sh TEMPORARY: how a script that keeps a temporary folder through TEMPORARY (scripts/temporary.sh)
# ends. A call whose mktemp fails fails. A stopping signal that comes while mktemp runs ends the script by that signal,
# and its clean-up finds the folder. Once the path is kept, a command of the script that takes Ctrl+C itself and goes
# on lets the script go on as well.
set -euo pipefail
temporary=$1
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
status=0
failed() {
    echo "${0##*/}: $*" >&2
    status=1
}

# The script: it removes its folder as it ends, and says when it has gone on past what it ran after keeping it.
cat >"$work/script" <<END
set -euo pipefail
source "$temporary"
folder=
trap '[ -z "\$folder" ] || rm -rf "\$folder"' EXIT
make_temporary folder -d -p "$work"
echo "\$folder" >"$work/made"
"\$@"
echo "went on"
END

# A mktemp that sends the signal to the script once it has made the folder, before it tells its path.
mkdir "$work/signalling"
cat >"$work/signalling/mktemp" <<END
#!/usr/bin/env bash
made=\$("$(command -v mktemp)" "\$@")
echo "\$made" >"$work/made"
kill -"\$SIGNAL" "\$PPID"
echo "\$made"
END
chmod +x "$work/signalling/mktemp"

# Runs the script with the signals as a program started from a terminal has them; its output in $work/said.
run() { env --default-signal bash "$work/script" "$@" >"$work/said" 2>&1; }

# shellcheck source=/dev/null
if (source "$temporary" && make_temporary folder -d -p "$work/none" 2>/dev/null); then
    failed "a mktemp that failed was taken for one that made the folder"
fi

for signal in HUP INT TERM PIPE; do
    rm -f "$work/made"
    code=0
    # The shell that runs it would tell of the signal that ended it.
    (PATH=$work/signalling:$PATH SIGNAL=$signal run true) 2>/dev/null || code=$?
    [ "$code" = $((128 + $(kill -l "$signal"))) ] || failed "SIG$signal while mktemp ran ended the script with $code"
    [ -s "$work/made" ] || failed "SIG$signal: mktemp made nothing"
    [ ! -e "$(cat "$work/made")" ] || failed "SIG$signal while mktemp ran left the folder behind"
    ! grep -q "went on" "$work/said" || failed "SIG$signal while mktemp ran did not end the script"
done

# Ctrl+C reaches the whole group of the script, which its command takes and goes on; the group is the script's own.
rm -f "$work/made"
code=0
setsid --wait env --default-signal bash "$work/script" bash -c 'trap : INT && kill -INT 0' >"$work/said" 2>&1 ||
    code=$?
if [ "$code" != 0 ] || ! grep -q "went on" "$work/said"; then
    failed "a command that took Ctrl+C and went on ended the script with $code: $(cat "$work/said")"
fi
[ ! -e "$(cat "$work/made")" ] || failed "the script that went on left its folder behind"
exit $status

# Sourced by the scripts and the test wrappers: temporary files and folders that no signal leaves behind.
#
# make_temporary NAME [MKTEMP-ARG...]: makes a file, or with -d a folder, through mktemp and keeps its path in the
# variable NAME, for the script's clean-up to remove. Set that clean-up (an EXIT trap that leaves an empty NAME alone)
# first. mktemp makes the file before it tells its path, so it runs with the stopping signals ignored, and this shell
# takes a signal that comes meanwhile only once the path is kept: while mktemp runs, a shell that has no trap for one
# of them has one that ends it by that signal, which runs its EXIT trap as the signal would have. A signal that comes
# before then finds nothing made, one after it the path known. The shell's own handling of the signals is as it was
# once the path is kept, so that a command of its own that takes Ctrl+C and goes on does not end it. Its status is
# mktemp's.
make_temporary() {
    local -n made_path=$1
    shift
    local signal lent=() mktemp_status=0
    for signal in HUP INT TERM PIPE; do
        [ -z "$(trap -p "$signal")" ] || continue
        # shellcheck disable=SC2064 # the signal is named now
        trap "trap - $signal && kill -$signal \$\$" "$signal"
        lent+=("$signal")
    done
    # shellcheck disable=SC2034 # the caller's variable
    made_path=$(trap '' HUP INT TERM PIPE && exec mktemp "$@") || mktemp_status=$?
    [ ${#lent[@]} = 0 ] || trap - "${lent[@]}"
    return "$mktemp_status"
}

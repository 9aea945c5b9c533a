# Sourced by the scripts and the test wrappers: temporary files and folders that no signal leaves behind.
#
# make_temporary NAME [MKTEMP-ARG...]: makes a file, or with -d a folder, through mktemp and keeps its path in the
# variable NAME, for the script's clean-up to remove. Set that clean-up (an EXIT trap that leaves an empty NAME alone)
# first. mktemp makes the file before it tells its path, so it runs with the stopping signals ignored, and this shell
# takes a signal that comes meanwhile only once the path is kept: a shell that has no trap for one of them gets one
# that ends it by that signal, which runs its EXIT trap as the signal would have. A signal that comes before then
# finds nothing made, one after it the path known.
make_temporary() {
    local -n made_path=$1
    shift
    local signal
    for signal in HUP INT TERM PIPE; do
        # shellcheck disable=SC2064 # the signal is named now
        [ -n "$(trap -p "$signal")" ] || trap "trap - $signal && kill -$signal \$\$" "$signal"
    done
    # shellcheck disable=SC2034 # the caller's variable
    made_path=$(trap '' HUP INT TERM PIPE && exec mktemp "$@")
}

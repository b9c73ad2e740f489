# Shell helpers the private news-server scripts share (inn-, leafnode-, cyrus-server.sh), on
# top of those of all scripts (common.sh). Sourced after each has defined HERE (the scripts
# folder), MARKER (the file that marks an instance's directory) and ROOT_REASON (why it must
# run as root); the helpers call its instance_pids and stop_instance.

. "$HERE/common.sh"

# Messages start with the script's name (inn-server: ...).
SCRIPT_NAME=$(basename "$0" .sh)
die() { echo "$SCRIPT_NAME: $*" >&2; exit 1; }
note() { echo "$SCRIPT_NAME: $*"; }

now_ms() { date +%s%3N; }

need_root() {
    [ "$(id -u)" -eq 0 ] && return 0
    # A developer's shell: let sudo ask nothing, or say plainly what is wrong.
    command -v sudo >/dev/null 2>&1 && exec sudo -n -- "$0" "$@"
    die "must run as root ($ROOT_REASON)"
}

# Absolute path without requiring it to exist; the servers want absolute paths everywhere.
abs_dir() {
    local path
    case "$1" in
        /*) path=${1%/} ;;
        *) path="$(pwd)/${1%/}" ;;
    esac
    # An instance moved out of a private folder is reached through a link (see start_instance).
    if [ -L "$path" ]; then readlink -f "$path"; else printf '%s\n' "$path"; fi
}

# Succeeds when something listens on 127.0.0.1:$1.
port_open() {
    (exec 3<>"/dev/tcp/127.0.0.1/$1") 2>/dev/null
}

# Prints the first line the server at 127.0.0.1:$1 sends, or fails when nothing answers.
greeting() {
    (
        exec 3<>"/dev/tcp/127.0.0.1/$1" || exit 1
        IFS= read -r -t 5 line <&3 || exit 1
        printf 'QUIT\r\n' >&3 || true
        printf '%s\n' "${line%$'\r'}"
    ) 2>/dev/null
}

# Dies unless $2, the argument named $1, is a TCP port number.
check_port() {
    case "$2" in ''|*[!0-9]*) die "$1 must be a number: $2" ;; esac
    if [ "$2" -lt 1 ] || [ "$2" -gt 65535 ]; then die "$1 out of range: $2"; fi
}

# Dies when something already listens on 127.0.0.1:$1, naming it.
check_port_free() {
    if port_open "$1"; then
        die "port $1 is already in use: $(ss -ltnpH "sport = :$1" 2>/dev/null | head -1)"
    fi
}

# A leftover instance in $1 (an earlier run that was never stopped) goes first; a directory
# this script did not make is never removed.
remove_leftover() {
    [ -e "$1" ] || return 0
    if [ -e "$1/$MARKER" ]; then
        stop_instance "$1" >/dev/null
        rm -rf "$1"
    elif [ -n "$(ls -A "$1")" ]; then
        die "$1 exists and is not an instance made by this script; not removing it"
    fi
}

# Ends every process that instance_pids "$1" lists: TERM, then KILL for what is still there
# after five seconds. Dies, naming the instance's directory $2, when any remain.
end_instance_processes() {
    local key=$1 dir=$2 pids
    pids=$(instance_pids "$key")
    if [ -n "$pids" ]; then
        # shellcheck disable=SC2086
        kill -TERM $pids 2>/dev/null || true
        for _ in $(seq 50); do
            pids=$(instance_pids "$key")
            [ -z "$pids" ] && break
            sleep 0.1
        done
        # shellcheck disable=SC2086
        if [ -n "$pids" ]; then kill -KILL $pids 2>/dev/null || true; sleep 0.2; fi
    fi
    pids=$(instance_pids "$key")
    [ -z "$pids" ] || die "processes of $dir still running: $pids"
}

# EXIT trap while starting: a start that fails takes its server down again (STARTING_DIR).
stop_failed_start() {
    local rc=$?
    [ "$rc" -eq 0 ] || stop_instance "$STARTING_DIR" >/dev/null 2>&1 || true
    exit "$rc"
}

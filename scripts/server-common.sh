# Shell helpers the private news-server scripts share (inn-, leafnode-, cyrus-server.sh);
# sourced after each has defined die, and ROOT_REASON (why it must run as root).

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

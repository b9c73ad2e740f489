#!/bin/bash
# Runs a private leafnode 1.x news server in a directory of its own, for the end-to-end tests.
# It never touches the system's news files (/etc/news, /var/spool/news, INN's included).
#
#   leafnode-server.sh start DIR PORT GROUPSFILE   build DIR, fill it, serve on 127.0.0.1:PORT
#   leafnode-server.sh stop DIR                    stop the instance in DIR
#
# GROUPSFILE: NAME<TAB>DESCRIPTION<TAB>ARTICLES[<TAB>GAP] (see tests/servers/groups.tsv).
#
# How: leafnode conflicts with INN as a package, so its package is unpacked into DIR/pkg (the
# .deb is kept in a cache folder beside DIR, or in $KESTRUM_DEB_CACHE). Its programs read the
# fixed paths /etc/news/leafnode and /var/spool/news: they run in a mount namespace of their
# own (unshare -m) in which DIR/etc-news and DIR/spool are bind-mounted over those two.
# leafnode 1.x has no local groups (a POST only queues an article for an upstream), so the
# groups come the way a real leafnode gets them: its own fetchnews takes them from a small
# scripted upstream server (scripts/nntp-upstream.py) on a port the system picks, and
# applyfilter removes the articles that make a group's GAP. Then socat listens on PORT and
# starts leafnode for each connection as user news, as inetd would.
#
# Needs root: it installs socat and python3 when missing, mounts, and runs leafnode as news.
set -eu

MARKER=.kestrum-leafnode-instance   # only directories holding it are ever removed
HERE=$(cd "$(dirname "$0")" && pwd)
# Set in the environment of every process of an instance, so that stop finds exactly those.
INSTANCE_VAR=KESTRUM_LEAFNODE_INSTANCE

ROOT_REASON="it installs packages, mounts, and runs leafnode as user news"
. "$HERE/server-common.sh"

usage() {
    cat >&2 <<EOF
usage: $0 start DIR PORT GROUPSFILE
       $0 stop DIR
EOF
    exit 2
}

# Process ids of everything that runs for the instance in $1 (socat, the leafnode readers,
# the upstream while it fills the spool).
instance_pids() {
    local f pid
    # One grep for all: processes come and go while it reads, and some are not ours to read.
    grep -lzxF "$INSTANCE_VAR=$1" /proc/[0-9]*/environ 2>/dev/null | while IFS= read -r f; do
        pid=${f#/proc/}; pid=${pid%/environ}
        [ "$pid" = "$$" ] || echo "$pid"
    done
}

# Runs a command of the instance in $1 in a mount namespace that shows the instance's files
# at leafnode's fixed paths. The mounts vanish with the last process of the namespace. Here
# and in start_instance: env becomes unshare becomes sh becomes the command, one process.
# shellcheck disable=SC2016 # expanded by that sh
NAMESPACE_SH='mount --bind "$0/etc-news" /etc/news && mount --bind "$0/spool" /var/spool/news || exit 97
exec "$@"'
in_instance() {
    local dir=$1; shift
    env "$INSTANCE_VAR=$dir" unshare -m --propagation private sh -c "$NAMESPACE_SH" "$dir" "$@"
}

stop_instance() {
    local dir
    dir=$(abs_dir "$1")
    if [ ! -e "$dir/$MARKER" ]; then
        note "no instance in $dir, nothing to stop"
        return 0
    fi
    end_instance_processes "$dir" "$dir"
    rm -f "$dir/run/socat.pid"
    note "stopped the instance in $dir"
}

# Prints the path of the leafnode package, downloading it into the cache folder $1 first
# when it is not there.
leafnode_deb() {
    local cache=$1 debs
    mkdir -p "$cache"
    debs=("$cache"/leafnode_*.deb)
    if [ ! -e "${debs[0]}" ]; then
        # apt's sandbox user cannot write to a root-owned build folder: download as root.
        if ! (cd "$cache" && apt-get download -q -o APT::Sandbox::User=root leafnode >/dev/null 2>&1); then
            # A fresh machine may not have read its package lists yet.
            $APT update -q >/dev/null 2>&1 || true
            (cd "$cache" && apt-get download -q -o APT::Sandbox::User=root leafnode >/dev/null) ||
                die "apt-get download leafnode failed"
        fi
        debs=("$cache"/leafnode_*.deb)
        [ -e "${debs[0]}" ] || die "no leafnode package in $cache after apt-get download"
    fi
    printf '%s\n' "${debs[0]}"
}

# Checks the groups file; writes DIR/interesting (groups to fetch) and DIR/gaps (groups with
# articles to remove again), and prints "GROUPS ARTICLES" (articles that remain).
read_groups() {
    local dir=$1 groups=$2
    : >"$dir/interesting"; : >"$dir/gaps"
    awk -F '\t' -v interesting="$dir/interesting" -v gaps="$dir/gaps" '
        function fail(msg) { printf "leafnode-server: %s line %d: %s\n", FILENAME, FNR, msg > "/dev/stderr"; bad = 1; exit 1 }
        /^[[:space:]]*$/ || /^#/ { next }
        {
            sub(/\r$/, "")
            name = $1; n = ($3 == "") ? 0 : $3; gap = ($4 == "") ? 0 : $4
            if (NF < 3 || NF > 4) fail("expected NAME<TAB>DESCRIPTION<TAB>ARTICLES[<TAB>GAP]")
            # What a leafnode group and a Cyrus mailbox both take.
            if (name !~ /^[a-z0-9][a-z0-9.-]*$/ || name ~ /\.\.|\.$/) fail("bad group name \"" name "\"")
            if (name in seen) fail("group " name " twice")
            seen[name] = 1
            if (n !~ /^[0-9]+$/ || gap !~ /^[0-9]+$/) fail("ARTICLES and GAP must be numbers")
            if (gap > 0 && n < 2) fail("a gap needs an article before it and one after it")
            if (n + gap > 0) print name > interesting
            if (gap > 0) print name > gaps
            groups++; articles += n
        }
        END { if (bad) exit 1; printf "%d %d\n", groups, articles }' "$groups"
}

# leafnode's configuration: everything from the upstream on port $2, kept however old.
write_config() {
    local dir=$1 upstream=$2
    # leafnode refuses host names it deems not unique (localhost, *.localdomain, *.test,
    # *.invalid, example.*): home.arpa is the one private domain it accepts.
    cat >"$dir/etc-news/leafnode/config" <<EOF
# Private instance of leafnode-server.sh
server = 127.0.0.1
port = $upstream
expire = 36500
maxage = 36500
hostname = kestrum-leafnode.home.arpa
timeout_client = 300
# The upstream answers at once: a silent one is broken, not slow.
timeout_fetchnews = 30
EOF
    chown root:news "$dir/etc-news/leafnode/config"
    chmod 640 "$dir/etc-news/leafnode/config"
}

# The spool as the package's install step makes it, message.id with its 1000 folders.
make_spool() {
    local spool=$1/spool
    mkdir -p "$spool"/failed.postings "$spool"/interesting.groups "$spool"/leaf.node \
        "$spool"/out.going "$spool"/temp.files "$spool"/message.id/{0..9}{0..9}{0..9}
    chown -R news:news "$spool"
}

# Fills the spool: fetchnews takes every group (and the articles of the groups marked
# interesting) from the upstream; applyfilter then deletes the gap articles.
fill_spool() {
    local dir=$1 groups=$2 port name
    local log=$dir/log/fill.log pkg=$dir/pkg/usr/sbin
    # The upstream reads its standard input until it closes: it ends with this script.
    coproc UPSTREAM { exec env "$INSTANCE_VAR=$dir" "$HERE/nntp-upstream.py" "$groups" 2>>"$log"; }
    local up_out=${UPSTREAM[0]} up_in=${UPSTREAM[1]} up_pid=$UPSTREAM_PID
    IFS= read -r -t 10 port <&"$up_out" || die "the upstream server did not start: $(tail -3 "$log")"
    write_config "$dir" "$port"
    while IFS= read -r name; do
        : >"$dir/spool/interesting.groups/$name"
    done <"$dir/interesting"
    chown news:news "$dir"/spool/interesting.groups/* 2>/dev/null || true
    # -f: the whole active file; -n: keep every group interesting; -w: overview in the
    # foreground, so the spool is complete when it returns. No DATE check of the upstream.
    if ! LN_SUPPRESS_DATE=1 in_instance "$dir" "$pkg/fetchnews" -v -f -n -w >>"$log" 2>&1; then
        tail -n 20 "$log" >&2
        die "fetchnews failed (log above, all in $log)"
    fi
    if [ -s "$dir/gaps" ]; then
        printf '^X-Kestrum-Gap: yes\n' >"$dir/etc-news/leafnode/gap-filter"
        printf 'filterfile = /etc/news/leafnode/gap-filter\n' >>"$dir/etc-news/leafnode/config"
        while IFS= read -r name; do
            in_instance "$dir" "$pkg/applyfilter" "$name" >>"$log" 2>&1 ||
                die "applyfilter $name failed (see $log)"
        done <"$dir/gaps"
        # The filter only makes the gaps; it has no business with what readers do.
        sed -i '/^filterfile/d' "$dir/etc-news/leafnode/config"
    fi
    # Its standard input closed, the upstream ends; nothing started later holds it open.
    exec {up_in}>&- {up_out}<&-
    wait "$up_pid" 2>/dev/null || true
}

# The server's own view must match the groups file before anyone relies on it: every group is
# listed, and each group with articles holds exactly that many (LISTGROUP).
check_groups() {
    local dir=$1 groups=$2 port=$3 line name
    local -A want=()
    exec 3<>"/dev/tcp/127.0.0.1/$port" || die "cannot connect to port $port"
    reply() {
        IFS= read -r -t 10 line <&3 || die "no reply from leafnode ($1)"
        line=${line%$'\r'}
        case "$line" in "$2"*) ;; *) die "$1: expected $2, got: $line" ;; esac
    }
    # The lines of a listing in LISTING, read here and not in a subshell (which a die could
    # not end, and forks are slow).
    listing() {
        local l
        LISTING=()
        while IFS= read -r -t 10 l <&3; do
            l=${l%$'\r'}
            [ "$l" = "." ] && return 0
            LISTING+=("$l")
        done
        die "a listing from leafnode did not end"
    }
    while IFS=$'\t' read -r name line; do
        want[$name]=$line
    done < <(awk -F '\t' '!/^[[:space:]]*$/ && !/^#/ { print $1 "\t" (($3 == "") ? 0 : $3) }' "$groups")
    reply greeting 200
    printf 'LIST ACTIVE\r\n' >&3; reply "LIST ACTIVE" 215
    listing
    [ "${#LISTING[@]}" -eq "${#want[@]}" ] || die "leafnode lists ${#LISTING[@]} groups, $groups has ${#want[@]}"
    for line in "${LISTING[@]}"; do
        [ -n "${want[${line%% *}]+set}" ] || die "leafnode lists a group $groups does not have: $line"
    done
    while IFS= read -r name; do
        printf 'LISTGROUP %s\r\n' "$name" >&3; reply "LISTGROUP $name" 211
        listing
        [ "${#LISTING[@]}" -eq "${want[$name]}" ] || die "$name holds ${#LISTING[@]} articles, not ${want[$name]}"
    done <"$dir/interesting"
    printf 'QUIT\r\n' >&3
    exec 3>&-
}

start_instance() {
    local dir port groups cache deb summary ngroups narticles t0 t1 t2 t3 line
    dir=$(abs_dir "$1"); port=$2; groups=$3
    check_port PORT "$port"
    [ -r "$groups" ] || die "cannot read groups file $groups"
    groups=$(cd "$(dirname "$groups")" && pwd)/$(basename "$groups")
    case "$dir" in /|/etc|/etc/*|/var/spool/news|/var/lib/news|/usr|/root|/home) die "refusing to use $dir" ;; esac

    "$HERE/install-deps.sh" leafnode

    remove_leftover "$dir"
    check_port_free "$port"
    # The mount points; on a machine without any news server they are not there yet.
    mkdir -p /etc/news /var/spool/news
    unshare -m --propagation private true 2>/dev/null ||
        die "cannot make a mount namespace (unshare -m): a container without CAP_SYS_ADMIN?"

    t0=$(now_ms)
    cache=${KESTRUM_DEB_CACHE:-$(dirname "$dir")/deb-cache}
    mkdir -p "$dir"
    # leafnode runs as user news, which a caller's private folder (a mktemp -d, mode 700)
    # keeps out: the instance then lives in a folder of its own in /var/tmp, and DIR links to it.
    if ! runuser -u news -- test -x "$dir"; then
        local real
        real=$(mktemp -d /var/tmp/kestrum-leafnode.XXXXXX)
        chmod 755 "$real"
        { rmdir "$dir" && ln -s "$real" "$dir"; } || die "cannot link $dir to $real"
        note "$dir is out of reach of user news: the instance lives in $real"
        dir=$real
    fi
    : >"$dir/$MARKER"
    STARTING_DIR=$dir
    trap stop_failed_start EXIT
    summary=$(read_groups "$dir" "$groups") || die "bad groups file $groups"
    read -r ngroups narticles <<EOF
$summary
EOF
    mkdir -p "$dir/run" "$dir/log" "$dir/etc-news/leafnode"
    deb=$(leafnode_deb "$cache")
    dpkg-deb -x "$deb" "$dir/pkg" || die "cannot unpack $deb"
    [ -x "$dir/pkg/usr/sbin/leafnode" ] || die "$deb holds no usr/sbin/leafnode"
    runuser -u news -- test -x "$dir/pkg/usr/sbin/leafnode" ||
        die "user news cannot reach $dir: make its parent directories searchable (chmod o+x)"
    make_spool "$dir"
    t1=$(now_ms)
    fill_spool "$dir" "$groups"
    t2=$(now_ms)

    # nofork: leafnode gets the TCP socket itself as standard input and output. Through
    # socat's usual socket pair it never greets (it looks for its client's address there).
    # Its output must not hold the caller's pipes open (ctest waits for those to close).
    env "$INSTANCE_VAR=$dir" unshare -m --propagation private sh -c "$NAMESPACE_SH" "$dir" \
        socat "TCP-LISTEN:$port,bind=127.0.0.1,reuseaddr,fork" "EXEC:$dir/pkg/usr/sbin/leafnode,su=news,nofork" \
        </dev/null >>"$dir/log/socat.log" 2>&1 &
    echo $! >"$dir/run/socat.pid"
    for _ in $(seq 100); do
        line=$(greeting "$port") && [ "${line#200 }" != "$line" ] && break
        kill -0 "$(cat "$dir/run/socat.pid")" 2>/dev/null ||
            die "socat exited: $(tail -3 "$dir/log/socat.log")"
        sleep 0.1
    done
    [ "${line#200 }" != "${line:-}" ] || die "no 200 greeting on port $port (last: ${line:-nothing}); logs in $dir/log"
    check_groups "$dir" "$groups" "$port"
    t3=$(now_ms)
    note "leafnode on 127.0.0.1:$port with $ngroups groups and $narticles articles: ready $((t3 - t0)) ms after start" \
        "($((t1 - t0)) ms to build $dir, $((t2 - t1)) ms to fetch, $((t3 - t2)) ms to serve and check)"
    trap - EXIT
}

[ $# -ge 1 ] || usage
cmd=$1; shift
case "$cmd" in
    start) [ $# -eq 3 ] || usage; need_root start "$@"; start_instance "$@" ;;
    stop) [ $# -eq 1 ] || usage; need_root stop "$@"; stop_instance "$1" ;;
    *) usage ;;
esac

#!/bin/bash
# Runs a private Cyrus IMAP 3.6 news server (Debian's cyrus-nntpd) in a directory of its own,
# for the end-to-end tests. Its packages conflict with inn2, so they are never installed:
# scripts/install-deps.sh cyrus fetches them into apt's cache and each instance unpacks them
# into DIR/root. Nothing outside DIR changes but the system user cyrus (made when missing)
# and apt's packages.
#
#   cyrus-server.sh start DIR NNTPPORT IMAPPORT GROUPSFILE
#                               build DIR, start Cyrus with its news server on
#                               127.0.0.1:NNTPPORT and IMAP on 127.0.0.1:IMAPPORT (only for
#                               setting up), make the groups, fill them, check them
#   cyrus-server.sh stop DIR    shut the instance in DIR down
#   cyrus-server.sh credentials print the reader's login, as DIR/credentials holds it
#
# GROUPSFILE: one group a line, NAME<TAB>DESCRIPTION<TAB>ARTICLES[<TAB>GAP], as
# tests/servers/groups.tsv. A group is the mailbox netnews.NAME; an empty DESCRIPTION gives
# it none (no LIST NEWSGROUPS line); the group holds ARTICLES articles (empty means 0). GAP
# (empty means 0) more are stored right after the first one and expunged again, so the
# numbers have a hole: ARTICLES 3 and GAP 2 leave articles 1, 4 and 5. Empty lines and
# lines starting with '#' are skipped. NAME is ASCII: Cyrus
# refuses UTF-8 mailbox names (it takes modified UTF-7, "b&APw-cher" for "bücher", and the
# news server shows that spelling). Cyrus lists the parents of a name too: with comp.lang.c
# come the groups comp and comp.lang (empty). Every group has Cyrus's default rights (anyone
# may read, no reader may post): flag n in LIST ACTIVE.
#
# The news server wants a login: before one, GROUP and LIST NEWSGROUPS answer 480, and LIST
# ACTIVE ends the connection with "400 Fatal error" at the first group holding articles. The
# tests log in as the reader that DIR/credentials names (lines "user NAME" and "password
# WORD"); the setup's own administrator gets a password made for the instance, kept nowhere.
#
# Needs root: it may install packages, makes the user cyrus, and Cyrus starts as root and
# changes to that user.
set -eu

MARKER=.kestrum-cyrus-instance   # only directories holding it are ever removed
HERE=$(cd "$(dirname "$0")" && pwd)
ARCHIVES=/var/cache/apt/archives
CYRUS_PACKAGES="cyrus-common cyrus-imapd cyrus-nntpd sasl2-bin"
LIBDIR=""   # Cyrus's libraries inside DIR/root, found when unpacking
NEWSPREFIX=netnews
# Cyrus syncs every change to disk, which made up half of setting the groups up on a busy
# machine; an instance lives for one test run, so its programs skip that (libeatmydata).
NO_FSYNC=libeatmydata.so.1
# The tests' reader. Its password is a fixed test word, kept here and in DIR/credentials only.
READER_USER=reader
READER_PASSWORD=kestrum-reads-news
ADMIN_USER="admin"

ROOT_REASON="it unpacks Cyrus and starts it, which then runs as user cyrus"
. "$HERE/server-common.sh"

usage() {
    cat >&2 <<EOF
usage: $0 start DIR NNTPPORT IMAPPORT GROUPSFILE
       $0 stop DIR
       $0 credentials
EOF
    exit 2
}

# Process ids of everything that runs a program of the instance in $1: every Cyrus program
# of an instance is a file inside it, so this never matches another instance.
instance_pids() {
    # One find for all: a readlink per process takes seconds on a busy machine. Processes
    # come and go while it looks.
    find /proc -mindepth 2 -maxdepth 2 -name exe -lname "$1/*" 2>/dev/null |
        sed 's|^/proc/\([0-9]*\)/exe$|\1|'
}

# --- stopping -------------------------------------------------------------------------------

stop_instance() {
    local dir master_pid
    dir=$(abs_dir "$1")
    if [ ! -e "$dir/$MARKER" ]; then
        note "no instance in $dir, nothing to stop"
        return 0
    fi
    master_pid=$(cat "$dir/run/master.pid" 2>/dev/null || true)
    # The pid file may be stale and its number reused: only a process of this instance counts.
    if [ -n "$master_pid" ] && instance_pids "$dir" | grep -qx "$master_pid"; then
        # The master ends its services itself when told to stop.
        kill -TERM "$master_pid" 2>/dev/null || true
        for _ in $(seq 50); do
            kill -0 "$master_pid" 2>/dev/null || break
            sleep 0.1
        done
    fi
    # Anything left: services the master did not take along, a setup program.
    end_instance_processes "$dir" "$dir"
    rm -f "$dir/run/master.pid"
    note "stopped the instance in $dir"
}

# --- building the instance ------------------------------------------------------------------

# The newest .deb of package $1 in apt's cache (install-deps.sh cyrus put it there).
cached_deb() {
    local pkg=$1 arch f v best="" best_version=""
    arch=$(dpkg --print-architecture)
    for f in "$ARCHIVES/${pkg}_"*"_$arch.deb"; do
        [ -f "$f" ] || continue
        v=${f##*/}; v=${v#"${pkg}_"}; v=${v%"_$arch.deb"}; v=${v//%3a/:}
        if [ -z "$best" ] || dpkg --compare-versions "$v" gt "$best_version"; then
            best=$f; best_version=$v
        fi
    done
    [ -n "$best" ] || die "no $pkg package in $ARCHIVES (scripts/install-deps.sh cyrus fetches it)"
    printf '%s\n' "$best"
}

unpack_cyrus() {
    local dir=$1 pkg missing
    mkdir -p "$dir/root"
    for pkg in $CYRUS_PACKAGES; do
        dpkg-deb -x "$(cached_deb "$pkg")" "$dir/root" || die "cannot unpack $pkg"
    done
    # The multiarch folder of Cyrus's own libraries (usr/lib/x86_64-linux-gnu on amd64).
    LIBDIR=$(cd "$dir/root" && find usr/lib -mindepth 2 -maxdepth 2 -name libcyrus.so.0 -printf '%h\n' | head -1)
    [ -n "$LIBDIR" ] || die "no libcyrus.so.0 in the unpacked packages"
    # nntpd needs every library the others do (through Cyrus's own); one ldd costs a
    # fraction of a second, five cost one.
    missing=$(LD_LIBRARY_PATH="$dir/root/$LIBDIR" ldd "$dir/root/usr/lib/cyrus/bin/nntpd" 2>&1 |
        awk '/not found/ { printf "%s ", $1 }')
    [ -z "$missing" ] || die "Cyrus's programs miss the libraries $missing(scripts/install-deps.sh cyrus installs them)"
}

ensure_cyrus_user() {
    id cyrus >/dev/null 2>&1 && return 0
    # As Debian's cyrus-common would make it: a system user in group mail.
    useradd --system --gid mail --home-dir /nonexistent --no-create-home \
        --shell /usr/sbin/nologin --comment "Cyrus IMAP server (Kestrum tests)" cyrus ||
        die "cannot add the system user cyrus"
    note "added the system user cyrus"
}

write_config() {
    local dir=$1 nntp_port=$2 imap_port=$3 bin=$1/root/usr/lib/cyrus/bin
    cat >"$dir/etc/imapd.conf" <<EOF
# Private instance of cyrus-server.sh
configdirectory: $dir/lib
proc_path: $dir/run/proc
mboxname_lockpath: $dir/run/lock
lmtpsocket: $dir/lib/socket/lmtp
idlesocket: $dir/lib/socket/idle
notifysocket: $dir/lib/socket/notify
defaultpartition: default
partition-default: $dir/spool/mail
newsspool: $dir/spool/news
newsprefix: $NEWSPREFIX
servername: localhost
reverselookup: no
altnamespace: no
unixhierarchysep: no
admins: $ADMIN_USER
allowplaintext: yes
allowanonymouslogin: no
sasl_pwcheck_method: auxprop
sasl_auxprop_plugin: sasldb
sasl_sasldb_path: $dir/etc/sasldb2
syslog_prefix: kestrum-cyrus
umask: 077
EOF
    # Each program is named with its path and told the configuration: the master passes
    # neither on. No events: the instance lives for one test run.
    cat >"$dir/etc/cyrus.conf" <<EOF
START {
    recover cmd="$bin/ctl_cyrusdb -C $dir/etc/imapd.conf -r"
}
SERVICES {
    imap cmd="$bin/imapd -C $dir/etc/imapd.conf" listen="127.0.0.1:$imap_port" prefork=0 maxchild=10
    nntp cmd="$bin/nntpd -C $dir/etc/imapd.conf" listen="127.0.0.1:$nntp_port" prefork=1 maxchild=100
}
EVENTS {
}
EOF
}

# The logins: sasldb users, checked by every Cyrus service. The realm is the servername.
write_logins() {
    local dir=$1 admin_password=$2 user password
    for user in "$ADMIN_USER" "$READER_USER"; do
        password=$READER_PASSWORD
        [ "$user" = "$ADMIN_USER" ] && password=$admin_password
        printf '%s' "$password" | LD_LIBRARY_PATH="$dir/root/$LIBDIR" "$dir/root/usr/sbin/saslpasswd2" \
            -p -c -f "$dir/etc/sasldb2" -u localhost "$user" || die "saslpasswd2 failed for $user"
    done
    (umask 077; print_credentials >"$dir/credentials")
}

print_credentials() {
    printf 'user %s\npassword %s\n' "$READER_USER" "$READER_PASSWORD"
}

build_describe() {
    local dir=$1 lib=$1/root/$LIBDIR
    mkdir -p "$dir/bin"
    gcc -O1 -Wall -o "$dir/bin/cyrus-describe" "$HERE/cyrus-describe.c" \
        "$lib/libcyrus_imap.so.0" "$lib/libcyrus_sieve.so.0" "$lib/libcyrus.so.0" "$lib/libcyrus_min.so.0" \
        -l:libcom_err.so.2 || die "cannot build cyrus-describe (gcc, libc6-dev: scripts/install-deps.sh cyrus)"
}

# Checks the groups file; prints its groups sorted by name (NAME<TAB>DESC<TAB>ARTICLES<TAB>GAP),
# so that a parent is made before its children: Cyrus makes missing parents on its own, and
# a parent made that way can no longer be created as a group of its own.
read_groups() {
    LC_ALL=C awk -F '\t' '
        function fail(msg) { printf "cyrus-server: %s line %d: %s\n", FILENAME, FNR, msg > "/dev/stderr"; bad = 1; exit 1 }
        /^[[:space:]]*$/ || /^#/ { next }
        {
            sub(/\r$/, "")
            name = $1; desc = $2; n = $3; gap = $4
            if (NF > 4) fail("more than four fields")
            if (name ~ /[\200-\377]/) fail("group " name ": Cyrus takes no UTF-8 in a mailbox name (write it in modified UTF-7)")
            if (name == "" || name ~ /[^!-~]/ || name ~ /["\\,]/) fail("bad group name \"" name "\"")
            if (name ~ /^\./ || name ~ /\.$/ || name ~ /\.\./) fail("group " name ": empty part between periods")
            if (name in seen) fail("group " name " twice")
            seen[name] = 1
            if (desc ~ /[\000-\037\177]/) fail("group " name ": control characters in its description")
            if (n == "") n = 0
            if (n !~ /^[0-9]+$/) fail("ARTICLES is not a number: \"" n "\"")
            if (gap == "") gap = 0
            if (gap !~ /^[0-9]+$/) fail("GAP is not a number: \"" gap "\"")
            # The hole lies between the first article and the next.
            if (gap > 0 && n < 2) fail("group " name ": a gap needs an article on each side (ARTICLES 2 or more)")
            printf "%s\t%s\t%d\t%d\n", name, desc, n, gap
        }
        END { if (bad) exit 1 }' "$1" | LC_ALL=C sort -t "$(printf '\t')" -k1,1
    # The sort hides awk's status.
    [ "${PIPESTATUS[0]}" -eq 0 ]
}

# Writes the IMAP commands that make and fill the groups of the sorted list $2, all in one
# go (LITERAL+: no waiting for the server's go-ahead). Tags name what each command is for.
write_imap_setup() {
    local list=$1 admin_password=$2
    LC_ALL=C awk -F '\t' -v prefix="$NEWSPREFIX" -v admin="$ADMIN_USER" -v password="$admin_password" '
        BEGIN {
            printf "login LOGIN %s %s\r\n", admin, password
            # The children inherit the administrator'"'"'s rights, so every APPEND is allowed.
            printf "root CREATE %s\r\n", prefix
            printf "rootacl SETACL %s %s lrswipkxtecdan\r\n", prefix, admin
        }
        {
            # In a new mailbox the articles are numbered 1, 2, ... in the order they come.
            name = $1; stored = $3 + $4; gap = $4; box = "\"" prefix "." name "\""
            printf "g%d CREATE %s\r\n", NR, box
            # All of a group'"'"'s articles in one APPEND (MULTIAPPEND): one transaction each.
            if (stored > 0) printf "g%da APPEND %s", NR, box
            for (i = 1; i <= stored; i++) {
                msg = sprintf("From: Kestrum Tests <tests@example.com>\r\nNewsgroups: %s\r\n" \
                    "Subject: Article %d of %d in %s\r\nMessage-ID: <%d.%s@kestrum.test>\r\n" \
                    "Date: Mon, 1 Jan 2024 12:00:00 +0000\r\n\r\nArticle %d.\r\n", name, i, stored, name, i, name, i)
                printf " {%d+}\r\n%s", length(msg), msg
            }
            if (stored > 0) printf "\r\n"
            if (gap > 0) {
                printf "g%ds SELECT %s\r\n", NR, box
                printf "g%dd UID STORE 2:%d +FLAGS.SILENT (\\Deleted)\r\n", NR, gap + 1
                printf "g%dx UID EXPUNGE 2:%d\r\n", NR, gap + 1
                printf "g%du UNSELECT\r\n", NR
            }
        }
        END { printf "last LOGOUT\r\n" }' "$list"
}

# Sends the commands of file $2 to IMAP on port $1 and checks that each one succeeded.
run_imap() {
    local port=$1 commands=$2 line tag status writer failed="" rest
    exec 3<>"/dev/tcp/127.0.0.1/$port" || die "cannot connect to IMAP on port $port"
    IFS= read -r -t 10 line <&3 || die "no IMAP greeting on port $port"
    case "$line" in "* OK"*) ;; *) die "IMAP greeting: $line" ;; esac
    # Written beside the reading: a long list would otherwise fill both directions' buffers.
    cat "$commands" >&3 &
    writer=$!
    while IFS= read -r -t 60 line <&3; do
        line=${line%$'\r'}
        tag=${line%% *}; rest=${line#* }; status=${rest%% *}
        case "$tag" in
            '*'|'+') continue ;;
        esac
        if [ "$status" != OK ] && [ -z "$failed" ]; then
            failed="$tag: $line"
        fi
        [ "$tag" = last ] && break
    done
    wait "$writer" || true
    exec 3>&-
    [ "$tag" = last ] || die "IMAP setup ended early (last reply: ${line:-nothing})"
    if [ -n "$failed" ]; then
        tag=${failed%%:*}
        # The refused command, without the administrator's password.
        die "Cyrus refused: $(grep -a -m1 "^$tag " "$commands" | tr -d '\r' | sed 's/^login .*/LOGIN .../') -> ${failed#*: }"
    fi
}

# Writes the descriptions: the shared /comment annotation of each described group's mailbox.
write_descriptions() {
    local dir=$1 list=$2
    awk -F '\t' -v prefix="$NEWSPREFIX" '$2 != "" { printf "%s.%s\t%s\n", prefix, $1, $2 }' "$list" |
        LD_LIBRARY_PATH="$dir/root/$LIBDIR" LD_PRELOAD="$NO_FSYNC" "$dir/bin/cyrus-describe" "$dir/etc/imapd.conf" ||
        die "the descriptions were not written"
}

# Reads the groups back over NNTP as the tests' reader: every group's GROUP count and the
# descriptions in LIST NEWSGROUPS must be the file's.
check_groups() {
    local port=$1 list=$2 dir=$3 name want line count
    exec 3<>"/dev/tcp/127.0.0.1/$port" || die "cannot connect to port $port to check the groups"
    reply() {
        IFS= read -r -t 10 line <&3 || die "no reply from the news server while checking ($1)"
        line=${line%$'\r'}
        case "$line" in "$1"*) ;; *) die "checking the groups: expected $1, got: $line" ;; esac
    }
    reply 200
    printf 'AUTHINFO USER %s\r\n' "$READER_USER" >&3; reply 381
    printf 'AUTHINFO PASS %s\r\n' "$READER_PASSWORD" >&3; reply 281
    # NAME COUNT lines: a tab as IFS would merge the empty fields of undescribed groups.
    awk -F '\t' '{ print $1, $3 }' "$list" >"$dir/counts.want"
    while read -r name want; do
        printf 'GROUP %s\r\n' "$name" >&3; reply 211
        read -r _ count _ <<<"$line"
        [ "$count" = "$want" ] || die "$name holds $count articles, not $want ($line)"
    done <"$dir/counts.want"
    printf 'LIST NEWSGROUPS\r\n' >&3; reply 215
    while IFS= read -r -t 10 line <&3; do
        line=${line%$'\r'}
        [ "$line" = . ] && break
        printf '%s\n' "${line#.}"
    done >"$dir/newsgroups.seen"
    [ "$line" = . ] || die "LIST NEWSGROUPS did not end"
    printf 'QUIT\r\n' >&3
    exec 3>&-
    awk -F '\t' '$2 != "" { printf "%s\t%s\n", $1, $2 }' "$list" >"$dir/newsgroups.want"
    LC_ALL=C sort -o "$dir/newsgroups.seen" "$dir/newsgroups.seen"
    if ! cmp -s "$dir/newsgroups.want" "$dir/newsgroups.seen"; then
        diff "$dir/newsgroups.want" "$dir/newsgroups.seen" | head -20 >&2 || true
        die "LIST NEWSGROUPS differs from the groups file (< file, > server)"
    fi
}

# --- starting -------------------------------------------------------------------------------

start_instance() {
    local dir nntp_port imap_port groups sorted admin_password ngroups narticles t0 t1 t2 t3 deadline line port
    dir=$(abs_dir "$1"); nntp_port=$2; imap_port=$3; groups=$4
    check_port NNTPPORT "$nntp_port"
    check_port IMAPPORT "$imap_port"
    [ "$nntp_port" != "$imap_port" ] || die "NNTPPORT and IMAPPORT must differ"
    [ -r "$groups" ] || die "cannot read groups file $groups"
    case "$dir" in /|/etc|/usr|/var|/var/spool|/root|/home|/tmp) die "refusing to use $dir" ;; esac
    # A bad file is said before anything is fetched or started.
    sorted=$(read_groups "$groups") || die "bad groups file $groups"

    "$HERE/install-deps.sh" cyrus

    remove_leftover "$dir"
    for port in "$nntp_port" "$imap_port"; do check_port_free "$port"; done

    t0=$(now_ms)
    ensure_cyrus_user
    mkdir -p "$dir"
    # Cyrus runs as user cyrus, which a caller's private folder (a mktemp -d, mode 700) keeps
    # out: the instance then lives in a folder of its own in /var/tmp, and DIR links to it.
    if ! runuser -u cyrus -- test -x "$dir"; then
        local real
        real=$(mktemp -d /var/tmp/kestrum-cyrus.XXXXXX)
        chmod 755 "$real"
        if ! rmdir "$dir" || ! ln -s "$real" "$dir"; then die "cannot link $dir to $real"; fi
        note "$dir is out of reach of user cyrus: the instance lives in $real"
        dir=$real
    fi
    : >"$dir/$MARKER"
    mkdir -p "$dir"/etc "$dir"/lib/socket "$dir"/run "$dir"/log "$dir"/spool/mail "$dir"/spool/news
    printf '%s\n' "$sorted" | sed '/^$/d' >"$dir/groups.sorted"
    ngroups=$(wc -l <"$dir/groups.sorted")
    narticles=$(awk -F '\t' '{ s += $3 } END { print s + 0 }' "$dir/groups.sorted")
    unpack_cyrus "$dir"
    build_describe "$dir"
    write_config "$dir" "$nntp_port" "$imap_port"
    admin_password=$(od -An -tx1 -N12 /dev/urandom | tr -d ' \n')
    write_logins "$dir" "$admin_password"
    chown -R cyrus:mail "$dir"/etc "$dir"/lib "$dir"/run "$dir"/log "$dir"/spool
    runuser -u cyrus -- test -r "$dir/etc/imapd.conf" ||
        die "user cyrus cannot reach $dir: make its parent directories searchable (chmod o+x)"

    t1=$(now_ms)
    # From here on a failed start must not leave a server behind.
    STARTING_DIR=$dir
    trap stop_failed_start EXIT
    # The master goes to the background; its output must not hold the caller's pipes open
    # (ctest waits for those to close). Before it does, the loader says which library is
    # missing; after, Cyrus says why it fails only to syslog.
    env -i PATH=/usr/bin:/bin LD_LIBRARY_PATH="$dir/root/$LIBDIR" LD_PRELOAD="$NO_FSYNC" \
        "$dir/root/usr/lib/cyrus/bin/master" -C "$dir/etc/imapd.conf" -M "$dir/etc/cyrus.conf" \
        -p "$dir/run/master.pid" -L "$dir/log/master.log" -d </dev/null >"$dir/log/master.out" 2>&1 ||
        die "the Cyrus master did not start: $(tail -5 "$dir/log/master.out" "$dir/log/master.log" 2>/dev/null)"
    deadline=$((t1 + 30000))
    for port in "$imap_port" "$nntp_port"; do
        until line=$(greeting "$port") && { [ "${line#\* OK}" != "$line" ] || [ "${line#200 }" != "$line" ]; }; do
            if [ -z "$(instance_pids "$dir")" ]; then
                tail -n 20 "$dir/log/master.out" "$dir/log/master.log" >&2 2>/dev/null || true
                die "Cyrus exited during start-up (its reasons go to syslog; the master's output is in $dir/log)"
            fi
            if [ "$(now_ms)" -gt "$deadline" ]; then
                die "no greeting on port $port within 30 s (last: ${line:-nothing}); see $dir/log"
            fi
            sleep 0.05
        done
    done
    t2=$(now_ms)
    note "Cyrus on 127.0.0.1:$nntp_port (news) and :$imap_port (IMAP): answered $((t2 - t1)) ms after start ($((t1 - t0)) ms to build $dir)"

    write_imap_setup "$dir/groups.sorted" "$admin_password" >"$dir/setup.imap"
    run_imap "$imap_port" "$dir/setup.imap"
    rm -f "$dir/setup.imap"   # holds the administrator's password
    write_descriptions "$dir" "$dir/groups.sorted"
    check_groups "$nntp_port" "$dir/groups.sorted" "$dir"
    t3=$(now_ms)
    note "made $ngroups groups with $narticles articles in $((t3 - t2)) ms; the reader's login is in $dir/credentials"
    trap - EXIT
}

[ $# -ge 1 ] || usage
cmd=$1; shift
case "$cmd" in
    start) [ $# -eq 4 ] || usage; need_root start "$@"; start_instance "$@" ;;
    stop) [ $# -eq 1 ] || usage; need_root stop "$@"; stop_instance "$1" ;;
    credentials) [ $# -eq 0 ] || usage; print_credentials ;;
    *) usage ;;
esac

#!/bin/bash
# Runs a private INN news server in a directory of its own, for the end-to-end tests and the
# benchmarks. It never touches the system's own server (/etc/news, /var/lib/news).
#
#   inn-server.sh start DIR PORT GROUPSFILE [TLSPORT STARTTLSPORT]
#                                             build DIR, start innd on 127.0.0.1:PORT, post;
#                                             with the two ports also readers with TLS and
#                                             logins (see start_tls_readers)
#   inn-server.sh stop DIR                    shut the instance in DIR down
#   inn-server.sh gen N                       print a GROUPSFILE: INN's three required
#                                             groups and N synthetic ones
#
# GROUPSFILE: one group a line, NAME<TAB>DESCRIPTION<TAB>ARTICLES. An empty DESCRIPTION
# leaves the group out of the newsgroups file (no LIST NEWSGROUPS line); ARTICLES (empty
# means 0) is how many articles are posted to the group once the server runs. Empty lines
# and lines starting with '#' are skipped. The groups are exactly the file's: INN's own
# groups belong in it too, at least control, control.cancel and junk, without which innd
# does not start (gen writes them); control, control.* and junk get flag n (no posting), as
# INN ships them, every other group flag y.
#
# Needs root: it installs INN when missing and runs innd as user news.
set -eu

NEWSBIN=/usr/lib/news/bin
MARKER=.kestrum-inn-instance   # only directories holding it are ever removed
HERE=$(cd "$(dirname "$0")" && pwd)

ROOT_REASON="it installs INN and starts innd as user news"
. "$HERE/server-common.sh"

usage() {
    cat >&2 <<EOF
usage: $0 start DIR PORT GROUPSFILE [TLSPORT STARTTLSPORT]
       $0 stop DIR
       $0 gen N
EOF
    exit 2
}

# Process ids of everything that runs for the instance whose inn.conf is $1. innd passes its
# environment to the nnrpd readers it starts, so INNCONF names the instance reliably even
# after innd is gone, and never matches another instance or the system's server.
instance_pids() {
    local f pid
    for f in /proc/[0-9]*/environ; do
        pid=${f#/proc/}; pid=${pid%/environ}
        [ "$pid" = "$$" ] && continue
        # Processes come and go while we look, and some are not ours to read.
        if grep -qzxF "INNCONF=$1" "$f" 2>/dev/null; then
            echo "$pid"
        fi
    done
}

# --- the instance --------------------------------------------------------------------------

stop_instance() {
    local dir conf innd_pid i
    dir=$(abs_dir "$1"); conf=$dir/etc/inn.conf
    if [ ! -f "$conf" ]; then
        note "no instance in $dir, nothing to stop"
        return 0
    fi
    innd_pid=$(cat "$dir/run/innd.pid" 2>/dev/null || true)
    # The pid file may be stale and its number reused: only a process of this instance counts.
    if [ -n "$innd_pid" ] && instance_pids "$conf" | grep -qx "$innd_pid"; then
        # A clean shutdown lets innd flush the active file and history; it takes innd
        # about 2.5 s to exit after saying yes.
        if runuser -u news -- env INNCONF="$conf" "$NEWSBIN/ctlinnd" -t 10 shutdown "stopped by inn-server.sh" \
            >/dev/null 2>&1; then
            for i in $(seq 150); do
                kill -0 "$innd_pid" 2>/dev/null || break
                sleep 0.1
            done
        else
            note "ctlinnd shutdown failed, terminating innd"
        fi
    fi
    # Readers (nnrpd) outlive innd and keep serving their clients; end them and anything
    # else left of this instance.
    end_instance_processes "$conf" "$dir"
    rm -f "$dir/run/innd.pid"
    note "stopped the instance in $dir"
}

# Key: value lines of inn.conf that point the copy of /etc/news into DIR.
write_inn_conf() {
    local dir=$1 port=$2 conf=$1/etc/inn.conf
    local keys="domain port bindaddress bindaddress6 nnrpdflags nnrpdloadlimit doinnwatch
        patharchive patharticles pathdb pathetc pathfilter pathhttp pathincoming pathlog
        pathoutgoing pathoverview pathrun pathspool pathtmp"
    local k
    for k in $keys; do
        sed -i "/^[[:space:]]*$k:/d" "$conf"
    done
    # Only bindaddress is set, so innd opens no IPv6 socket: CI machines may lack ::1.
    cat >>"$conf" <<EOF

# Private instance of inn-server.sh
domain:          localdomain
port:            $port
bindaddress:     127.0.0.1
nnrpdflags:      "-n"
nnrpdloadlimit:  0
doinnwatch:      false
patharchive:     $dir/spool/archive
patharticles:    $dir/spool/articles
pathdb:          $dir/db
pathetc:         $dir/etc
pathfilter:      $dir/etc/filter
pathhttp:        $dir/http
pathincoming:    $dir/spool/incoming
pathlog:         $dir/log
pathoutgoing:    $dir/spool/outgoing
pathoverview:    $dir/spool/overview
pathrun:         $dir/run
pathspool:       $dir/spool
pathtmp:         $dir/spool/incoming/tmp
EOF
}

write_etc() {
    local dir=$1 port=$2
    cp -a /etc/news "$dir/etc"
    write_inn_conf "$dir" "$port"
    # No peers: every connection is a reader, so LIST and GROUP work without MODE READER.
    cat >"$dir/etc/incoming.conf" <<'EOF'
streaming: true
max-connections: 8
EOF
    cat >"$dir/etc/readers.conf" <<'EOF'
auth "loopback" {
    hosts: "127.0.0.1, ::1, stdin"
    default: "<localhost>"
}
access "loopback" {
    users: "<localhost>"
    newsgroups: "*"
    access: RPA
}
EOF
    # The shipped tradspool method cannot store alt.test and alt.test.1 side by side.
    cat >"$dir/etc/storage.conf" <<'EOF'
method timehash {
    newsgroups: *
    class: 0
}
EOF
    # Only the local site: the shipped controlchan feed would start a Perl helper for nothing.
    printf 'ME:!*/!local::\n' >"$dir/etc/newsfeeds"
}

# Writes db/active, db/newsgroups, db/active.times and the list of articles to post
# (NAME<TAB>COUNT) from the groups file; rejects what INN would choke on.
write_groups() {
    local dir=$1 groups=$2
    awk -F '\t' -v db="$dir/db" -v posts="$dir/posts.tsv" -v now="$(date +%s)" '
        function fail(msg) { printf "inn-server: %s line %d: %s\n", FILENAME, FNR, msg > "/dev/stderr"; bad = 1; exit 1 }
        /^[[:space:]]*$/ || /^#/ { next }
        {
            sub(/\r$/, "")
            name = $1; desc = $2; n = $3
            if (NF > 3) fail("more than three fields")
            if (name == "" || name ~ /[[:space:][:cntrl:],]/) fail("bad group name \"" name "\"")
            if (name in seen) fail("group " name " twice")
            seen[name] = 1
            if (n == "") n = 0
            if (n !~ /^[0-9]+$/) fail("ARTICLES is not a number: \"" n "\"")
            flag = (name == "control" || name ~ /^control\./ || name == "junk") ? "n" : "y"
            if (flag == "n" && n > 0) fail(name " takes no postings")
            printf "%s 0000000000 0000000001 %s\n", name, flag > (db "/active")
            if (desc != "") printf "%s\t%s\n", name, desc > (db "/newsgroups")
            printf "%s %d news@localdomain\n", name, now > (db "/active.times")
            if (n > 0) printf "%s\t%d\n", name, n > posts
            groups++; articles += n
        }
        END {
            if (bad) exit 1
            # innd exits at once, silently without syslog, when one of these is missing.
            if (!("control" in seen) || !("control.cancel" in seen) || !("junk" in seen)) {
                print "inn-server: innd needs the groups control, control.cancel and junk in " FILENAME > "/dev/stderr"
                exit 1
            }
            printf "%d %d\n", groups, articles
        }' "$groups"
}

# Posts the articles listed in DIR/posts.tsv over one NNTP connection, as a newsreader
# would, so that every count the server reports comes from real stored articles.
post_articles() {
    local port=$1 list=$2 name n i line art count
    exec 3<>"/dev/tcp/127.0.0.1/$port" || die "cannot connect to port $port to post"
    reply() {
        IFS= read -r -t 10 line <&3 || die "no reply from the server while posting to $name"
        line=${line%$'\r'}
        case "$line" in "$1"*) ;; *) die "posting to $name: expected $1, got: $line" ;; esac
    }
    name="(greeting)"; reply 200
    printf 'MODE READER\r\n' >&3; reply 200
    while IFS="$(printf '\t')" read -r name n; do
        for i in $(seq "$n"); do
            printf 'POST\r\n' >&3; reply 340
            # One write for the whole article: in pieces, Nagle's algorithm holds the
            # second piece for nnrpd's delayed acknowledgement, 40 ms per article.
            printf -v art 'From: Kestrum Tests <tests@example.com>\r\nNewsgroups: %s\r\nSubject: Article %d of %d in %s\r\n\r\nArticle %d.\r\n.\r\n' \
                "$name" "$i" "$n" "$name" "$i"
            printf '%s' "$art" >&3
            reply 240
        done
    done <"$list"
    # The server's own view must match before anyone relies on it.
    while IFS="$(printf '\t')" read -r name n; do
        printf 'GROUP %s\r\n' "$name" >&3; reply 211
        count=$(printf '%s\n' "$line" | awk '{ print $2 }')
        [ "$count" = "$n" ] || die "$name holds $count articles after posting $n"
    done <"$list"
    printf 'QUIT\r\n' >&3
    exec 3>&-
}

start_instance() {
    local dir port groups summary ngroups narticles t0 t1 t2 deadline line
    dir=$(abs_dir "$1"); port=$2; groups=$3
    check_port PORT "$port"
    [ -r "$groups" ] || die "cannot read groups file $groups"
    case "$dir" in /|/etc|/etc/news|/var/lib/news|/usr|/root|/home) die "refusing to use $dir" ;; esac

    "$HERE/install-deps.sh" inn

    remove_leftover "$dir"
    check_port_free "$port"

    t0=$(now_ms)
    mkdir -p "$dir"
    # innd runs as user news, which a caller's private folder (a mktemp -d, mode 700) keeps
    # out: the instance then lives in a folder of its own in /var/tmp, and DIR links to it.
    if ! runuser -u news -- test -x "$dir"; then
        local real
        real=$(mktemp -d /var/tmp/kestrum-inn.XXXXXX)
        chmod 755 "$real"
        rmdir "$dir" && ln -s "$real" "$dir" || die "cannot link $dir to $real"
        note "$dir is out of reach of user news: the instance lives in $real"
        dir=$real
    fi
    : >"$dir/$MARKER"
    mkdir -p "$dir"/db "$dir"/run "$dir"/log/OLD "$dir"/http \
        "$dir"/spool/articles "$dir"/spool/overview "$dir"/spool/archive \
        "$dir"/spool/outgoing "$dir"/spool/incoming/tmp
    write_etc "$dir" "$port"
    summary=$(write_groups "$dir" "$groups") || die "bad groups file $groups"
    read -r ngroups narticles <<EOF
$summary
EOF
    : >"$dir/db/history"
    chown -R news:news "$dir"
    runuser -u news -- test -x "$dir/db" \
        || die "user news cannot reach $dir: make its parent directories searchable (chmod o+x)"
    (cd "$dir/db" && runuser -u news -- env INNCONF="$dir/etc/inn.conf" "$NEWSBIN/makedbz" -i -o) \
        || die "makedbz failed"

    # innd forks into the background; its output must not hold the caller's pipes open
    # (ctest waits for those to close).
    t1=$(now_ms)
    # From here on a failed start must not leave a server behind.
    STARTING_DIR=$dir
    trap stop_failed_start EXIT
    runuser -u news -- env -i PATH=/usr/bin:/bin HOME="$dir" INNCONF="$dir/etc/inn.conf" \
        "$NEWSBIN/innd" </dev/null >>"$dir/log/innd.out" 2>&1 || die "innd did not start: $(tail -5 "$dir/log/innd.out")"

    # The first greeting came here after 0.3 s for 10,000 groups and 3 s for 100,000 (other
    # machines measured 3 s and 9 s); allow plenty more.
    deadline=$((t1 + 30000 + ngroups * 1000 / 2500))
    until line=$(greeting "$port") && [ "${line#200 }" != "$line" ]; do
        if [ -z "$(instance_pids "$dir/etc/inn.conf")" ]; then
            tail -n 20 "$dir/log/errlog" "$dir/log/news" "$dir/log/innd.out" >&2 2>/dev/null || true
            # innd says why only to syslog; "innd -f" as news shows nothing more either.
            die "innd exited during start-up (logs above, all in $dir/log; its reasons go to syslog)"
        fi
        if [ "$(now_ms)" -gt "$deadline" ]; then
            die "no 200 greeting on port $port within $(((deadline - t1) / 1000)) s (last: ${line:-nothing}); logs in $dir/log"
        fi
        sleep 0.1
    done
    t2=$(now_ms)
    note "innd on 127.0.0.1:$port with $ngroups groups: answered $((t2 - t1)) ms after start ($((t1 - t0)) ms to build $dir)"

    if [ "$narticles" -gt 0 ]; then
        post_articles "$port" "$dir/posts.tsv"
        t1=$(now_ms)
        note "posted $narticles articles in $((t1 - t2)) ms"
    fi
    if [ -n "${4:-}" ]; then
        start_tls_readers "$dir" "$4" "$5"
    fi
    trap - EXIT
}

# --- readers with TLS and logins -----------------------------------------------------------

# Beside innd, two standalone readers of the same instance: implicit TLS (nnrpd -S) on
# TLSPORT and plain text offering STARTTLS on STARTTLSPORT. Both take their readers from
# DIR/etc/readers-tls.conf: without a login only alt.* can be read; user alice (password in
# DIR/tls/alice.password) reads everything. The test CA (DIR/tls/ca.pem) is made here and
# trusted by nothing on the system; the server's certificate names only DNS:localhost, so a
# client that asks for 127.0.0.1 meets the wrong host. DIR/tls/other-ca.pem is a CA that
# issued nothing the server shows.
start_tls_readers() {
    local dir=$1 tlsport=$2 starttlsport=$3 port password i
    local tls=$dir/tls
    [ -n "$dir" ] && [ -d "$dir/etc" ] || die "no instance in '$dir'"
    for port in "$tlsport" "$starttlsport"; do
        case "$port" in ''|*[!0-9]*) die "TLS ports must be numbers: $port" ;; esac
        if port_open "$port"; then die "port $port is already in use"; fi
    done
    mkdir -p "$tls"
    openssl req -x509 -newkey rsa:2048 -nodes -days 2 -subj "/CN=Kestrum Test CA" \
        -keyout "$tls/ca.key" -out "$tls/ca.pem" 2>/dev/null || die "openssl: no test CA"
    openssl req -newkey rsa:2048 -nodes -subj "/CN=localhost" \
        -keyout "$tls/server.key" -out "$tls/server.csr" 2>/dev/null || die "openssl: no server key"
    printf 'subjectAltName=DNS:localhost\n' >"$tls/ext"
    openssl x509 -req -in "$tls/server.csr" -CA "$tls/ca.pem" -CAkey "$tls/ca.key" -CAcreateserial \
        -days 2 -extfile "$tls/ext" -out "$tls/server.pem" 2>/dev/null || die "openssl: no server certificate"
    # A CA that issued nothing of the server's, for clients told to trust only it.
    openssl req -x509 -newkey ec -pkeyopt ec_paramgen_curve:prime256v1 -nodes -days 2 \
        -subj "/CN=Another Test CA" -keyout "$tls/other-ca.key" -out "$tls/other-ca.pem" 2>/dev/null ||
        die "openssl: no other CA"
    # The server shows its whole chain, root included, as many do: a client must not take a
    # root for trusted because the server sent it.
    cat "$tls/server.pem" "$tls/ca.pem" >"$tls/chain.pem"
    password=$(openssl rand -hex 12)
    (umask 077; printf '%s\n' "$password" >"$tls/alice.password")
    printf 'alice:%s\n' "$(openssl passwd -1 "$password")" >"$tls/passwd"
    printf 'tlscafile: %s\ntlscertfile: %s\ntlskeyfile: %s\n' \
        "$tls/ca.pem" "$tls/chain.pem" "$tls/server.key" >>"$dir/etc/inn.conf"
    printf '%s\n' \
        'auth "login" {' '    hosts: "127.0.0.1, ::1"' "    auth: \"ckpasswd -f $tls/passwd\"" \
        '    default: "<anonymous>"' '}' \
        'access "anonymous" {' '    users: "<anonymous>"' '    newsgroups: "alt.*"' '    access: R' '}' \
        'access "alice" {' '    users: "alice"' '    newsgroups: "*"' '    access: RPA' '}' \
        >"$dir/etc/readers-tls.conf"
    chown -R news:news "$tls"
    chown news:news "$dir/etc/readers-tls.conf"
    chmod 600 "$tls/server.key" "$tls/ca.key" "$tls/other-ca.key"
    chmod 644 "$tls/ca.pem" "$tls/other-ca.pem"
    runuser -u news -- env -i PATH=/usr/bin:/bin HOME="$dir" INNCONF="$dir/etc/inn.conf" \
        "$NEWSBIN/nnrpd" -D -b 127.0.0.1 -p "$tlsport" -S -n -c readers-tls.conf \
        </dev/null >>"$dir/log/nnrpd-tls.out" 2>&1 || die "nnrpd -S did not start"
    runuser -u news -- env -i PATH=/usr/bin:/bin HOME="$dir" INNCONF="$dir/etc/inn.conf" \
        "$NEWSBIN/nnrpd" -D -b 127.0.0.1 -p "$starttlsport" -n -c readers-tls.conf \
        </dev/null >>"$dir/log/nnrpd-tls.out" 2>&1 || die "nnrpd (STARTTLS) did not start"
    for port in "$tlsport" "$starttlsport"; do
        for i in $(seq 50); do
            port_open "$port" && break
            sleep 0.1
        done
        port_open "$port" || die "no reader listening on port $port; logs in $dir/log"
    done
    note "readers with TLS on 127.0.0.1:$tlsport (implicit) and :$starttlsport (STARTTLS)"
}

# --- synthetic groups ----------------------------------------------------------------------

# Names look like a real server's (hierarchies of varied depth, digits, plus signs, dashes),
# all distinct; INN's own groups come first because innd needs them.
gen_groups() {
    local n=$1
    case "$n" in ''|*[!0-9]*) die "N must be a number: $n" ;; esac
    printf 'control\tVarious control messages (no posting)\t0\n'
    printf 'control.cancel\tCancel messages (no posting)\t0\n'
    printf 'junk\tUnfiled articles (no posting)\t0\n'
    awk -v n="$n" 'BEGIN {
        split("comp.lang comp.os alt.bin alt.fan rec.arts sci.physics de.comp news.admin misc.misc talk.politics fr.rec", top, " ")
        split("synthetic linux c++ python binaries pictures music chess quantum nntp usenet x-files", mid, " ")
        split("misc moderated d answers announce 2024 tips", tail, " ")
        srand(12345)
        for (i = 1; i <= n; i++) {
            t = top[1 + int(rand() * 11)]; m = mid[1 + int(rand() * 12)]
            if (i % 3 == 0) name = t "." m i
            else if (i % 3 == 1) name = t "." m "." tail[1 + int(rand() * 7)] i
            else name = t "." m i "." tail[1 + int(rand() * 7)]
            desc = (i % 10 == 0) ? "Synthetic group number " i " about " m "." : ""
            printf "%s\t%s\t0\n", name, desc
        }
    }'
}

[ $# -ge 1 ] || usage
cmd=$1; shift
case "$cmd" in
    start) [ $# -eq 3 ] || [ $# -eq 5 ] || usage; need_root start "$@"; start_instance "$@" ;;
    stop) [ $# -eq 1 ] || usage; need_root stop "$@"; stop_instance "$1" ;;
    gen) [ $# -eq 1 ] || usage; gen_groups "$1" ;;
    *) usage ;;
esac

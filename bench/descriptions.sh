#!/bin/bash
# kestrum-find --in-descriptions TEXT (the whole LIST NEWSGROUPS, then every group's count,
# matched here) against a plain search for every group (kestrum-find ''), on the scripted
# server (bench/scripted_server.cpp: every tenth group described) over loopback. Runs
# alternate, after one warm-up of each (the server builds each listing once); each figure is
# the median of REPEATS runs, output to a pipe, as tsv.
#
# Run by hand (not in CI): bench/descriptions.sh [KESTRUM_FIND] [REPEATS] [GROUPS] [TEXT]
#   KESTRUM_FIND  default build/src/cli/kestrum-find
#   REPEATS       default 7
#   GROUPS        default 100000
#   TEXT          default ABOUT?COMP.LANG (in descriptions only, in another case)
#   WAYS          environment, default "fast estimated": the fast way (LIST COUNTS) and the
#                 estimated way (--estimated: LIST ACTIVE, GROUP)
#   DESCRIBED     environment, default "tenth all": every tenth group described, then every
#                 group (LIST NEWSGROUPS then as long as the counts' listing)
set -eu

HERE=$(cd "$(dirname "$0")" && pwd)
ROOT=$(dirname "$HERE")
FIND=${1:-$ROOT/build/src/cli/kestrum-find}
REPEATS=${2:-7}
NGROUPS=${3:-100000}
TEXT=${4:-ABOUT?COMP.LANG}

. "$HERE/common.sh"
[ -x "$FIND" ] || die "no kestrum-find at $FIND (build it, or pass its path)"

WORK=$(mktemp -d /tmp/kestrum-descriptions.XXXXXX)
SERVER_PID=
cleanup() {
    [ -z "$SERVER_PID" ] || { kill "$SERVER_PID" 2>/dev/null || true; wait "$SERVER_PID" 2>/dev/null || true; }
    rm -rf "$WORK"
}
trap cleanup EXIT

g++ -O2 -std=c++20 -o "$WORK/scripted_server" "$HERE/scripted_server.cpp"
start_server() { # [--all-described]
    if [ -n "$SERVER_PID" ]; then
        kill "$SERVER_PID" 2>/dev/null || true
        wait "$SERVER_PID" 2>/dev/null || true
    fi
    rm -f "$WORK/server.out"
    "$WORK/scripted_server" 0 "$NGROUPS" "$@" >"$WORK/server.out" &
    SERVER_PID=$!
    for _ in $(seq 100); do grep -q ready "$WORK/server.out" 2>/dev/null && break; sleep 0.1; done
    PORT=$(awk '$1 == "ready" { print $2 }' "$WORK/server.out")
    [ -n "$PORT" ] || die "the scripted server did not start"
}

seconds() { # seconds one run takes, output discarded
    local t0 t1
    t0=$(date +%s%N)
    "$@" >/dev/null
    t1=$(date +%s%N)
    awk -v ns="$((t1 - t0))" 'BEGIN { printf "%.4f", ns / 1e9 }'
}

echo "$NGROUPS groups, median of $REPEATS alternating runs (min-max in brackets):"
for described in ${DESCRIBED:-tenth all}; do
if [ "$described" = all ]; then start_server --all-described; else start_server; fi
echo " $described of the groups described:"
for way in ${WAYS:-fast estimated}; do
    base=("$FIND" --server 127.0.0.1 --port "$PORT" --profile /nonexistent/kestrum.ini --format tsv)
    [ "$way" = estimated ] && base+=(--estimated)
    plain=("${base[@]}" '')
    described=("${base[@]}" --in-descriptions "$TEXT")
    rows_plain=$("${plain[@]}" | wc -l)
    rows_described=$("${described[@]}" | wc -l)
    [ "$rows_described" -gt 0 ] || die "--in-descriptions $TEXT found no group"
    # Every row found holds TEXT in its description, not in its name: the case is folded.
    if "${described[@]}" | awk -F'\t' -v t="$TEXT" 'BEGIN { gsub(/\?/, ".", t); t = tolower(t) }
        tolower($3) !~ t { bad = 1 } END { exit !bad }'; then
        die "--in-descriptions $TEXT gave a row without TEXT in its description"
    fi
    t_plain=()
    t_described=()
    for _ in $(seq "$REPEATS"); do
        t_plain+=("$(seconds "${plain[@]}")")
        t_described+=("$(seconds "${described[@]}")")
    done
    awk -v way="$way" -v np="$rows_plain" -v nd="$rows_described" -v text="$TEXT" \
        -v a="$(median "${t_plain[@]}")" -v b="$(median "${t_described[@]}")" \
        -v sa="$(spread "${t_plain[@]}")" -v sb="$(spread "${t_described[@]}")" 'BEGIN {
        printf "  %-9s '"''"' %6d rows %7.3f s [%s]; --in-descriptions %s %5d rows %7.3f s [%s]; ratio %.2f\n",
            way, np, a, sa, text, nd, b, sb, b / a
    }'
done
done

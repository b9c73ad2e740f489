#!/bin/bash
# kestrum-find's fast search of every group against a bare reader doing the same one LIST
# COUNTS, on the scripted server (bench/scripted_server.cpp: the listing sent at once from
# memory) with 100,000 and 1,000,000 groups; and kestrum-find's peak memory against the
# listing's size. Runs alternate; each figure is the median of REPEATS runs. Wall time is
# what counts; CPU time (user + system) is shown too, since it holds steady on a busy machine.
#
# Run by hand (not in CI): bench/scale.sh [KESTRUM_FIND] [REPEATS] [PORT]
#   KESTRUM_FIND  default build/src/cli/kestrum-find
#   REPEATS       default 7
#   PORT          default 0: a free port the server picks
set -eu

HERE=$(cd "$(dirname "$0")" && pwd)
ROOT=$(dirname "$HERE")
FIND=${1:-$ROOT/build/src/cli/kestrum-find}
REPEATS=${2:-7}
PORT_ASKED=${3:-0}

. "$HERE/common.sh"
[ -x "$FIND" ] || die "no kestrum-find at $FIND (build it, or pass its path)"

WORK=$(mktemp -d /tmp/kestrum-scale.XXXXXX)
SERVER_PID=""
cleanup() {
    if [ -n "$SERVER_PID" ]; then kill "$SERVER_PID" 2>/dev/null || true; wait "$SERVER_PID" 2>/dev/null || true; fi
    rm -rf "$WORK"
}
trap cleanup EXIT

for tool in scripted_server bare_client timed; do
    g++ -O2 -std=c++20 -o "$WORK/$tool" "$HERE/$tool.cpp"
done

# "wall cpu peak_kb" of one run, output discarded (bench/timed.cpp: to the microsecond).
measure() { "$WORK/timed" "$@"; }

bench_groups() {
    local n=$1 bytes rows line
    local -a w_find=() c_find=() m_find=() w_bare=() c_bare=()
    "$WORK/scripted_server" "$PORT_ASKED" "$n" >"$WORK/server.out" &
    SERVER_PID=$!
    for _ in $(seq 100); do grep -q ready "$WORK/server.out" 2>/dev/null && break; sleep 0.1; done
    PORT=$(awk '$1 == "ready" { print $2 }' "$WORK/server.out")
    [ -n "$PORT" ] || die "the scripted server did not start"
    local -a find=("$FIND" --server 127.0.0.1 --port "$PORT" --profile /nonexistent/kestrum.ini
        --timeout 10000 --counts --format tsv '')
    # Untimed: the server builds its listing; both sides must see every group.
    read -r bytes lines < <("$WORK/bare_client" "$PORT")
    rows=$("${find[@]}" | wc -l)
    [ "$rows" -eq "$((n + 3))" ] || die "kestrum-find listed $rows groups of $((n + 3))"
    [ "$lines" -eq "$((n + 3))" ] || die "the bare reader read $lines lines of $((n + 3))"
    for _ in $(seq "$REPEATS"); do
        read -r w c m < <(measure "${find[@]}")
        w_find+=("$w"); c_find+=("$c"); m_find+=("$m")
        read -r w c m < <(measure "$WORK/bare_client" "$PORT")
        w_bare+=("$w"); c_bare+=("$c")
    done
    local wf wb cf cb mf wf_lo wf_hi wb_lo wb_hi
    wf=$(median "${w_find[@]}"); wb=$(median "${w_bare[@]}")
    read -r wf_lo wf_hi < <(spread "${w_find[@]}")
    read -r wb_lo wb_hi < <(spread "${w_bare[@]}")
    cf=$(median "${c_find[@]}"); cb=$(median "${c_bare[@]}")
    mf=$(median "${m_find[@]}")
    echo "scripted server, $n groups ($bytes bytes of LIST COUNTS), median of $REPEATS (wall: smallest-largest):"
    awk -v wf="$wf" -v wb="$wb" -v cf="$cf" -v cb="$cb" -v mf="$mf" -v bytes="$bytes" \
        -v wf_lo="$wf_lo" -v wf_hi="$wf_hi" -v wb_lo="$wb_lo" -v wb_hi="$wb_hi" 'BEGIN {
        printf "  kestrum-find  %7.4f s wall (%.4f-%.4f)  %6.3f s cpu\n", wf, wf_lo, wf_hi, cf
        printf "  bare reader   %7.4f s wall (%.4f-%.4f)  %6.3f s cpu\n", wb, wb_lo, wb_hi, cb
        printf "  ratio         %7.2f wall    %6.2f cpu\n", wf / wb, cf / cb
        printf "  kestrum-find peak memory %.1f MB = %.2f x the listing (%.1f MB)\n",
               mf / 1024, mf * 1024 / bytes, bytes / 1048576
    }'
    kill "$SERVER_PID"; wait "$SERVER_PID" 2>/dev/null || true
    SERVER_PID=""
}

bench_groups 100000
bench_groups 1000000

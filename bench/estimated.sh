#!/bin/bash
# kestrum-find --estimated (LIST ACTIVE, then one GROUP per group) against a reference
# client that pipelines the same GROUP commands (bench/pipelined_client.cpp), on the
# scripted server (bench/scripted_server.cpp, which answers CAPABILITIES with VERSION 2)
# through a proxy adding DELAY ms each way (bench/delay_proxy.cpp), and on plain loopback.
# Runs alternate; each figure is the median of REPEATS runs.
#
# Run by hand (not in CI): bench/estimated.sh [KESTRUM_FIND] [REPEATS] [PORT] [DELAY]
#   KESTRUM_FIND  default build/src/cli/kestrum-find
#   REPEATS       default 5
#   PORT          default 0: free ports the server and the proxy pick (else the proxy
#                 listens on PORT + 1)
#   DELAY         default 10 (ms each way: a 20 ms round trip)
#   SIZES         environment, default "112 9003": server sizes, one GROUP command per group
set -eu

HERE=$(cd "$(dirname "$0")" && pwd)
ROOT=$(dirname "$HERE")
FIND=${1:-$ROOT/build/src/cli/kestrum-find}
REPEATS=${2:-5}
PORT_ASKED=${3:-0}
DELAY=${4:-10}
PROXY_ASKED=$((PORT_ASKED == 0 ? 0 : PORT_ASKED + 1))

. "$HERE/common.sh"
[ -x "$FIND" ] || die "no kestrum-find at $FIND (build it, or pass its path)"

WORK=$(mktemp -d /tmp/kestrum-estimated.XXXXXX)
PIDS=()
stop_all() {
    local pid
    for pid in "${PIDS[@]}"; do kill "$pid" 2>/dev/null || true; wait "$pid" 2>/dev/null || true; done
    PIDS=()
}
cleanup() { stop_all; rm -rf "$WORK"; }
trap cleanup EXIT

for tool in scripted_server delay_proxy pipelined_client; do
    g++ -O2 -std=c++20 -o "$WORK/$tool" "$HERE/$tool.cpp"
done

# Waits for "ready PORT" in a file and prints the PORT.
wait_ready() {
    for _ in $(seq 100); do
        grep -q ready "$1" 2>/dev/null && { awk '$1 == "ready" { print $2 }' "$1"; return 0; }
        sleep 0.1
    done
    die "$1 not ready"
}
seconds() { # seconds one run takes, output discarded
    local t0 t1
    t0=$(date +%s%N)
    "$@" >/dev/null
    t1=$(date +%s%N)
    awk -v ns="$((t1 - t0))" 'BEGIN { printf "%.4f", ns / 1e9 }'
}

compare() { # label port
    local label=$1 port=$2 rows replies
    local -a t_find=() t_ref=()
    local -a find=("$FIND" --server 127.0.0.1 --port "$port" --profile /nonexistent/kestrum.ini
        --timeout 10000 --estimated --format tsv '')
    rows=$("${find[@]}" | wc -l)
    replies=$("$WORK/pipelined_client" "$port" '')
    [ "$rows" -eq "$replies" ] || die "kestrum-find gave $rows rows, the reference $replies"
    for _ in $(seq "$REPEATS"); do
        t_find+=("$(seconds "${find[@]}")")
        t_ref+=("$(seconds "$WORK/pipelined_client" "$port" '')")
    done
    awk -v label="$label" -v n="$rows" -v a="$(median "${t_find[@]}")" -v b="$(median "${t_ref[@]}")" 'BEGIN {
        printf "  %-22s %5d groups: kestrum-find %7.3f s, pipelined reference %7.3f s, ratio %.2f\n", label, n, a, b, a / b
    }'
}

echo "estimated way, median of $REPEATS:"
for n in ${SIZES:-112 9003}; do
    "$WORK/scripted_server" "$PORT_ASKED" "$n" >"$WORK/server.out" &
    PIDS+=($!)
    PORT=$(wait_ready "$WORK/server.out")
    "$WORK/delay_proxy" "$PROXY_ASKED" "$PORT" "$DELAY" >"$WORK/proxy.out" &
    PIDS+=($!)
    PROXY_PORT=$(wait_ready "$WORK/proxy.out")
    compare "$((2 * DELAY)) ms round trip" "$PROXY_PORT"
    compare "plain loopback" "$PORT"
    stop_all
done

#!/bin/sh
# kestrum-find against servers that never stop (bench/hostile_server.py): how long until it
# gives up, and its peak memory (maximum resident set, from /usr/bin/time).
#   bench/hostile.sh BUILD [PORT]        (PORT: a free port on 127.0.0.1, default 11302)
set -eu
BUILD=$1
PORT=${2:-11302}
HERE=$(cd "$(dirname "$0")" && pwd)
for mode in line listing groups many drip; do
    python3 "$HERE/hostile_server.py" "$PORT" "$mode" &
    server=$!
    i=0
    until ss -ltn | grep -q "127.0.0.1:$PORT "; do
        i=$((i + 1)); [ $i -gt 100 ] && break; sleep 0.1
    done
    extra=""
    [ "$mode" = drip ] && extra="--max-time 3"
    /usr/bin/time -f "$mode: %e s, peak memory %M KiB, exit %x" \
        "$BUILD/src/cli/kestrum-find" --server 127.0.0.1 --port "$PORT" --profile /nonexistent $extra >/dev/null || true
    kill "$server" 2>/dev/null || true
    wait "$server" 2>/dev/null || true
done

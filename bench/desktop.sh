#!/bin/bash
# The desktop program's Find on 100,000 rows against kestrum-find's same search, and the
# memory each needs: the program on real widgets under Xvfb (bench/desktop_bench.cpp), the
# server the scripted one (bench/scripted_server.cpp) or a private INN. Runs alternate; each
# figure is the median of REPEATS runs.
#
# Run by hand (not in CI), after: cmake --build BUILD --target desktop_bench kestrum-find
#   bench/desktop.sh [BUILD] [REPEATS] [PORT]
#   BUILD    default build
#   REPEATS  default 5
#   PORT     default 0: a free port the server picks
#   GROUPS_N environment, default 100000
#   SERVER   environment: scripted (default) or inn (as root: INN with GROUPS_N groups of
#            scripts/inn-server.sh gen, on PORT or a free one in 21190-21290)
set -eu

HERE=$(cd "$(dirname "$0")" && pwd)
ROOT=$(dirname "$HERE")
BUILD=${1:-$ROOT/build}
REPEATS=${2:-5}
PORT_ASKED=${3:-0}
N=${GROUPS_N:-100000}
SERVER_KIND=${SERVER:-scripted}
INN=$ROOT/scripts/inn-server.sh
BENCH=$BUILD/bench/desktop_bench
FIND=$BUILD/src/cli/kestrum-find

. "$HERE/common.sh"
[ -x "$BENCH" ] || die "no $BENCH (cmake --build $BUILD --target desktop_bench)"
[ -x "$FIND" ] || die "no $FIND"
command -v Xvfb >/dev/null || die "needs Xvfb"

case "$SERVER_KIND" in
scripted) ;;
inn) [ "$(id -u)" -eq 0 ] || die "SERVER=inn needs root: it starts INN" ;;
*) die "SERVER is scripted or inn" ;;
esac

WORK=$(mktemp -d /tmp/kestrum-desktop.XXXXXX)
chmod 755 "$WORK" # innd runs as news and must reach its directory inside
PIDS=()
INN_DIR=""
cleanup() {
    local pid
    for pid in "${PIDS[@]}"; do kill "$pid" 2>/dev/null || true; wait "$pid" 2>/dev/null || true; done
    if [ -n "$INN_DIR" ]; then "$INN" stop "$INN_DIR" >/dev/null 2>&1 || true; fi
    rm -rf "$WORK"
}
trap cleanup EXIT

g++ -O2 -std=c++20 -o "$WORK/scripted_server" "$HERE/scripted_server.cpp"
g++ -O2 -std=c++20 -o "$WORK/timed" "$HERE/timed.cpp"
if [ "$SERVER_KIND" = inn ]; then
    PORT=$PORT_ASKED
    [ "$PORT" != 0 ] || PORT=$(free_port)
    "$INN" gen "$N" >"$WORK/groups.tsv"
    INN_DIR=$WORK/inn
    "$INN" start "$INN_DIR" "$PORT" "$WORK/groups.tsv" >/dev/null
    ROWS_EXPECTED=$(wc -l <"$WORK/groups.tsv")
    echo "ready $PORT" >"$WORK/server.out"
else
    "$WORK/scripted_server" "$PORT_ASKED" "$N" >"$WORK/server.out" &
    PIDS+=($!)
    ROWS_EXPECTED=$((N + 3))
fi
exec 3>"$WORK/display"
Xvfb -displayfd 3 -screen 0 1280x1024x24 -nolisten tcp >/dev/null 2>&1 &
PIDS+=($!)
exec 3>&-
for _ in $(seq 100); do [ -s "$WORK/display" ] && grep -q ready "$WORK/server.out" && break; sleep 0.1; done
DISPLAY_NUMBER=$(head -n1 "$WORK/display")
PORT=$(awk '$1 == "ready" { print $2 }' "$WORK/server.out")
[ -n "$PORT" ] || die "the scripted server did not start"
[ -n "$DISPLAY_NUMBER" ] || die "Xvfb gave no display"

mkdir -p "$WORK/config" "$WORK/runtime"
chmod 700 "$WORK/runtime"
printf '[Setup]\nServer=127.0.0.1\nPort=%s\nTimeout=10000\nFast=1\n' "$PORT" >"$WORK/config/desktop_bench.INI"

field() { awk -v k="$1" '$1 == k { print $2 }' "$2"; }

run_desktop() {
    DISPLAY=":$DISPLAY_NUMBER" QT_QPA_PLATFORM=xcb XDG_CONFIG_HOME="$WORK/config" \
        XDG_RUNTIME_DIR="$WORK/runtime" "$BENCH" '' >"$WORK/desktop.out" 2>"$WORK/desktop.err" ||
        die "desktop_bench failed: $(tail -n3 "$WORK/desktop.err")"
}
run_find() { # "wall cpu peak_kb" (bench/timed.cpp)
    "$WORK/timed" "$FIND" --server 127.0.0.1 --port "$PORT" \
        --profile /nonexistent/kestrum.ini --timeout 10000 --counts --format tsv '' >"$WORK/find.time"
}

run_find # untimed: the server builds its listing
local_rows=$(field rows <(run_desktop; cat "$WORK/desktop.out"))
[ "$local_rows" -eq "$ROWS_EXPECTED" ] || die "the desktop program showed $local_rows rows of $ROWS_EXPECTED"

declare -a t_desk=() t_find=() per_row=() empty=() after=() peak_desk=() peak_find=()
for _ in $(seq "$REPEATS"); do
    run_desktop
    t_desk+=("$(field find_seconds "$WORK/desktop.out")")
    per_row+=("$(field bytes_per_row "$WORK/desktop.out")")
    empty+=("$(field empty_window_kib "$WORK/desktop.out")")
    after+=("$(field after_search_kib "$WORK/desktop.out")")
    peak_desk+=("$(field peak_kib "$WORK/desktop.out")")
    run_find
    read -r t _ m <"$WORK/find.time"
    t_find+=("$t"); peak_find+=("$m")
done
awk -v n="$ROWS_EXPECTED" -v s="$SERVER_KIND" -v r="$REPEATS" -v td="$(median "${t_desk[@]}")" -v tf="$(median "${t_find[@]}")" \
    -v pr="$(median "${per_row[@]}")" -v e="$(median "${empty[@]}")" -v a="$(median "${after[@]}")" \
    -v pd="$(median "${peak_desk[@]}")" -v pf="$(median "${peak_find[@]}")" 'BEGIN {
    printf "desktop program, %d rows (%s server), median of %d:\n", n, s, r
    printf "  Find in the window   %7.4f s (until the list is painted)\n", td
    printf "  kestrum-find         %7.4f s (whole process)\n", tf
    printf "  ratio                %7.2f\n", td / tf
    printf "  window memory: empty %.1f MB, after the search %.1f MB: %.0f bytes per row\n", e / 1024, a / 1024, pr
    printf "  peak memory: desktop program %.1f MB, kestrum-find %.1f MB (%.2f x)\n", pd / 1024, pf / 1024, pd / pf
}'

# Shell helpers the benches share; sourced, not run.

die() { echo "bench: $*" >&2; exit 1; }

# The middle of the numbers given (the upper middle of an even count).
median() { printf '%s\n' "$@" | sort -g | sed -n "$((($# + 1) / 2))p"; }

# The smallest and the largest of the numbers given, as "MIN MAX": how far the runs spread.
spread() { printf '%s\n' "$@" | sort -g | sed -n '1p;$p' | paste -sd ' '; }

# A loopback port in 21190-21290 nothing listens on.
free_port() {
    local p
    for p in $(seq 21190 21290); do
        (exec 3<>"/dev/tcp/127.0.0.1/$p") 2>/dev/null || { echo "$p"; return 0; }
    done
    die "no free port in 21190-21290"
}

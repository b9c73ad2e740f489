#!/bin/sh
# Builds the libFuzzer targets (clang, AddressSanitizer, UndefinedBehaviorSanitizer) and runs
# each from its seed corpus in fuzz/corpus for KESTRUM_FUZZ_TIME seconds (default 30: six
# targets, about 3 minutes besides the build). Prints the executions of each target; exits
# non-zero on any finding, whose input is kept as BUILD/fuzz-TARGET-crash-* (turn it into a
# regular test).
#   scripts/fuzz.sh            (KESTRUM_FUZZ_BUILD: build folder, default build-fuzz)
set -eu

ROOT=$(cd "$(dirname "$0")/.." && pwd)
BUILD=${KESTRUM_FUZZ_BUILD:-$ROOT/build-fuzz}
SECONDS_EACH=${KESTRUM_FUZZ_TIME:-30}

"$ROOT/scripts/install-deps.sh" fuzz
cmake -S "$ROOT" -B "$BUILD" -G Ninja -DCMAKE_CXX_COMPILER=clang++-16 -DCMAKE_BUILD_TYPE=RelWithDebInfo -DKESTRUM_FUZZ=ON >/dev/null
TARGETS="search count profile netrc options writers"
# shellcheck disable=SC2086
cmake --build "$BUILD" -j2 --target $(for t in $TARGETS; do printf 'fuzz_%s ' "$t"; done)

failed=0
for target in $TARGETS; do
    # A scratch copy of the seeds: what the fuzzer adds stays out of the tree.
    corpus="$BUILD/corpus-$target"
    mkdir -p "$corpus"
    cp "$ROOT/fuzz/corpus/$target/"* "$corpus/"
    log="$BUILD/fuzz-$target.log"
    if "$BUILD/fuzz/fuzz_$target" -max_total_time="$SECONDS_EACH" -print_final_stats=1 \
        -artifact_prefix="$BUILD/fuzz-$target-" "$corpus" >"$log" 2>&1; then
        runs=$(sed -n 's/^stat::number_of_executed_units: *//p' "$log")
        echo "fuzz $target: $runs executions in ${SECONDS_EACH} s, no findings"
    else
        failed=1
        echo "fuzz $target: FINDING (see $log)"
        grep -E "ERROR|SUMMARY|Test unit written" "$log" | head -5
    fi
done
exit $failed

#!/bin/sh
# How much of the code the fuzz targets' seed corpora reach: builds the targets with clang's
# source-based coverage (besides their sanitizers), runs each once over its corpus
# (-runs=0: every seed, no fuzzing), and prints llvm-cov's regions, lines and branches covered,
# per target (over the files of src/ in it) and per file for all targets together.
#   scripts/fuzz-coverage.sh [CORPUS]   (CORPUS: a folder with one folder per target, default
#                                        fuzz/corpus; KESTRUM_COVERAGE_BUILD: build folder,
#                                        default build-fuzz-coverage)
# A corpus a fuzzer has grown (build-fuzz/corpus-TARGET) can be measured the same way.
set -eu

ROOT=$(cd "$(dirname "$0")/.." && pwd)
BUILD=${KESTRUM_COVERAGE_BUILD:-$ROOT/build-fuzz-coverage}
CORPUS=$(cd "${1:-$ROOT/fuzz/corpus}" && pwd)
LLVM=/usr/lib/llvm-16/bin

"$ROOT/scripts/install-deps.sh" fuzz-coverage
COVERAGE="-fprofile-instr-generate -fcoverage-mapping"
cmake -S "$ROOT" -B "$BUILD" -G Ninja -DCMAKE_CXX_COMPILER=clang++-16 -DCMAKE_BUILD_TYPE=RelWithDebInfo -DKESTRUM_FUZZ=ON \
    -DCMAKE_CXX_FLAGS="$COVERAGE" -DCMAKE_EXE_LINKER_FLAGS="$COVERAGE" >/dev/null

# The targets: those with a corpus and a fuzzer source.
targets=""
for dir in "$CORPUS"/*/; do
    target=$(basename "$dir")
    [ -n "$(ls "$ROOT/fuzz/" | grep -ix "${target}Fuzzer.cpp")" ] && targets="$targets $target"
done
# shellcheck disable=SC2086
cmake --build "$BUILD" -j2 --target $(for t in $targets; do printf 'fuzz_%s ' "$t"; done) >/dev/null

# Our code only: the fuzz targets and the socket stand-in are the measuring instrument.
sources=$(cd "$ROOT" && find src/nntp src/cli src/kit/sys -maxdepth 1 -name '*.cpp' | sort | sed "s|^|$ROOT/|")
profiles=""
objects=""
printf '%-10s %22s %22s %22s\n' target "regions" "lines" "branches"
for target in $targets; do
    rm -f "$BUILD/cov-$target".*
    LLVM_PROFILE_FILE="$BUILD/cov-$target.%p.profraw" "$BUILD/fuzz/fuzz_$target" -runs=0 \
        "$CORPUS/$target" >"$BUILD/cov-$target.log" 2>&1
    "$LLVM/llvm-profdata" merge -sparse "$BUILD/cov-$target".*.profraw -o "$BUILD/cov-$target.profdata"
    # shellcheck disable=SC2086
    "$LLVM/llvm-cov" report "$BUILD/fuzz/fuzz_$target" -instr-profile="$BUILD/cov-$target.profdata" $sources |
        awk -v t="$target" '$1 == "TOTAL" {
            printf "%-10s %9s/%-5s %6s %9s/%-5s %6s %9s/%-5s %6s\n", t,
                $2 - $3, $2, $4, $8 - $9, $8, $10, $11 - $12, $11, $13 }'
    profiles="$profiles $BUILD/cov-$target.profdata"
    if [ -z "$objects" ]; then objects="$BUILD/fuzz/fuzz_$target"; else objects="$objects -object $BUILD/fuzz/fuzz_$target"; fi
done

# Per file, every target's runs together.
# shellcheck disable=SC2086
"$LLVM/llvm-profdata" merge -sparse $profiles -o "$BUILD/cov-all.profdata"
echo
printf '%-32s %22s %22s %22s\n' file "regions" "lines" "branches"
# shellcheck disable=SC2086
"$LLVM/llvm-cov" report $objects -instr-profile="$BUILD/cov-all.profdata" $sources |
    awk '$1 ~ /\.cpp$|^TOTAL$/ && NF >= 13 {
        printf "%-32s %9s/%-5s %6s %9s/%-5s %6s %9s/%-5s %6s\n", $1,
            $2 - $3, $2, $4, $8 - $9, $8, $10, $11 - $12, $11, $13 }'
echo "(covered/total, percent; HTML: $LLVM/llvm-cov show ... -format=html, profile $BUILD/cov-all.profdata)"

#!/bin/sh
# Builds the whole project once more with AddressSanitizer (LeakSanitizer included) and
# UndefinedBehaviorSanitizer (-DKESTRUM_SANITIZE=ON) and runs the whole test suite on it. Every
# report fails the run, also one from a program a test started and whose exit status it does
# not look at: the reports go to files, which are shown at the end.
# Usage: scripts/test-sanitize.sh [ctest arguments]
# Environment: KESTRUM_SANITIZE_BUILD (build folder, default build-asan),
# KESTRUM_SANITIZE_CMAKE_ARGS (e.g. -DKESTRUM_INN_TEST_PORT=N), passed to the build.
set -eu

ROOT=$(cd "$(dirname "$0")/.." && pwd)
. "$ROOT/scripts/common.sh"
BUILD=${KESTRUM_SANITIZE_BUILD:-$ROOT/build-asan}

"$ROOT/scripts/install-deps.sh" build inn qt package secrets

# shellcheck disable=SC2086
cmake -S "$ROOT" -B "$BUILD" -DCMAKE_BUILD_TYPE=RelWithDebInfo -DKESTRUM_WITH_QT=ON -DKESTRUM_WITH_TESTS=ON \
    -DKESTRUM_SANITIZE=ON ${KESTRUM_SANITIZE_CMAKE_ARGS:-}
cmake --build "$BUILD" -j2

REPORTS="$BUILD/sanitizer-reports"
rm -rf "$REPORTS"
mkdir -p "$REPORTS"
chmod 1777 "$REPORTS" # programs run as another user (news) may report too
# Leaks inside the libraries we use, each with its reason, are in tests/sanitizer/lsan.supp;
# never our own code.
export ASAN_OPTIONS="log_path=$REPORTS/asan:detect_leaks=1:strict_string_checks=1:detect_stack_use_after_return=1:check_initialization_order=1"
export LSAN_OPTIONS="suppressions=$ROOT/tests/sanitizer/lsan.supp:print_suppressions=0"
export UBSAN_OPTIONS="log_path=$REPORTS/ubsan:print_stacktrace=1:halt_on_error=1"

status=0
(cd "$BUILD" && $SUDO_ENV ctest --output-on-failure --timeout 900 "$@") || status=$?

if [ -n "$(ls -A "$REPORTS")" ]; then
    for report in "$REPORTS"/*; do
        echo "=== $report"
        cat "$report"
    done
    echo "test-sanitize: the sanitizers reported $(ls "$REPORTS" | wc -l) time(s), see above" >&2
    [ $status -ne 0 ] || status=1
fi
exit $status

#!/bin/sh
# Installs what is missing, builds rxmt and its tests with AddressSanitizer and
# UndefinedBehaviorSanitizer, and runs the whole suite (in parallel; the
# end-to-end cases each run in a private network namespace of their own).
# Then builds the fuzz targets with clang in a configuration of their own and
# runs each briefly over its seeds (CTest label "fuzz").
set -e
here=$(cd "$(dirname "$0")" && pwd)
"$here/tools/deps.sh"
build="$here/build-test"
fuzz="$here/build-fuzz"
cmake -S "$here" -B "$build" -DRXMT_TESTS=ON -DRXMT_SANITIZE=ON -DCMAKE_BUILD_TYPE=Debug >/dev/null
cmake --build "$build" -j"$(nproc)"
CC=clang CXX=clang++ cmake -S "$here" -B "$fuzz" -DRXMT_FUZZ=ON >/dev/null
cmake --build "$fuzz" -j"$(nproc)"
# The simulated receivers are Python programs: run them with the system's
# python3 (installed above), not a wrapper earlier in PATH, which can take
# seconds to start under load.
export PATH="/usr/bin:/bin:$PATH"
export ASAN_OPTIONS=detect_leaks=1:abort_on_error=1
export UBSAN_OPTIONS=print_stacktrace=1:halt_on_error=1
jobs=$(( $(nproc) * 4 ))
status=0
(cd "$build" && ctest --output-on-failure -j"$jobs" "$@") || status=1
# One fuzz target per core: each keeps a core busy for its whole run.
(cd "$fuzz" && ctest --output-on-failure -j"$(nproc)" "$@") || status=1
exit $status

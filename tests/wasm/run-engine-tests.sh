#!/usr/bin/env bash
# Builds the engine tests with emscripten and runs them under Node on the real files of a temporary
# folder, leaving out those tests/wasm/excluded-tests.txt names; then checks that every other test
# of the native build ran and passed. Exits non-zero on any failure.
#
# NATIVE_ENGINE_TESTS: a native engine_tests to take the list from (else one is built here).
# EM_CACHE: emscripten's cache of system libraries, if not the package's (then built on first use,
#   e.g. EM_CACHE=build/emscripten-cache).
# JOBS (default 8), WASM_TEST_TIMEOUT in seconds (default 1800: without threads nothing can end a hang).
set -euo pipefail
root=$(cd "$(dirname "$0")/../.." && pwd)
build="$root/build/wasm-tests"
exclusions="$root/tests/wasm/excluded-tests.txt"
jobs=${JOBS:-8}

# emscripten's optimizer needs Debian's acorn; Node 20's own fetch breaks emscripten's loader.
export NODE_PATH=${NODE_PATH:-/usr/share/nodejs}
# Debian's package brings its cache whole and frozen; another cache is filled as libraries are
# needed, on as many processors as the build takes.
if [ -n "${EM_CACHE:-}" ]; then
  EM_CACHE=$(mkdir -p "$EM_CACHE" && cd "$EM_CACHE" && pwd)
  export EM_CACHE EM_FROZEN_CACHE= EMCC_CORES=${EMCC_CORES:-$jobs}
fi
node=(node --no-experimental-fetch)

seconds() { date +%s.%N; }
took() { awk -v a="$1" -v b="$(seconds)" 'BEGIN { printf "%.1f s", b - a }'; }

start=$(seconds)
emcmake cmake -S "$root" -B "$build" -DSORT_SOURCES_ENGINE_ONLY=ON -DCMAKE_BUILD_TYPE=Release >/dev/null
cmake --build "$build" -j"$jobs" --target engine_tests
echo "Built the wasm engine tests in $(took "$start")."

native=${NATIVE_ENGINE_TESTS:-}
if [ -z "$native" ]; then
  cmake -S "$root" -B "$root/build/native-engine-tests" -DSORT_SOURCES_ENGINE_ONLY=ON -DCMAKE_BUILD_TYPE=Debug >/dev/null
  cmake --build "$root/build/native-engine-tests" -j"$jobs" --target engine_tests
  native="$root/build/native-engine-tests/tests/engine_tests"
fi
"$native" --gtest_list_tests >"$build/native-tests.txt"

# The patterns, as ctest passes them too: the first word of each line that is not a comment.
filter=$(grep -v -e '^#' -e '^$' "$exclusions" | awk '{ print $1 }' | paste -sd: -)
results="$build/engine_tests.json"
log="$build/engine_tests.log"
rm -f "$results"
start=$(seconds)
status=0
timeout "${WASM_TEST_TIMEOUT:-1800}" "${node[@]}" "$build/tests/engine_tests.js" --gtest_filter="-$filter" \
  --gtest_output="json:$results" >"$log" 2>&1 || status=$?
echo "Ran the wasm engine tests in $(took "$start") (the whole output is in $log)."
grep -E '^\[(==========|  PASSED  |  FAILED  |  SKIPPED )\]' "$log" || true
if [ ! -f "$results" ]; then
  tail -n 40 "$log"
  echo "The wasm engine tests ended before they reported (exit status $status)."
  exit 1
fi
compared=0
"${node[@]}" "$root/tests/wasm/compare-with-native.js" "$build/native-tests.txt" "$exclusions" "$results" || compared=$?
if [ "$status" -ne 0 ] || [ "$compared" -ne 0 ]; then
  echo "The wasm engine tests failed (exit status $status)."
  exit 1
fi

#!/usr/bin/env bash
# Installs what is missing, builds the Linux program, the browser page and the Windows .exe, and
# runs every test: engine, window, page (headless Chromium and Firefox ESR, WebKitGTK on Xvfb) and
# benchmark smoke tests on Linux; the engine tests compiled to WebAssembly under Node; the engine tests again under
# AddressSanitizer and UndefinedBehaviorSanitizer, and under ThreadSanitizer; the fuzzer for a
# bounded time; the engine and window tests of the Windows build under Wine; then a release made
# from the work tree (scripts/release.sh), each of its artifacts tried as a user would.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
build="$root/build"
jobs=$(nproc)
"$root/scripts/install-dependencies.sh"

step() { printf '\n=== %s\n' "$*"; }

step "Browser page: the engine compiled to WebAssembly, the page put together in build/web"
"$root/scripts/build-web.sh"

step "Linux: program, engine tests, window tests (Qt offscreen), page tests (Chromium, Firefox, WebKitGTK), benchmark smoke test"
cmake -S "$root" -B "$build/linux" -DCMAKE_BUILD_TYPE=RelWithDebInfo
cmake --build "$build/linux" -j"$jobs"
ctest --test-dir "$build/linux" --output-on-failure -j"$jobs"

step "Engine tests under AddressSanitizer and UndefinedBehaviorSanitizer"
cmake -S "$root" -B "$build/sanitize" -DCMAKE_BUILD_TYPE=Debug -DSORT_SOURCES_ENGINE_ONLY=ON -DSORT_SOURCES_SANITIZE=ON
cmake --build "$build/sanitize" -j"$jobs"
ctest --test-dir "$build/sanitize" --output-on-failure -j"$jobs"

step "Engine tests under ThreadSanitizer"
cmake -S "$root" -B "$build/tsan" -DCMAKE_BUILD_TYPE=Debug -DSORT_SOURCES_ENGINE_ONLY=ON -DSORT_SOURCES_THREAD_SANITIZE=ON
cmake --build "$build/tsan" -j"$jobs"
ctest --test-dir "$build/tsan" --output-on-failure -j"$jobs"

step "Engine tests compiled to wasm, under Node, against the native list"
NATIVE_ENGINE_TESTS="$build/linux/tests/engine_tests" JOBS="$jobs" "$root/tests/wasm/run-engine-tests.sh"

step "Fuzzing the engine against the literal model for ${FUZZ_SECONDS:=60} seconds"
CC=clang CXX=clang++ cmake -S "$root" -B "$build/fuzz" -DCMAKE_BUILD_TYPE=RelWithDebInfo \
  -DSORT_SOURCES_ENGINE_ONLY=ON -DSORT_SOURCES_FUZZ=ON -DSORT_SOURCES_SANITIZE=ON
cmake --build "$build/fuzz" -j"$jobs"
mkdir -p "$build/fuzz/corpus" "$build/fuzz/findings"
if ! "$build/fuzz/tests/fuzz/sort_fuzzer" -max_total_time="$FUZZ_SECONDS" -print_final_stats=1 \
  -artifact_prefix="$build/fuzz/findings/" "$build/fuzz/corpus" "$root/tests/fuzz/seeds" >"$build/fuzz/fuzz.log" 2>&1; then
  tail -n 40 "$build/fuzz/fuzz.log"
  echo "The fuzzer found a difference; the input is in $build/fuzz/findings/"
  exit 1
fi
grep -E '^stat::number_of_executed_units|^Done' "$build/fuzz/fuzz.log" || true

step "Windows: SortSources.exe, engine and window tests under Wine"
cmake -S "$root" -B "$build/windows" -DCMAKE_TOOLCHAIN_FILE="$root/cmake/mingw-w64-x86_64.cmake" -DCMAKE_BUILD_TYPE=Release
cmake --build "$build/windows" -j"$jobs"
SORT_SOURCES_WINEPREFIX=$(mktemp -d)/wineprefix  # a fresh Wine prefix, made on first use
export SORT_SOURCES_WINEPREFIX
endWine() { WINEPREFIX="$SORT_SOURCES_WINEPREFIX" wineserver -k 2>/dev/null || true; rm -rf "$(dirname "$SORT_SOURCES_WINEPREFIX")"; }
trap endWine EXIT
# Every Wine process of the run shares one virtual screen, wide enough for Form1 in a large font.
xvfb-run -a -s "-screen 0 1280x1024x24" ctest --test-dir "$build/windows" --output-on-failure

step "The release, from the work tree's tracked files, into build/release; each artifact tried as a user would"
rm -rf "$build/release"
"$root/scripts/release.sh" --uncommitted --into "$build/release"

step "All tests passed. The Windows program is $build/windows/ui/win32/SortSources.exe"

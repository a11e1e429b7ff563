#!/usr/bin/env bash
# Builds the fuzz targets under fuzz/ with clang and libFuzzer (the whole
# library instrumented with -fsanitize=fuzzer-no-link,address,undefined) into
# their own build folder and runs each one for the given number of seconds,
# started from its committed corpus. Called by "tools/setup.sh fuzz
# [seconds]", which installs clang and libFuzzer first.
#
#   VELA_JOBS            builds and targets run at once (default: every core)
#   VELA_FUZZ_BUILD_DIR  the build folder (default: build-fuzz)
#   VELA_FUZZ_TARGETS    names of the targets to run (default: all), e.g. "evalstr zipit"
#
# New corpus entries stay in <build>/corpus/<target> (outside git); an input
# that breaks a target is kept in fuzz/crashes/<target>/. Each run's log is
# <build>/logs/<target>.log; the summary line of each target is printed.
set -euo pipefail

seconds=${1:-60}
root=$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)
build=${VELA_FUZZ_BUILD_DIR:-$root/build-fuzz}
jobs=${VELA_JOBS:-$(nproc)}

sanitizers="address,undefined"
cmake -S "$root" -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=Debug \
    -DCMAKE_CXX_COMPILER=clang++-14 \
    -DCMAKE_CXX_FLAGS="-O1 -fno-omit-frame-pointer -fsanitize=fuzzer-no-link,$sanitizers -fno-sanitize-recover=undefined" \
    -DCMAKE_EXE_LINKER_FLAGS="-fsanitize=$sanitizers" \
    -DVELA_FUZZ=ON >/dev/null
cmake --build "$build" -j"$jobs" --target fuzz_targets

targets=()
if [ -n "${VELA_FUZZ_TARGETS:-}" ]; then
    read -r -a targets <<<"$VELA_FUZZ_TARGETS"
else
    for src in "$root"/fuzz/fuzz_*.cpp; do
        name=$(basename "$src" .cpp)
        targets+=("${name#fuzz_}")
    done
fi

# Leaks are for "setup.sh sanitize" to find, which also runs every target
# over its corpus: looking for them after each input scans the whole heap
# whenever Qt fills one of its caches, and slows some targets thirtyfold.
export ASAN_OPTIONS="detect_leaks=0"
export UBSAN_OPTIONS="print_stacktrace=1:halt_on_error=1"
export QT_QPA_PLATFORM=offscreen TZ=Europe/London LANG=C.UTF-8 LC_ALL=C.UTF-8
# The targets write files for every input, and the settings store and the
# atomic saves flush each one to disk; in memory that costs nothing.
if [ -z "${TMPDIR:-}" ] && [ -d /dev/shm ] && [ -w /dev/shm ]; then
    export TMPDIR=/dev/shm
fi

mkdir -p "$build/logs"
run_target() {
    local name=$1
    local corpus="$build/corpus/$name" crashes="$root/fuzz/crashes/$name"
    mkdir -p "$corpus" "$crashes"
    local args=(-max_total_time="$seconds" -timeout=30 -print_final_stats=1 -detect_leaks=0
                -artifact_prefix="$crashes/")
    [ -f "$root/fuzz/dict/$name.dict" ] && args+=(-dict="$root/fuzz/dict/$name.dict")
    # New entries go into the first folder; the committed seeds are only read.
    "$build/fuzz/fuzz_$name" "${args[@]}" "$corpus" "$root/fuzz/corpus/$name" >"$build/logs/$name.log" 2>&1
}

status=0
running=0
for name in "${targets[@]}"; do
    run_target "$name" &
    running=$((running + 1))
    if [ "$running" -ge "$jobs" ]; then
        wait -n || status=1
        running=$((running - 1))
    fi
done
while [ "$running" -gt 0 ]; do
    wait -n || status=1
    running=$((running - 1))
done

for name in "${targets[@]}"; do
    log="$build/logs/$name.log"
    cov=$(grep -o 'cov: [0-9]*' "$log" | tail -1 || true)
    runs=$(grep -o 'stat::number_of_executed_units: [0-9]*' "$log" | grep -o '[0-9]*$' || true)
    found=$(find "$root/fuzz/crashes/$name" -type f | wc -l)
    printf '%-14s %-10s runs: %-10s crashes kept: %s\n' "$name" "${cov:-cov: ?}" "${runs:-?}" "$found"
done
exit "$status"

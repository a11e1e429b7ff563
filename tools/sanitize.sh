#!/usr/bin/env bash
# Builds the whole project with AddressSanitizer and UndefinedBehaviorSanitizer
# (the normal compiler) into its own build folder and runs the whole test
# suite there. Called by "tools/setup.sh sanitize [ctest args]", which
# installs what the suite needs first.
#
#   VELA_JOBS                builds and tests run at once (default: every core)
#   VELA_SANITIZE_BUILD_DIR  the build folder (default: build-sanitize)
#
# Undefined behaviour stops the test that meets it; a leak of the project's
# own objects at exit fails the test too. tools/lsan.supp lists the only
# allocations let through: Qt's own, kept until the process ends.
set -euo pipefail

root=$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)
build=${VELA_SANITIZE_BUILD_DIR:-$root/build-sanitize}
jobs=${VELA_JOBS:-$(nproc)}

sanitizers="address,undefined"
cmake -S "$root" -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=Debug \
    -DCMAKE_CXX_FLAGS="-fno-omit-frame-pointer -fsanitize=$sanitizers -fno-sanitize-recover=undefined" \
    -DCMAKE_EXE_LINKER_FLAGS="-fsanitize=$sanitizers" >/dev/null
cmake --build "$build" -j"$jobs"

# Full stacks at every allocation: Qt is built without frame pointers, and
# the suppressions match frames deep inside it.
export ASAN_OPTIONS="detect_leaks=1:fast_unwind_on_malloc=0:strict_init_order=1:check_initialization_order=1"
export LSAN_OPTIONS="suppressions=$root/tools/lsan.supp:print_suppressions=0"
export UBSAN_OPTIONS="print_stacktrace=1:halt_on_error=1"
cd "$build"
exec ctest --output-on-failure -j"$jobs" "$@"

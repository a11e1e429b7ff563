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
# allocations let through: Qt's own.
set -euo pipefail

root=$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)
build=${VELA_SANITIZE_BUILD_DIR:-$root/build-sanitize}
jobs=${VELA_JOBS:-$(nproc)}

sanitizers="address,undefined"
cmake -S "$root" -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=Debug \
    -DCMAKE_CXX_FLAGS="-fno-omit-frame-pointer -fsanitize=$sanitizers -fno-sanitize-recover=undefined" \
    -DCMAKE_EXE_LINKER_FLAGS="-fsanitize=$sanitizers" -DVELA_TEST_TIMEOUT=1800 >/dev/null
cmake --build "$build" -j"$jobs"

export LSAN_OPTIONS="suppressions=$root/tools/lsan.supp:print_suppressions=0"
export UBSAN_OPTIONS="print_stacktrace=1:halt_on_error=1"
cd "$build"

# Tests of the real web view (they switch WebEngine's sandbox off) run the
# browser engine inside the test: the leak checker's tracer cannot stop its
# threads, and a full stack for each of its allocations makes it crawl past
# the time-out. They run with both sanitizers but without the leak check.
web=$(ctest --show-only=json-v1 | python3 -c '
import json, sys
names = []
for t in json.load(sys.stdin)["tests"]:
    for p in t.get("properties", []):
        v = p["value"] if isinstance(p["value"], list) else [p["value"]]
        if p["name"] == "ENVIRONMENT" and any("QTWEBENGINE_DISABLE_SANDBOX" in e for e in v):
            names.append("^" + t["name"] + "$")
print("|".join(names))')

status=0
# Full stacks at every allocation: Qt is built without frame pointers, and
# the suppressions match frames deep inside it.
ASAN_OPTIONS="detect_leaks=1:fast_unwind_on_malloc=0:strict_init_order=1:check_initialization_order=1" \
    ctest --output-on-failure -j"$jobs" ${web:+-E "$web"} "$@" || status=1
if [ -n "$web" ]; then
    ASAN_OPTIONS="detect_leaks=0:strict_init_order=1:check_initialization_order=1" \
        ctest --output-on-failure -j"$jobs" -R "$web" "$@" || status=1
fi
exit "$status"

#!/usr/bin/env bash
# Installs what a fresh Debian 12 machine lacks, builds with every core, then
#   tools/setup.sh run  [args]   starts the application
#   tools/setup.sh test [ctest args]  runs the whole test suite
#   tools/setup.sh build         only builds
#   tools/setup.sh fuzz [seconds]  builds the fuzz targets with clang and
#                                runs each for the given time (default 60 s),
#                                see tools/fuzz.sh
#   tools/setup.sh sanitize [ctest args]  builds everything with the address
#                                and undefined-behaviour sanitizers in its own
#                                folder and runs the whole suite there, see
#                                tools/sanitize.sh
set -euo pipefail

mode=${1:-run}
[ $# -gt 0 ] && shift
root=$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)
build=${VELA_BUILD_DIR:-$root/build}

packages=(
    cmake ninja-build g++ pkg-config ccache
    qtbase5-dev qtdeclarative5-dev qtdeclarative5-dev-tools qtquickcontrols2-5-dev
    qml-module-qtquick2 qml-module-qtquick-window2 qml-module-qtquick-controls2
    qml-module-qtquick-layouts qml-module-qtquick-templates2 qml-module-qtqml-models2
    qml-module-qttest qml-module-qtwebview qml-module-qtwebengine qml-module-qt-labs-calendar
    fonts-font-awesome
    libqt5webview5-dev qtwebengine5-dev qtconnectivity5-dev libqt5sql5-sqlite
    libzip-dev zlib1g-dev
    xvfb xauth unzip zip sqlite3 libxml2-utils
    python3 python3-botocore python3-pyftpdlib python3-pil openssl
)
# Fuzzing needs clang and libFuzzer, installed only when asked for.
if [ "$mode" = fuzz ]; then
    packages+=(clang-14 libfuzzer-14-dev)
fi

missing=()
for p in "${packages[@]}"; do
    dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed" || missing+=("$p")
done
if [ ${#missing[@]} -gt 0 ]; then
    sudo=""
    [ "$(id -u)" -ne 0 ] && sudo=sudo
    echo "Installing: ${missing[*]}"
    $sudo apt-get update -qq
    DEBIAN_FRONTEND=noninteractive $sudo apt-get install -y -qq --no-install-recommends "${missing[@]}"
fi

# Test peers that come from the npm registry (none when the file is absent).
if { [ "$mode" = test ] || [ "$mode" = sanitize ]; } && [ -f "$root/tests/peers/package.json" ]; then
    if ! command -v node >/dev/null || ! command -v npm >/dev/null; then
        sudo=""
        [ "$(id -u)" -ne 0 ] && sudo=sudo
        $sudo apt-get update -qq
        DEBIAN_FRONTEND=noninteractive $sudo apt-get install -y -qq --no-install-recommends nodejs npm
    fi
    # Installed afresh when missing or older than the pinned lock file.
    if [ ! -f "$root/tests/peers/node_modules/.package-lock.json" ] \
        || [ "$root/tests/peers/package-lock.json" -nt "$root/tests/peers/node_modules/.package-lock.json" ]; then
        (cd "$root/tests/peers" && { [ -f package-lock.json ] && npm ci --no-audit --no-fund || npm install --no-audit --no-fund; })
    fi
fi

# The fuzz and sanitizer builds have build folders of their own.
case "$mode" in
    fuzz)
        exec bash "$root/tools/fuzz.sh" "$@"
        ;;
    sanitize)
        exec bash "$root/tools/sanitize.sh" "$@"
        ;;
esac

cmake -S "$root" -B "$build" -G Ninja -DCMAKE_BUILD_TYPE="${VELA_BUILD_TYPE:-Debug}" >/dev/null
cmake --build "$build" -j"$(nproc)"

case "$mode" in
    run)
        # The web engine refuses to start as root with its sandbox on; users
        # are never root, so the sandbox is only switched off for root.
        if [ "$(id -u)" -eq 0 ] && [ -z "${QTWEBENGINE_DISABLE_SANDBOX:-}" ]; then
            export QTWEBENGINE_DISABLE_SANDBOX=1
        fi
        exec "$build/velamobile" "$@"
        ;;
    test)
        cd "$build"
        exec ctest --output-on-failure -j"$(nproc)" "$@"
        ;;
    build)
        ;;
    *)
        echo "usage: $0 run|test|build|fuzz [seconds]|sanitize" >&2
        exit 2
        ;;
esac

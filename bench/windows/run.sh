#!/usr/bin/env bash
# Builds the binaries and runs the Windows benchmark under Wine; prints a
# table of figures, each against a baseline measured in the same run.
#   bench/windows/run.sh [win32|win64] [BUILD_DIR]    (default: win32, build/<preset>)
set -euo pipefail
cd "$(dirname "$0")/../.."
preset=${1:-win32}
build=${2:-build/$preset}

cmake --preset "$preset" -B "$build" >/dev/null
cmake --build "$build" --target qualden_bench

state=$build/wine
QUALDEN_WINEARCH=$preset cmake/wine-env.sh setup "$state"
trap 'cmake/wine-env.sh teardown "$state"' EXIT
cmake/wine-run.sh "$state" "$build/bin/qualden_bench.exe"

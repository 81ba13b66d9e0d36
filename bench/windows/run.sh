#!/usr/bin/env bash
# Builds the 32-bit binaries and runs the Windows benchmark under Wine; prints
# a table of figures, each against a baseline measured in the same run.
#   bench/windows/run.sh [BUILD_DIR]    (default: build/win32)
set -euo pipefail
cd "$(dirname "$0")/../.."
build=${1:-build/win32}

cmake --preset win32 -B "$build" >/dev/null
cmake --build "$build" --target qualden_bench

state=$build/wine
cmake/wine-env.sh setup "$state"
trap 'cmake/wine-env.sh teardown "$state"' EXIT
cmake/wine-run.sh "$state" "$build/bin/qualden_bench.exe"

#!/usr/bin/env bash
# Builds the binaries and runs the Windows benchmark under Wine; prints a
# table of figures, each against a baseline measured in the same run, as the
# median and the spread of its rounds. Then the core cycles per letter of the
# kernels natively, built by the same compiler.
#   bench/windows/run.sh [win32|win64] [BUILD_DIR] [ROWS]
# (default: win32, build/<preset>, every row; ROWS picks groups of rows, e.g.
# letters,cycles,small, and skips the native part)
set -euo pipefail
cd "$(dirname "$0")/../.."
preset=${1:-win32}
build=${2:-build/$preset}
rows=${3:-}

cmake --preset "$preset" -B "$build" >/dev/null
cmake --build "$build" --target qualden_bench

state=$build/wine
# The GCC presets run under the Wine of the same width.
QUALDEN_WINEARCH=${preset%-gcc} cmake/wine-env.sh setup "$state"
trap 'cmake/wine-env.sh teardown "$state"' EXIT
cmake/wine-run.sh "$state" "$build/bin/qualden_bench.exe" "$rows"
[[ -z $rows ]] || exit 0

# The kernels natively, built by the compiler of the binaries measured above:
# clang for the products' presets, GCC (the native build, when there is one)
# for the GCC presets. Without Google Benchmark the native build has no
# benchmark to run.
if [[ $preset == *-gcc ]]; then
    [[ -f build/native/build.ninja ]] || exit 0
    native=build/native
else
    native=build/native-bench
    cmake --preset native-bench >/dev/null
fi
grep -q '^letters_benchmark:' <<<"$(cmake --build "$native" --target help)" || exit 0
cmake --build "$native" --target letters_benchmark >/dev/null
"$native/bench/native/letters_benchmark" --cycles

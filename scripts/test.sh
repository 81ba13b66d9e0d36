#!/usr/bin/env bash
# Installs what is missing, checks the formatting and the shell scripts, builds
# everything and runs every test: the native unit tests of the platform-free
# cores (plain, under ASan+UBSan, the threaded ones under TSan, and short fuzz
# runs), then the Windows tests of the 32-bit and 64-bit builds under Wine.
set -euo pipefail
cd "$(dirname "$0")/.."

scripts/setup.sh
scripts/check-style.sh

for preset in native native-asan native-tsan native-fuzz win32 win64; do
    cmake --preset "$preset" >/dev/null
    cmake --build --preset "$preset"
    ctest --preset "$preset"
done

# GCC's opinion of every Windows source, with the same warnings: built only.
for preset in win32-gcc win64-gcc; do
    cmake --preset "$preset" >/dev/null
    cmake --build --preset "$preset"
done

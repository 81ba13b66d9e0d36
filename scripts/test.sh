#!/usr/bin/env bash
# Installs what is missing, checks the formatting and the shell scripts, builds
# everything and runs every test: the native unit tests of the platform-free
# cores (plain, under ASan+UBSan, the threaded ones under TSan, and short fuzz
# runs), the Windows tests of the 32-bit and 64-bit builds under Wine, GCC's
# build of every Windows source with its letter-level and DWARF tests, and the
# ARM64 build's Windows tests under an ARM64 Wine. The suites run side by side,
# each into a log of its own under build/test-logs that is shown whole once the
# suite ends; the command fails when any suite does.
set -euo pipefail
cd "$(dirname "$0")/.."

scripts/setup.sh
scripts/check-style.sh

logs=build/test-logs
rm -rf "$logs"
mkdir -p "$logs"

# Configures and builds PRESET, and runs its tests.
suite() {
    local preset=$1
    cmake --preset "$preset" >/dev/null
    cmake --build --preset "$preset"
    ctest --preset "$preset"
}

declare -A name_of start_of
started=()
start() {
    local name=$1
    shift
    "$@" >"$logs/$name.log" 2>&1 &
    name_of[$!]=$name
    start_of[$!]=$SECONDS
    started+=("$name")
}

# The ARM64 suite builds its sysroot and root first, once (scripts/arm64-setup.sh).
# It needs root (a chroot, a binfmt entry) and binfmt_misc: without them it is
# skipped with the reason, which CI counts as a failure.
arm64_suite() {
    scripts/arm64-setup.sh >/dev/null
    suite win-arm64
}
arm64_skipped=
if [ "$(id -u)" -ne 0 ]; then
    arm64_skipped="not root: the ARM64 Wine runs in a chroot, through a binfmt entry"
elif ! grep -qw binfmt_misc /proc/filesystems; then
    arm64_skipped="this kernel has no binfmt_misc"
fi
if [ -n "$arm64_skipped" ]; then
    echo "The ARM64 tests are skipped: $arm64_skipped"
    if [ "${CI:-}" = true ]; then
        echo "CI=true: a skipped suite is a failure"
        exit 1
    fi
else
    start win-arm64 arm64_suite
fi
for preset in native native-asan native-tsan native-fuzz win32 win64; do
    start "$preset" suite "$preset"
done
# GCC's opinion of every Windows source, with the same warnings, behind the
# other suites in the processors' queue; of its tests only the letter levels,
# whose bytes must not depend on the compiler, and the check that no DWARF
# ships run.
gcc_suite() {
    renice -n 10 -p "$BASHPID" >/dev/null
    suite "$1"
}
for preset in win32-gcc win64-gcc; do
    start "$preset" gcc_suite "$preset"
done
echo "Running ${started[*]} side by side; each log follows when its suite ends."

failed=()
while [ ${#name_of[@]} -gt 0 ]; do
    status=0
    wait -n -p pid || status=$?
    name=${name_of[$pid]}
    took=$((SECONDS - start_of[$pid]))
    unset "name_of[$pid]"
    verdict=passed
    if [ "$status" -ne 0 ]; then
        verdict="FAILED (exit status $status)"
        failed+=("$name")
    fi
    echo
    echo "===== $name ====="
    cat "$logs/$name.log"
    echo "===== $name: $verdict after $((took / 60)) min $((took % 60)) s ====="
done

if [ ${#failed[@]} -gt 0 ]; then
    echo "Failed: ${failed[*]} (logs in $logs)"
    exit 1
fi
echo "Every suite passed."

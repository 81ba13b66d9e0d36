#!/usr/bin/env bash
# Builds the products alone, as a packager would: a clean clone of the commit
# checked out in SOURCE, configured with BUILD_TESTING off, built and packaged
# without network and with nothing on PATH but the programs given.
#   offline_build.sh SOURCE PRESET WORK PROGRAM...
# Leaves the clone and its build in WORK/src, the programs in WORK/tools, and
# copies of the unsigned ZIP and of the symbols ZIP (with clang) in
# WORK/unsigned, for the tests that take the packages further.
set -euo pipefail
source=$1 preset=$2 work=$3
shift 3

rm -rf "$work"
mkdir -p "$work/tools" "$work/unsigned"
commit=$(git -C "$source" rev-parse HEAD)
git clone --quiet --no-checkout "$source" "$work/src"
git -C "$work/src" -c advice.detachedHead=false checkout --quiet "$commit"

# The only programs the build may find, each by the name it is called by.
for program in "$@"; do
    found=$(command -v "$program") || {
        echo "FAIL: $program is not installed"
        exit 1
    }
    ln -s "$found" "$work/tools/$(basename "$program")"
done

# shellcheck source=products_sandbox.sh
. "$(dirname "$0")/products_sandbox.sh"
offline() { in_products_sandbox "$work/src" "$work/tools" "$@"; }
# The namespace's own devices: loopback alone.
# shellcheck disable=SC2016
offline sh -c 'exec </proc/net/dev; read -r _; read -r _; while read -r device _; do [ "$device" = lo: ] || exit 1; done' || {
    echo "FAIL: the build's namespace has a network device besides lo"
    exit 1
}
build_products "$work/src" "$work/tools" "$preset" "$work/build.log" || {
    tail -n 40 "$work/build.log"
    echo "FAIL: configuring, building or packaging the products alone"
    exit 1
}

build=$work/src/build/$preset
# shellcheck source=../support/checks.sh
. "$(dirname "$0")/../support/checks.sh"
# The products and nothing of the tests: no other program or library.
built=$(cd "$build/bin" && find . -maxdepth 1 \( -name '*.exe' -o -name '*.dll' \) | sed 's|^\./||' | sort | tr '\n' ' ')
[ "$built" = "Qualden.dll Varnick.exe " ] || fail "bin/ holds $built, wanted Qualden.dll Varnick.exe"
zips=()
symbols=()
for zip in "$build"/package/Qualden-*.zip; do
    if [ ! -f "$zip" ]; then
        continue
    elif [[ $zip == *-symbols.zip ]]; then symbols+=("$zip"); else zips+=("$zip"); fi
done
if [ ${#zips[@]} -eq 1 ]; then
    cp "${zips[0]}" "${symbols[@]}" "$work/unsigned/"
    listing=$(cmake -E tar tf "${zips[0]}")
    for file in bin/Qualden.dll bin/Qualden.manifest bin/Varnick.exe lib/Qualden.lib lib/libQualden.dll.a include/qualden.h; do
        grep -q "^Qualden-[^/]*/$file\$" <<<"$listing" || fail "$(basename "${zips[0]}") lacks $file"
    done
else
    fail "no package in $build/package"
fi
# wixl is no part of this build: its one target says what it lacks.
if offline cmake --build --preset "$preset" --target installer >"$work/installer.log" 2>&1; then
    fail "the installer target succeeded without wixl"
fi
grep -q "needs wixl" "$work/installer.log" || fail "the installer target did not say it needs wixl: $(cat "$work/installer.log")"

[ "$failures" -eq 0 ] || exit 1
echo "Built ${built% } and $(basename "${zips[0]}") offline from $commit"

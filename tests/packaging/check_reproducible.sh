#!/usr/bin/env bash
# Builds the products of the checked-out commit once more, from a clone in a
# folder of another name, into a build folder beside that clone (as a
# packager's `-B ../build` puts it), later than the offline products-only
# build, whose build folder lies inside its clone; and compares what ships
# byte for byte with that build: the binaries, their PDBs, the import
# libraries and each ZIP with each member. What differs is named, and for a
# PDB the first lines of its dump that do.
#   check_reproducible.sh CMAKE LLVM_PDBUTIL SOURCE_DIR PRESET OFFLINE_WORK
# OFFLINE_WORK is where offline_build.sh left its clone, build and unsigned ZIP.
set -euo pipefail
cmake=$1
pdbutil=$2
source=$3
preset=$4
offline=$5

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
unpack() {
    mkdir "$2"
    (cd "$2" && "$cmake" -E tar xf "$1")
}
# The products alone, in the same sandbox and with the same programs as the
# offline build: lld writes the path it was started by into each PDB.
# shellcheck source=products_sandbox.sh
. "$(dirname "$0")/products_sandbox.sh"
git clone -q "$source" "$work/second-one"
second=$work/build-beside
build_products "$work/second-one" "$offline/tools" "$preset" "$work/second-one.log" "$second" || {
    tail -n 30 "$work/second-one.log" >&2
    exit 1
}
zips=("$offline"/unsigned/Qualden-*-"$preset".zip)
zip=$(basename "${zips[0]}")
symbols=${zip%.zip}-symbols.zip
unpack "${zips[0]}" "$work/first-unpacked"
unpack "$second/package/$zip" "$work/second-unpacked"

first=$offline/src/build/$preset
# shellcheck source=../support/checks.sh
. "$(dirname "$0")/../support/checks.sh"
compare() {
    if cmp -s "$1/$3" "$2/$3"; then
        echo "same: $3"
        return
    fi
    fail "$3 differs"
    if [[ $3 == *.pdb ]]; then
        diff <("$pdbutil" dump -all "$1/$3" 2>&1) <("$pdbutil" dump -all "$2/$3" 2>&1) | head -n 20 >&2 || true
    fi
}

for file in bin/Qualden.dll bin/Varnick.exe bin/Qualden.pdb bin/Varnick.pdb; do
    compare "$first" "$second" "$file"
done
mapfile -t libraries < <(cd "$first" && find library -maxdepth 1 \( -name '*.dll.a' -o -name '*.lib' \) | sort)
[ ${#libraries[@]} -gt 0 ] || fail "no import library"
for file in "${libraries[@]}"; do
    compare "$first" "$second" "$file"
done

mapfile -t members < <(cd "$work/first-unpacked" && find . -type f | sort)
if [ "$(cd "$work/second-unpacked" && find . -type f | sort)" != "$(printf '%s\n' "${members[@]}")" ]; then
    fail "the two ZIPs hold different files"
fi
for member in "${members[@]}"; do
    compare "$work/first-unpacked" "$work/second-unpacked" "${member#./}"
done
compare "$offline/unsigned" "$second/package" "$zip"
compare "$offline/unsigned" "$second/package" "$symbols"

[ "$failures" -eq 0 ]

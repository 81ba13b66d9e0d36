#!/usr/bin/env bash
# Builds the products of the checked-out commit twice, in two folders of
# different names one after the other, and compares what ships byte for byte:
# the binaries, their PDBs, the import libraries and the ZIP with each member.
# What differs is named, and for a PDB the first lines of its dump that do.
#   check_reproducible.sh CMAKE CPACK LLVM_PDBUTIL SOURCE_DIR PRESET
set -euo pipefail
cmake=$1
cpack=$2
pdbutil=$3
source=$4
preset=$5

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
SOURCE_DATE_EPOCH=$(git -C "$source" log -1 --format=%ct)
export SOURCE_DATE_EPOCH

# The products alone: no test folder, and packaging that builds no test.
build() {
    git clone -q "$source" "$1"
    (
        cd "$1"
        "$cmake" --preset "$preset" -DBUILD_TESTING=OFF -DCMAKE_SKIP_INSTALL_ALL_DEPENDENCY=ON >"$1.log" 2>&1
        "$cmake" --build --preset "$preset" --target Qualden Varnick >>"$1.log" 2>&1
        cd "build/$preset"
        "$cpack" -G ZIP -B "$1/package" >>"$1.log" 2>&1
        mkdir "$1/unpacked"
        cd "$1/unpacked"
        "$cmake" -E tar xf "$1"/package/*.zip
    ) || {
        tail -n 30 "$1.log" >&2
        return 1
    }
}
build "$work/first"
build "$work/second-one"

first=$work/first/build/$preset
second=$work/second-one/build/$preset
failures=0
compare() {
    if cmp -s "$1/$3" "$2/$3"; then
        echo "same: $3"
        return
    fi
    echo "FAIL: $3 differs" >&2
    failures=$((failures + 1))
    if [[ $3 == *.pdb ]]; then
        diff <("$pdbutil" dump -all "$1/$3" 2>&1) <("$pdbutil" dump -all "$2/$3" 2>&1) | head -n 20 >&2 || true
    fi
}

for file in bin/Qualden.dll bin/Varnick.exe bin/Qualden.pdb bin/Varnick.pdb; do
    compare "$first" "$second" "$file"
done
mapfile -t libraries < <(cd "$first" && find library -maxdepth 1 \( -name '*.dll.a' -o -name '*.lib' \) | sort)
[ ${#libraries[@]} -gt 0 ] || {
    echo "FAIL: no import library" >&2
    failures=$((failures + 1))
}
for file in "${libraries[@]}"; do
    compare "$first" "$second" "$file"
done

mapfile -t members < <(cd "$work/first/unpacked" && find . -type f | sort)
if [ "$(cd "$work/second-one/unpacked" && find . -type f | sort)" != "$(printf '%s\n' "${members[@]}")" ]; then
    echo "FAIL: the two ZIPs hold different files" >&2
    failures=$((failures + 1))
fi
for member in "${members[@]}"; do
    compare "$work/first/unpacked" "$work/second-one/unpacked" "${member#./}"
done
zip=$(cd "$work/first/package" && echo *.zip)
compare "$work/first/package" "$work/second-one/package" "$zip"

[ "$failures" -eq 0 ]

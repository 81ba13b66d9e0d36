#!/usr/bin/env bash
# The shipped binaries carry no DWARF: their debug symbols are the PDBs (GCC
# builds have none), and DWARF left in by a missing strip step would only make
# them larger. Checks bin/ and the installed tree the packages are made from.
#   check_no_dwarf.sh CMAKE LLVM_READOBJ BUILD_DIR
set -euo pipefail
cmake=$1
readobj=$2
build=$3

# shellcheck source=installed_tree.sh
. "$(dirname "$0")/installed_tree.sh"
# shellcheck source=../support/checks.sh
. "$(dirname "$0")/../support/checks.sh"
install_build "$cmake" "$build"

for folder in "$build/bin" "$stage/bin"; do
    [ "$folder" = "$build/bin" ] && label=bin || label="installed bin"
    for name in Qualden.dll Varnick.exe; do
        if [ ! -f "$folder/$name" ]; then
            fail "no $name in $label"
            continue
        fi
        sections=$("$readobj" --section-headers "$folder/$name" | sed -n 's/^ *Name: \([^ ]*\).*/\1/p')
        dwarf=$(grep -E '^\.z?debug_' <<<"$sections" | tr '\n' ' ' || true)
        if [ -n "$dwarf" ]; then
            fail "$label/$name holds DWARF sections: $dwarf"
        else
            echo "$label/$name: no DWARF, sections $(tr '\n' ' ' <<<"$sections")"
        fi
    done
done

[ "$failures" -eq 0 ]

#!/usr/bin/env bash
# The shipped binaries carry no DWARF: their debug symbols are the PDBs (GCC
# builds have none), and DWARF left in by a missing strip step would only make
# them larger. The link step strips them in bin/, and the install rules copy
# those files as they are, so bin/ is what the packages carry.
#   check_no_dwarf.sh LLVM_READOBJ BUILD_DIR
set -euo pipefail
readobj=$1
bin=$2/bin

# shellcheck source=../support/checks.sh
. "$(dirname "$0")/../support/checks.sh"

for name in Qualden.dll Varnick.exe; do
    if [ ! -f "$bin/$name" ]; then
        fail "no $name in bin"
        continue
    fi
    sections=$("$readobj" --section-headers "$bin/$name" | sed -n 's/^ *Name: \([^ ]*\).*/\1/p')
    # A binary with no code is a sign the section names were not read at all.
    if ! grep -qx '\.text' <<<"$sections"; then
        fail "bin/$name: no .text among the sections read: $(tr '\n' ' ' <<<"$sections")"
        continue
    fi
    dwarf=$(grep -E '^\.z?debug_' <<<"$sections" | tr '\n' ' ' || true)
    if [ -n "$dwarf" ]; then
        fail "bin/$name holds DWARF sections: $dwarf"
    else
        echo "bin/$name: no DWARF, sections $(tr '\n' ' ' <<<"$sections")"
    fi
done

[ "$failures" -eq 0 ]

#!/usr/bin/env bash
# Pairs the installed binaries with their PDBs the way a Windows debugger does:
# each binary's debug directory names its PDB by file name alone, with the
# GUID and age that PDB carries; and the library's PDB names the function at
# the address of each plain export.
#   check_pdbs.sh CMAKE LLVM_READOBJ LLVM_PDBUTIL BUILD_DIR
set -euo pipefail
cmake=$1
readobj=$2
pdbutil=$3
build=$4

# shellcheck source=../support/checks.sh
. "$(dirname "$0")/../support/checks.sh"

# The PDBs have install rules of their own: check the tree the packages are
# made from, installed into a folder of its own.
stage=$(mktemp -d)
trap 'rm -rf "$stage"' EXIT
"$cmake" --install "$build" --prefix "$stage" >/dev/null
bin=$stage/bin

# The GUID as the PDB prints it, from the 16 bytes of the debug directory:
# the first three fields are stored little-endian.
guid_of_bytes() {
    local -a b
    read -r -a b <<<"$1"
    printf '{%s%s%s%s-%s%s-%s%s-%s%s-%s%s%s%s%s%s}' "${b[3]}" "${b[2]}" "${b[1]}" "${b[0]}" "${b[5]}" "${b[4]}" \
        "${b[7]}" "${b[6]}" "${b[8]}" "${b[9]}" "${b[10]}" "${b[11]}" "${b[12]}" "${b[13]}" "${b[14]}" "${b[15]}"
}

for binary in Qualden.dll Varnick.exe; do
    pdb=${binary%.*}.pdb
    if [ ! -f "$bin/$pdb" ]; then
        fail "no bin/$pdb beside bin/$binary"
        continue
    fi
    directory=$("$readobj" --coff-debug-directory "$bin/$binary")
    summary=$("$pdbutil" dump -summary "$bin/$pdb")
    named=$(field PDBFileName "$directory")
    bytes=$(field PDBGUID "$directory" | tr -d '()')
    [ "$named" = "$pdb" ] || fail "$binary names its PDB '$named', wanted '$pdb'"
    if [ -z "$bytes" ]; then
        fail "$binary has no CodeView entry in its debug directory"
        continue
    fi
    [ "$(guid_of_bytes "$bytes")" = "$(field GUID "$summary")" ] ||
        fail "$binary wants GUID $(guid_of_bytes "$bytes"), $pdb carries $(field GUID "$summary")"
    [ "$(field PDBAge "$directory")" = "$(field Age "$summary")" ] ||
        fail "$binary wants age $(field PDBAge "$directory"), $pdb carries $(field Age "$summary")"
    echo "$binary: $named, GUID $(field GUID "$summary"), age $(field Age "$summary")"
done

# mawk, Debian's awk, reads no hexadecimal by itself.
hex='function hex(s,  v, i) { sub(/^0[xX]/, "", s); v = 0
    for (i = 1; i <= length(s); i++) v = v * 16 + index("0123456789abcdef", tolower(substr(s, i, 1))) - 1
    return v }'

# Each procedure of the PDB as "start size name", start an address in the image.
procedures=$(
    {
        "$pdbutil" dump -section-headers "$bin/Qualden.pdb"
        "$pdbutil" dump -symbols "$bin/Qualden.pdb"
    } | awk "$hex"'
        / virtual address$/ { base[++sections] = hex($1); next }
        /S_[GL]PROC32 / { name = $0; sub(/^[^`]*`/, "", name); sub(/`.*$/, "", name); next }
        name != "" && /addr = [0-9]+:[0-9]+, code size = [0-9]+/ {
            match($0, /addr = [0-9]+:[0-9]+/); split(substr($0, RSTART + 7, RLENGTH - 7), at, ":")
            match($0, /code size = [0-9]+/); size = substr($0, RSTART + 12, RLENGTH - 12)
            print base[at[1] + 0] + at[2], size, name; name = ""
        }'
)
[ -n "$procedures" ] || fail "Qualden.pdb lists no procedures"

exports=$("$readobj" --coff-exports "$bin/Qualden.dll")
for name in TestAddNum TestMsgbox TestMsgboxVB TestReturnByte TestReturnStr; do
    rva=$(awk -v name="$name" "$hex"'$1 == "Name:" && $2 == name { getline; print hex($2) }' <<<"$exports")
    if [ -z "$rva" ]; then
        fail "Qualden.dll exports no $name"
        continue
    fi
    found=$(awk -v rva="$rva" '$1 <= rva && rva < $1 + $2 { print $3 }' <<<"$procedures")
    [ "$found" = "$name" ] || fail "Qualden.pdb names the code of export $name '$found'"
    printf '%s at 0x%X: %s\n' "$name" "$rva" "$found"
done

[ "$failures" -eq 0 ]

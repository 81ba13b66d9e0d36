#!/usr/bin/env bash
# Reads the symbols ZIP as a debugger reads a symbol store: each binary under
# its time stamp and image size, each PDB under its GUID and age, every key
# read from the files the package ships with the LLVM tools (not from what
# the packaging step worked out), and each file the same bytes as that
# package's. The time stamps are hashes of the content (/Brepro): not 0, and
# unlike each other.
#   check_symbol_store.sh CMAKE LLVM_READOBJ LLVM_PDBUTIL PACKAGE_ZIP SYMBOLS_ZIP
set -euo pipefail
cmake=$1 readobj=$2 pdbutil=$3
package=$(realpath "$4")
symbols=$(realpath "$5")

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
mkdir "$work/package" "$work/store"
(cd "$work/package" && "$cmake" -E tar xf "$package")
(cd "$work/store" && "$cmake" -E tar xf "$symbols")
shipped=$(echo "$work"/package/Qualden-*/bin)

# shellcheck source=../support/checks.sh
. "$(dirname "$0")/../support/checks.sh"

wanted=()
stamps=()
for binary in Qualden.dll Varnick.exe; do
    pdb=${binary%.*}.pdb
    headers=$("$readobj" --file-headers "$shipped/$binary")
    stamp=$(field TimeDateStamp "$headers" | sed -n 's/.*(0x\([0-9A-Fa-f]*\))$/\1/p')
    size=$(field SizeOfImage "$headers")
    summary=$("$pdbutil" dump -summary "$shipped/$pdb")
    guid=$(field GUID "$summary" | tr -d '{}-' | tr '[:lower:]' '[:upper:]')
    age=$(field Age "$summary")
    if [ -z "$stamp" ] || [ -z "$size" ] || [ ${#guid} -ne 32 ] || [ -z "$age" ]; then
        fail "$binary or $pdb: no key in what the tools print (stamp '$stamp', size '$size', GUID '$guid', age '$age')"
        continue
    fi
    [ $((16#$stamp)) -ne 0 ] || fail "$binary has time stamp 0"
    stamps+=("$stamp")
    binary_key=$(printf '%08X%X' $((16#$stamp)) "$size")
    pdb_key=$(printf '%s%X' "$guid" "$age")
    for member in "$binary/$binary_key/$binary" "$pdb/$pdb_key/$pdb"; do
        wanted+=("$member")
        if [ ! -f "$work/store/$member" ]; then
            fail "the store has no $member"
        elif ! cmp -s "$work/store/$member" "$shipped/${member##*/}"; then
            fail "the store's $member is not the one the package ships"
        else
            echo "store: $member"
        fi
    done
done
[ ${#stamps[@]} -ne 2 ] || [ "${stamps[0]}" != "${stamps[1]}" ] ||
    fail "Qualden.dll and Varnick.exe share the time stamp ${stamps[0]}"

held=$(cd "$work/store" && find . -type f | sed 's|^\./||' | sort)
[ "$held" = "$(printf '%s\n' "${wanted[@]}" | sort)" ] ||
    fail "the symbols ZIP holds $(echo "$held" | tr '\n' ' ')"

[ "$failures" -eq 0 ]

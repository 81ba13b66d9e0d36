#!/usr/bin/env bash
# windres for ARM64: Debian's windres writes no ARM64 object, so it writes a
# .res file that llvm-cvtres turns into one. Takes CMake's windres command
# line (... -O coff ... SOURCE OBJECT).
set -euo pipefail
args=()
while [ $# -gt 1 ]; do
    if [ "$1" = -O ]; then
        shift 2
        continue
    fi
    args+=("$1")
    shift
done
object=$1
x86_64-w64-mingw32-windres -O res "${args[@]}" "$object.res"
llvm-cvtres-14 -machine:arm64 -out:"$object" "$object.res" >/dev/null
rm -f "$object.res"

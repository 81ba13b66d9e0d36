#!/usr/bin/env bash
# The compile launcher writes the source and build folders by their names from
# the build folder, and leaves alone every other path that merely holds the
# source folder's name, as /usr/src holds that of a clone in /src.
#   check_relative_paths.sh LAUNCHER
set -euo pipefail
launcher=$1
# shellcheck source=../support/checks.sh
. "$(dirname "$0")/../support/checks.sh"

# Each row: what the compiler is given | what it must see.
rows=(
    '/src/library/module1.cpp|source/library/module1.cpp'
    '-I/src/library/include|-Isource/library/include'
    '/usr/src/googletest/googletest/src/gtest-all.cc|/usr/src/googletest/googletest/src/gtest-all.cc'
    '-isystem/usr/src/googletest/include|-isystem/usr/src/googletest/include'
    '/src/build/win32/bin/Qualden.dll|bin/Qualden.dll'
    '-Wl,--pdb=/src/build/win32/bin/Qualden.pdb|-Wl,--pdb=bin/Qualden.pdb'
    '/src/build/win32|.'
    '/src|source'
    '/srcs/other.cpp|/srcs/other.cpp'
    '@/src/build/win32/objects.rsp|@objects.rsp'
    '-ffile-prefix-map=/src/=source/|-ffile-prefix-map=source/=source/'
    '/src/a.cpp,/usr/src/b.cpp|source/a.cpp,/usr/src/b.cpp'
)
for row in "${rows[@]}"; do
    given=${row%%|*} wanted=${row#*|}
    got=$("$launcher" /src /src/build/win32 source printf '%s' "$given")
    [ "$got" = "$wanted" ] || fail "$given: got $got, wanted $wanted"
done
[ "$failures" -eq 0 ]

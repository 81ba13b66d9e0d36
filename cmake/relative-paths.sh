#!/usr/bin/env bash
# Runs a compile or a link with the source and build folders written relative
# to the build folder, where Ninja runs both: clang 14 records its whole
# command line in the CodeView of each object, and lld its own in the PDB, so
# no folder name may be on either for two builds to give the same bytes.
#   relative-paths.sh SOURCE_DIR BUILD_DIR SOURCE_FROM_BUILD COMMAND...
set -euo pipefail
source_dir=$1
build_dir=$2
source_from_build=$3
shift 3
# The source folder is replaced through a mark that no argument holds: its
# path from a build folder outside it may hold the source folder's own name.
mark=$'\x01'
args=()
for arg in "$@"; do
    # The build folder may lie inside the source folder: it goes first.
    arg=${arg//"$build_dir/"/}
    arg=${arg//"$build_dir"/.}
    arg=${arg//"$source_dir"/"$mark"}
    arg=${arg//"$mark"/"$source_from_build"}
    args+=("$arg")
done
exec "${args[@]}"

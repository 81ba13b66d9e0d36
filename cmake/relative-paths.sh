#!/usr/bin/env bash
# Runs a compile or a link with the source and build folders written relative
# to the build folder, where Ninja runs both: clang 14 records its whole
# command line in the CodeView of each object, and lld its own in the PDB, so
# no folder name may be on either for two builds to give the same bytes.
#   relative-paths.sh SOURCE_DIR BUILD_DIR SOURCE_FROM_BUILD COMMAND...
# SOURCE_FROM_BUILD is the source folder's name from the build folder: a link
# of a fixed name there, which names no folder of this machine.
set -euo pipefail
source_dir=$1
build_dir=$2
source_from_build=$3
shift 3
args=()
for arg in "$@"; do
    # The build folder may lie inside the source folder: it goes first.
    arg=${arg//"$build_dir/"/}
    arg=${arg//"$build_dir"/.}
    arg=${arg//"$source_dir"/"$source_from_build"}
    args+=("$arg")
done
exec "${args[@]}"
